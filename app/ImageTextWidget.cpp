#include "ImageTextWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

ImageTextWidget::ImageTextWidget(const QString& image, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_pImageLabel(nullptr)
    , m_pTextLabel(nullptr)
    , m_bHover(false)
    , m_pHoverMask(nullptr)
    , m_pConnectBtn(nullptr)
    , m_strImage(image)
{
    setMouseTracking(true);
    // The keyboard's way to the card's button, which is hidden until then; a
    // click goes to the button itself.
    setFocusPolicy(Qt::TabFocus);

    auto* layout = new QVBoxLayout(this);
    m_pImageLabel = new QLabel(this);
    m_pTextLabel = new QLabel(this);
    layout->addWidget(m_pImageLabel, 3);
    layout->addWidget(m_pTextLabel, 1);

    loadImage();

    m_pTextLabel->setText(text);
    m_pTextLabel->setAlignment(Qt::AlignCenter);
    m_pTextLabel->setStyleSheet(
        "font-size: 24px; font-weight: bold;border-bottom-left-radius:10px;border-bottom-right-radius:10px");

    setStyleSheet("background-color: white;");

    // Made after the labels, so it lies above them.
    m_pHoverMask = new QWidget(this);
    m_pHoverMask->setStyleSheet("background-color: rgba(0, 0, 0, 170);");
    m_pHoverMask->hide();
    auto* maskLayout = new QHBoxLayout(m_pHoverMask);
    maskLayout->setContentsMargins(0, 0, 0, 0);
    maskLayout->setAlignment(Qt::AlignCenter);

    m_pConnectBtn = new QPushButton("Connect", m_pHoverMask);
    m_pConnectBtn->setCursor(Qt::PointingHandCursor);
    m_pConnectBtn->setStyleSheet("QPushButton { background-color: white; color: black; font-size: 24px; "
                                 "font-weight: bold;border-radius:5px }");
    m_pConnectBtn->setFixedSize(150, 50);
    // A click would leave the focus on the button once hidden again, where
    // Space would press it unseen; the card takes the focus for it.
    m_pConnectBtn->setFocusPolicy(Qt::NoFocus);
    m_pConnectBtn->hide();
    connect(m_pConnectBtn, &QPushButton::clicked, this, &ImageTextWidget::connectClick);
    maskLayout->addWidget(m_pConnectBtn);
}

ImageTextWidget::~ImageTextWidget() = default;

bool ImageTextWidget::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Enter:
        m_bHover = true;
        updateOverlay();
        break;
    case QEvent::Leave:
        m_bHover = false;
        updateOverlay();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        updateOverlay();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void ImageTextWidget::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key connects once.
        if (!e->isAutoRepeat())
            m_pConnectBtn->click();
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ImageTextWidget::updateOverlay()
{
    // With the focus the overlay leaves the card's edge to the focus mark.
    m_pHoverMask->setGeometry(hasFocus() ? rect().adjusted(1, 1, -1, -1) : rect());
    const bool shown = m_bHover || hasFocus();
    m_pHoverMask->setVisible(shown);
    m_pConnectBtn->setVisible(shown);
}

void ImageTextWidget::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (m_bHover) {
        QPainter painter(this);
        // Painted beneath the children, so it darkens only what the labels leave uncovered, such
        // as the layout margins.
        painter.fillRect(rect(), QColor(0, 0, 0, 100));
    }
}

void ImageTextWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    loadImage();
    // A card made under the resting mouse is entered before the row lays it
    // out; the overlay follows the card's real size.
    updateOverlay();
}

void ImageTextWidget::loadImage()
{
    const QPixmap pixmap(m_strImage);
    // Scaling starts from the source image each time, so repeated resizes don't add up blur. With
    // a 210 by 160 label the limit is 200 by 150, and a square picture becomes 150 by 150.
    m_pImageLabel->setPixmap(pixmap.scaled(m_pImageLabel->width() - 10, m_pImageLabel->height() - 10,
                                           Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_pImageLabel->setAlignment(Qt::AlignCenter);
    m_pImageLabel->setStyleSheet("border-top-left-radius:10px;border-top-right-radius:10px");
}

#include "MaskWidget.h"

#include <QFontMetrics>
#include <QLabel>

MaskWidget::MaskWidget(QWidget* parent)
    : QWidget(parent)
    , m_pParent(parent)
    , m_pLabel(nullptr)
{
    // No meta-object of its own, so the style sheet paints the background
    // like on a plain widget.
    setStyleSheet("background-color:rgba(10,10,10,210)");
    hide();

    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pLabel->setText("Wait for the device to reconnect!");
    m_pLabel->setStyleSheet("color: white; font-size: 44px; font-weight: bold;");
}

void MaskWidget::showMask()
{
    const int w = m_pParent->width();
    const int h = m_pParent->height();
    setGeometry(0, 0, w, h);

    // The style sheet's font is only applied once the label is polished.
    m_pLabel->ensurePolished();
    const QFontMetrics fm(m_pLabel->font());
    const int textWidth = fm.horizontalAdvance(m_pLabel->text());
    const int textHeight = fm.height();
    m_pLabel->setGeometry((w - textWidth) / 2, (h - textHeight) / 2, textWidth, textHeight);

    raise();
    show();
}

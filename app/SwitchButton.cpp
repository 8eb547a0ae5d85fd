#include "SwitchButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SwitchButton::SwitchButton(QWidget* parent)
    : QWidget(parent)
    , m_bChecked(false)
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab and by a click, like a check box.
    setFocusPolicy(Qt::StrongFocus);
}

void SwitchButton::setToggle(bool checked)
{
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    update();
}

void SwitchButton::mousePressEvent(QMouseEvent* e)
{
    // Only the release acts; no press, of any button, goes on to the parent.
    e->accept();
}

void SwitchButton::mouseReleaseEvent(QMouseEvent* e)
{
    // The release belongs to the switch that got the press, wherever the
    // pointer is now, so its position is not tested.
    e->accept();
    if (e->button() == Qt::LeftButton)
        flip();
}

void SwitchButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(e);
        return;
    }
    // A held key flips the switch once.
    e->accept();
    if (!e->isAutoRepeat())
        flip();
}

void SwitchButton::flip()
{
    m_bChecked = !m_bChecked;
    update();
    emit toggled(m_bChecked);
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    painter.setBrush(m_bChecked ? QColor(255, 170, 0) : QColor(200, 200, 200));
    painter.drawRoundedRect(QRect(0, 0, w, h), h / 2, h / 2);

    painter.setBrush(Qt::white);
    const int x = m_bChecked ? w - h + 2 : 2;
    painter.drawEllipse(QRect(x, 2, h - 4, h - 4));
}

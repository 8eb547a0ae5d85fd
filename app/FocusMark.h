#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

// Outlines the control that has the keyboard focus, 1 px in the theme's blue,
// over what the control draws itself: alike for every control, also those
// that paint themselves and those whose own style sheets set their borders.
// A window that holds the focus itself, and a popup's list, show nothing; a
// tab bar marks its current tab through the style sheet instead, and a line
// edit keeps its own focus border.
class FocusMark : public QObject
{
public:
    explicit FocusMark(QApplication* app);

    static QColor color() { return QColor(0x00, 0x70, 0xe0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focus);

    QPointer<QWidget> m_marked;
};

#pragma once

#include <QWidget>

// On/off slide switch: a rounded track, orange when on and grey when off,
// with a white knob at the right or left end.
class SwitchButton : public QWidget
{
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);

    bool isToggled() const { return m_bChecked; }

signals:
    // The user flipped the switch; carries the new state.
    void toggled(bool checked);

public slots:
    // Sets the state from code; emits nothing.
    void setToggle(bool checked);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The user's flip: the new state is reported.
    void flip();

    bool m_bChecked;
};

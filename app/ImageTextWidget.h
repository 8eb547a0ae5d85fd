#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// Device card of the main window: picture above the name; while the mouse is
// over it, or it has the focus (Tab), a dark overlay with a "Connect" button
// covers it. With the focus, Space or Enter presses the button.
class ImageTextWidget : public QWidget
{
    Q_OBJECT

public:
    ImageTextWidget(const QString& image, const QString& text, QWidget* parent = nullptr);
    ~ImageTextWidget() override;

    bool isHovered() const { return m_bHover; }
    QPushButton* connectButton() const { return m_pConnectBtn; }
    QLabel* imageLabel() const { return m_pImageLabel; }
    QLabel* textLabel() const { return m_pTextLabel; }
    QWidget* hoverMask() const { return m_pHoverMask; }

signals:
    void connectClick();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void loadImage();
    // Shows the overlay and its button while the mouse is over the card or
    // the card has the focus.
    void updateOverlay();

    QLabel* m_pImageLabel;
    QLabel* m_pTextLabel;
    bool m_bHover;
    QWidget* m_pHoverMask;
    QPushButton* m_pConnectBtn;
    QString m_strImage;
};

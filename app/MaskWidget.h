#pragma once

#include <QWidget>

class QLabel;

// Translucent overlay that covers an editor while its device is missing.
class MaskWidget : public QWidget
{
public:
    explicit MaskWidget(QWidget* parent);

    // Sizes the mask to its parent, centres the text, raises and shows it.
    void showMask();

    QWidget* m_pParent; // the editor the mask covers
    QLabel* m_pLabel;
};

#pragma once

class QWidget;

// The keyboard editors' forms repeat the application style sheet after their
// own rules; appends it to form's style sheet (nothing when it cannot be read).
void appendApplicationStyleSheet(QWidget* form);

#pragma once

#include <QString>

class QWidget;

// Text of the application style sheet, or an empty string when it cannot be
// opened.
QString readAppStyleSheet();

// Qt's style sheet style keeps what it works out for a widget until it is
// told the widget was destroyed, and it listens for that only on widgets it
// has polished or styled in their own right. The line edit of a spin box or
// combo box, a combo box's drop-down frame and the viewport of a scroll area
// are styled as part of their container, and a widget with a style sheet of
// its own that was never shown may have had its sheet read for its children:
// what was kept for them outlives them, some hundred bytes each, and a window
// built and deleted again and again grows the process by as much each time.
// Call this as a window whose widgets go with it is torn down: those widgets
// under root (the contained ones with an empty style sheet of their own) are
// polished, so the style listens for their end and drops what it kept.
void releaseStyleCache(QWidget* root);

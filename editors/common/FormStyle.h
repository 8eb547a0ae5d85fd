#pragma once

#include <functional>

class QWidget;

// The editors' forms take the dark theme from the application style sheet and
// keep only their own rules.
//
// A combo box builds its drop-down list (a popup window of eight widgets) as
// soon as a style sheet first sets its font or style, long before anyone opens
// it. Runs build (a form's setupUi, or code that adds widgets to the form),
// after which every combo box under form that has no list yet builds it when
// first opened instead. The list then takes the combo box's font and style as
// it would have, so it shows the same.
void buildForm(QWidget* form, const std::function<void()>& build);

// Qt polishes a new widget (works out its style) at the next pass of the event
// loop, ahead of the form's first paint, though most of a form's widgets lie on
// tab pages not shown. After this call, a widget under form that is neither
// polished nor shown as part of form is polished when it is first shown, as
// every widget is, and looks the same. Polishing a widget polishes its
// children: only widgets made under a polished parent can wait.
void polishWhenShown(QWidget* form);

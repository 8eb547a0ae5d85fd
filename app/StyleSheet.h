#pragma once

#include <QString>

// Text of the application style sheet, or an empty string when it cannot be
// opened.
QString readAppStyleSheet();

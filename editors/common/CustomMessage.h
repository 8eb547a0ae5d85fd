#pragma once

#include "Defines.h"

#include <QString>

// Parses the hex text of a custom-message field into sys (at most 32 bytes,
// the rest zeroed) and returns whether any of its 65 bytes changed.
bool parseCustomMessage(const QString& text, t_sys& sys);

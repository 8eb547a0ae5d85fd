/*
 * Parses custom-message text into a t_sys and detects changes by comparing bytes.
 */
#include "CustomMessage.h"

#include "SysText.h"

#include <cstring>

bool parseCustomMessage(const QString& text, t_sys& sys)
{
    const t_sys before = sys;
    qStringToMidiCode(text, &sys);
    return std::memcmp(&before, &sys, sizeof(t_sys)) != 0;
}

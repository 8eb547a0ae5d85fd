#pragma once

#include <QByteArray>

// A user block of count presets laid end to end, preset p being makePreset(p):
// the raw image a factory file holds.
template <typename Preset, typename MakePreset>
QByteArray presetImage(int count, MakePreset makePreset)
{
    QByteArray image;
    image.reserve(count * int(sizeof(Preset)));
    for (int p = 0; p < count; ++p)
    {
        const Preset preset = makePreset(p);
        image.append(reinterpret_cast<const char*>(&preset), sizeof(preset));
    }
    return image;
}

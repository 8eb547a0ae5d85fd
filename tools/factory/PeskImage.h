#pragma once

#include <QByteArray>

// The mini keyboard's factory settings, "bin/PESK.bin": its 16-byte global
// block followed by its 93-byte user block, 109 bytes, no header.
QByteArray peskImage();

#pragma once

// Start-up content of the simulator build's controllers: the factory-settings
// file in `dir` when it is there with its exact size, the built-in factory
// image otherwise. Each returns true when it took the file.

#include <QString>

class SimController;

// User block from VANT.bin (3,792 bytes); the global block is not in the file.
bool loadOrvikMemory(SimController& controller, const QString& dir);

// PESK.bin (109 bytes): the 16-byte global block, then the 93-byte user block.
bool loadOrvikMiniMemory(SimController& controller, const QString& dir);

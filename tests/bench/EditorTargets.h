#pragma once

// The four editors as the editor-open benchmark builds them: the simulated
// device each one edits, its memory, and the editor itself.

#include "SimController.h"

#include <QByteArray>

#include <functional>
#include <memory>

class BaseProductView;
class CUSBConnect;

struct EditorTarget
{
    const char* name;
    SimModel model;
    const char* deviceName;
    QByteArray glob;
    QByteArray usr;
    std::function<std::unique_ptr<BaseProductView>(CUSBConnect*)> make;
};

// The 20-byte global block both 25-key keyboards hold after a factory reset.
QByteArray keyboardGlob();

EditorTarget orvikTarget();
EditorTarget orvikMiniTarget();
EditorTarget orvikIITarget();
EditorTarget tarsaMixerTarget();

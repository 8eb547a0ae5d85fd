#pragma once

// Factory settings of the controllers: the raw images that an editor's
// factory restore loads from the folder bin beside the program. The build
// writes them there with velmora-factory; the simulator starts its devices
// from the same images.

#include <QByteArray>
#include <QString>

#include <vector>

// bin/VANT.bin: the 25-key keyboard's user block, eight 474-byte presets.
QByteArray orvikFactoryImage();

// bin/PESK.bin: the mini keyboard's 16-byte global block, then its 93-byte
// user block.
QByteArray orvikMiniFactoryImage();

// bin/VANT2.bin: the second-generation keyboard's user block, eight 392-byte
// presets.
QByteArray orvikIIFactoryImage();

// bin/RULO.bin: the mixer's user block, eleven 3141-byte presets.
QByteArray tarsaMixerFactoryImage();

// One factory-settings file and the function that makes its content.
struct FactoryFile
{
    QString name;
    QByteArray (*image)();
};

// Every file that velmora-factory writes.
const std::vector<FactoryFile>& factoryFiles();

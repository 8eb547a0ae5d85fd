/*
 * Pairs each factory file name with a pointer to its image function; no image is built here.
 */
#include "FactoryImages.h"

const std::vector<FactoryFile>& factoryFiles()
{
    static const std::vector<FactoryFile> files = {
        {"VANT.bin", &orvikFactoryImage},
        {"PESK.bin", &orvikMiniFactoryImage},
        {"VANT2.bin", &orvikIIFactoryImage},
        {"RULO.bin", &tarsaMixerFactoryImage},
    };
    return files;
}

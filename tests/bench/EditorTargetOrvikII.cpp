#include "EditorTargets.h"

#include "FactoryImages.h"
#include "OrvikII.h"
#include "OrvikIIRecords.h"

#include <cstring>

EditorTarget orvikIITarget()
{
    t_glob g;
    std::memset(&g, 0, sizeof(g));
    g.pitchStep = 2;
    g.scaleRoot = 0xFF;
    g.chord = 0xFF;
    g.gate = 50;
    g.swing = 50;
    g.tempo = 120;
    return {"OrvikII", SimModel::OrvikII, "ORVIKII_1", QByteArray(reinterpret_cast<const char*>(&g), sizeof(g)),
            orvikIIFactoryImage(), [](CUSBConnect* conn) {
                return std::unique_ptr<BaseProductView>(new OrvikII(conn, nullptr, Qt::WindowFlags()));
            }};
}

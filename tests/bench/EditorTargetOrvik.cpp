#include "EditorTargets.h"

#include "FactoryImages.h"
#include "OrvikDlg.h"
#include "OrvikRecords.h"

#include <cstring>

EditorTarget orvikTarget()
{
    t_glob g;
    std::memset(&g, 0, sizeof(g));
    g.pitchStep = 2;
    g.scaleRoot = 0xFF;
    g.chord = 0xFF;
    g.gate = 50;
    g.swing = 50;
    g.tempo = 120;
    return {"ORVIK (25-key)", SimModel::Orvik, "ORVIK_1", QByteArray(reinterpret_cast<const char*>(&g), sizeof(g)),
            orvikFactoryImage(), [](CUSBConnect* conn) {
                return std::unique_ptr<BaseProductView>(new OrvikDlg(conn, nullptr, Qt::WindowFlags()));
            }};
}

/*
 * Supplies the 25-key ORVIK target and the global block that orvikIITarget() uses too.
 */
#include "EditorTargets.h"

#include "FactoryImages.h"
#include "OrvikDlg.h"
#include "OrvikRecords.h"

#include <cstring>

QByteArray keyboardGlob()
{
    t_glob g;
    // The struct is copied out whole, so fields not set below need a fixed value as well.
    std::memset(&g, 0, sizeof(g));
    g.pitchStep = 2;
    g.scaleRoot = 0xFF;
    g.chord = 0xFF;
    g.gate = 50;
    g.swing = 50;
    g.tempo = 120;
    return QByteArray(reinterpret_cast<const char*>(&g), sizeof(g));
}

EditorTarget orvikTarget()
{
    return {"ORVIK (25-key)", SimModel::Orvik, "ORVIK_1", keyboardGlob(), orvikFactoryImage(), [](CUSBConnect* conn) {
                return std::unique_ptr<BaseProductView>(new OrvikDlg(conn, nullptr, Qt::WindowFlags()));
            }};
}

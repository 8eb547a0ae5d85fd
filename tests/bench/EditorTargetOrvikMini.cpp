/*
 * Describes the mini target, with a global block filled in here.
 */
#include "EditorTargets.h"

#include "FactoryImages.h"
#include "OrvikMiniDlg.h"
#include "OrvikMiniRecords.h"

#include <cstring>

EditorTarget orvikMiniTarget()
{
    t_mini_glob g;
    std::memset(&g, 0, sizeof(g));
    g.gate = 60;
    g.swing = 55;
    g.tempo = 120;
    // The first sizeof(g) bytes of the factory image are dropped; only the rest becomes user
    // memory.
    return {"Pellin (mini)", SimModel::OrvikMini, "Pellin_1", QByteArray(reinterpret_cast<const char*>(&g), sizeof(g)),
            orvikMiniFactoryImage().mid(int(sizeof(g))), [](CUSBConnect* conn) {
                return std::unique_ptr<BaseProductView>(new OrvikMiniDlg(conn, nullptr, Qt::WindowFlags()));
            }};
}

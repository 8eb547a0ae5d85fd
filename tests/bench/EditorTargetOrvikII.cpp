/*
 * Combines the shared keyboard global block with the OrvikII factory image and a lambda creating
 * the editor.
 */
#include "EditorTargets.h"

#include "FactoryImages.h"
#include "OrvikII.h"

EditorTarget orvikIITarget()
{
    return {"OrvikII", SimModel::OrvikII, "ORVIKII_1", keyboardGlob(), orvikIIFactoryImage(), [](CUSBConnect* conn) {
                return std::unique_ptr<BaseProductView>(new OrvikII(conn, nullptr, Qt::WindowFlags()));
            }};
}

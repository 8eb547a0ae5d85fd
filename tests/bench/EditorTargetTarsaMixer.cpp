/*
 * Describes the TarsaMixer target, whose global memory is one zero byte and whose user memory is
 * the factory image.
 */
#include "EditorTargets.h"

#include "FactoryImages.h"
#include "TarsaMixer.h"

EditorTarget tarsaMixerTarget()
{
    return {"TarsaMixer", SimModel::TarsaMixer, "TARSA_1", QByteArray(1, '\0'), tarsaMixerFactoryImage(),
            [](CUSBConnect* conn) {
                return std::unique_ptr<BaseProductView>(new TarsaMixer(conn, nullptr, Qt::WindowFlags()));
            }};
}

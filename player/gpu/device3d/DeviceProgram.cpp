/*
 * Returns a program's unit of the device budget at most once, and maps profiles to rows of shader
 * limits. The destructor calls releaseProgramBudget too, so an earlier explicit call must leave
 * nothing for it to release.
 */
#include "player/gpu/device3d/DeviceProgram.h"

#include "player/gpu/device3d/Context3DDevice.h"

namespace coreplayer {

DeviceProgram::DeviceProgram(Context3DDevice* device) : DeviceResource(device) {}

DeviceProgram::~DeviceProgram()
{
    releaseProgramBudget();
}

bool DeviceProgram::upload(const uint8_t*, size_t, const uint8_t*, size_t, Context3DErrorSink*)
{
    return true;
}

void DeviceProgram::releaseProgramBudget()
{
    if (!m_charged)
        return;
    if (device())
        device()->releaseResourceBudget(device3d::kKindProgram, 1);
    // Cleared even without a device, so a later call returns at the top.
    m_charged = false;
}

int32_t profileLevel(int32_t profile)
{
    switch (profile) {
    case 0:
        return 0;
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 5;
    // Unknown values, kProfileUnchosen (-1) among them, get the same row as baseline.
    default:
        return 1;
    }
}

} // namespace coreplayer

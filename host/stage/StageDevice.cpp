#include "host/stage/StageDevice.h"

#include <atomic>

namespace host {

namespace {
StageDevice g_processDevice;
std::atomic<StageDevice*> g_installed{nullptr};

bool turned(StageDevice::Orientation orientation)
{
    return orientation == StageDevice::kRotatedRight || orientation == StageDevice::kRotatedLeft;
}

bool upright(StageDevice::Orientation orientation)
{
    return orientation == StageDevice::kDefault || orientation == StageDevice::kUpsideDown;
}
} // namespace

bool StageDevice::swapsSides(Orientation from, Orientation to)
{
    return (turned(from) && upright(to)) || (upright(from) && turned(to));
}

StageDevice& StageDevice::current()
{
    StageDevice* installed = g_installed.load();
    return installed ? *installed : g_processDevice;
}

void StageDevice::install(StageDevice* device) { g_installed.store(device); }

} // namespace host

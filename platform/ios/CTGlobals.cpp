#include "platform/ios/CTGlobals.h"

#include <atomic>

#include "platform/ios/CTPlayer.h"
#include "platform/ios/LogFiles.h"
#include "player/core/runtime/VyrRuntime.h"

namespace vyr {

namespace {

std::atomic<CTGlobals*> g_logging{nullptr};

coreplayer::PlatformGlobals* makeGlobals()
{
    return new CTGlobals();
}

void writeLeaks(size_t leakedBytes)
{
    writeLeakReportFile(leakedBytes);
}

} // namespace

void CTGlobals::install()
{
    coreplayer::PlatformGlobals::installFactory(makeGlobals);
}

CTGlobals::CTGlobals() : m_logFileManager(std::make_unique<CTFileManager>())
{
    CTGlobals* none = nullptr;
    g_logging.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

CTGlobals::~CTGlobals()
{
    if (logSettings.leakFile)
        coreplayer::VyrRuntime::installLeakReporter(writeLeaks);
    CTGlobals* self = this;
    g_logging.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

CTGlobals* CTGlobals::logging()
{
    return g_logging.load(std::memory_order_acquire);
}

coreplayer::CorePlayer* CTGlobals::createPlatformPlayer(TVgc::GC* gc)
{
    return new CTPlayer(this, gc);
}

void CTGlobals::startLogs()
{
    startLogFiles(*m_logFileManager, logSettings);
}

} // namespace vyr

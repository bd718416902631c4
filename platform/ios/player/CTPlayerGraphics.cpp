/*
 * Hands out the engine type and the OpenGL ES contexts through one replaceable process-wide
 * source, with a built-in one that asks the configuration and the platform.
 */
#include "platform/ios/player/CTPlayerGraphics.h"

#include <string>

#include "host/alert/AlertSink.h"
#include "platform/ios/player/CTPlayerConfiguration.h"

namespace vyr {

namespace {

// Borrowed and not deleted here; while it is null, current() answers with its own static instance.
CTPlayerGraphics* g_installed = nullptr;

} // namespace

CTPlayerGraphics& CTPlayerGraphics::current()
{
    static CTPlayerGraphics platform;
    return g_installed ? *g_installed : platform;
}

void CTPlayerGraphics::install(CTPlayerGraphics* graphics)
{
    g_installed = graphics;
}

int32_t CTPlayerGraphics::renderingEngineType()
{
    return CTPlayerConfiguration::renderingEngineType();
}

std::shared_ptr<host::EaglContext> CTPlayerGraphics::makeContext(const CTPlayer&, host::EaglContext::Api api,
                                                                 const host::EaglContext* shareGroupOf)
{
    host::GraphicsError error;
    auto context = host::EaglContext::create(api, &error, shareGroupOf);
    // The failure is logged but not raised, so the caller must test for null. error.call may
    // itself be null, hence the fallback text.
    if (!context)
        host::AlertSink::current().logLine(("player: no OpenGL ES " + std::to_string(int(api)) + " context ("
                                            + std::string(error.call ? error.call : "unknown call") + " "
                                            + error.text() + ")\n")
                                               .c_str());
    return context;
}

} // namespace vyr

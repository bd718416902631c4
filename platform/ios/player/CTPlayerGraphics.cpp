#include "platform/ios/player/CTPlayerGraphics.h"

#include <string>

#include "host/alert/AlertSink.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/player/CTPlayerConfiguration.h"

namespace vyr {

namespace {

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
    // Every stage view presents through the shell's OpenGL ES 1.1 context,
    // made once for the process: a player of that version takes it rather
    // than paying for a context of its own.
    if (api == host::EaglContext::Api::kGles1 && !shareGroupOf)
        return CTStageView::shellContext();
    host::GraphicsError error;
    auto context = host::EaglContext::create(api, &error, shareGroupOf);
    if (!context)
        host::AlertSink::current().logLine(("player: no OpenGL ES " + std::to_string(int(api)) + " context ("
                                            + std::string(error.call ? error.call : "unknown call") + " "
                                            + error.text() + ")\n")
                                               .c_str());
    return context;
}

} // namespace vyr

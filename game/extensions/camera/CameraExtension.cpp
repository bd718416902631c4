// The camera extension's native side: its initializer, the entry point the
// build's table lists, and the functions each context
// offers its script half. A function answers null when it did what was
// asked, or the text of what went wrong, which the script half raises.

#include <iterator>
#include <string>

#include "api/external/ExtensionScriptBlocks.h"
#include "api/external/ZREInterface.h"
#include "game/extensions/camera/CameraScripts.h"
#include "game/extensions/camera/CameraTorch.h"

namespace {

using vyr::camera::CameraTorch;

ZREObject answer(const std::string& failure)
{
    if (failure.empty())
        return nullptr;
    ZREObject text = nullptr;
    ZRENewObjectFromUTF8(uint32_t(failure.size()), reinterpret_cast<const uint8_t*>(failure.c_str()), &text);
    return text;
}

// The argument's text; empty for anything that is not a string.
std::string textOf(uint32_t argc, ZREObject argv[], uint32_t index)
{
    uint32_t length = 0;
    const uint8_t* text = nullptr;
    if (index >= argc || ZREGetObjectAsUTF8(argv[index], &length, &text) != ZRE_OK)
        return std::string();
    return std::string(reinterpret_cast<const char*>(text), length);
}

ZREObject connect(ZREContext, void*, uint32_t, ZREObject[]) { return answer(CameraTorch::instance().connect()); }

ZREObject initialise(ZREContext, void*, uint32_t, ZREObject[]) { return answer(CameraTorch::instance().initialise()); }

ZREObject release(ZREContext, void*, uint32_t, ZREObject[]) { return answer(CameraTorch::instance().release()); }

ZREObject isTorchSupported(ZREContext, void*, uint32_t argc, ZREObject argv[])
{
    ZREObject supported = nullptr;
    ZRENewObjectFromBool(CameraTorch::instance().torchSupported(textOf(argc, argv, 0)) ? 1 : 0, &supported);
    return supported;
}

ZREObject setZephylMode(ZREContext, void*, uint32_t argc, ZREObject argv[])
{
    return answer(CameraTorch::instance().setMode(textOf(argc, argv, 0)));
}

const ZREFunctionEntry kFunctions[] = {
    {reinterpret_cast<const uint8_t*>("connect"), nullptr, &connect},
    {reinterpret_cast<const uint8_t*>("initialise"), nullptr, &initialise},
    {reinterpret_cast<const uint8_t*>("release"), nullptr, &release},
    {reinterpret_cast<const uint8_t*>("isTorchSupported"), nullptr, &isTorchSupported},
    {reinterpret_cast<const uint8_t*>("setZephylMode"), nullptr, &setZephylMode},
};

void initializeContext(void*, const uint8_t*, ZREContext, uint32_t* count, const ZREFunctionEntry** functions)
{
    *count = uint32_t(std::size(kFunctions));
    *functions = kFunctions;
}

// Linked with the initializer the table names, so the library's code comes too.
const coreplayer::api::ExtensionScriptBlocks::Registration kScriptBlock{&vyr::camera::bindCameraScripts};

} // namespace

extern "C" {

void VyrCameraInitializer(void** extensionData, ZREContextInitializer* contextInitializer,
                          ZREContextFinalizer* contextFinalizer)
{
    *extensionData = nullptr;
    *contextInitializer = &initializeContext;
    *contextFinalizer = nullptr;
}

} // extern "C"

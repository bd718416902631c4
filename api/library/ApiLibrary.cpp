// The API block's registration with the player core.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "player/core/vm/ApiLibrary.h"
#include "vm/abc/CompiledAbcRecord.h"

namespace coreplayer::api {

extern const razuvez::CompiledAbcRecord kApiAbcRecord;

namespace {

// The packages whose public names exist once per API version.
constexpr const char* kVersionedUris[] = {
    "__AS3__.vec",
    "kelvane.utils",
    "vm2.intrinsics.memory",
    "razuvez",
    "zephyl.accessibility",
    "zephyl.automation",
    "zephyl.concurrent",
    "zephyl.crypto",
    "zephyl.data",
    "zephyl.debugger",
    "zephyl.desktop",
    "zephyl.display",
    "zephyl.display3D",
    "zephyl.display3D.textures",
    "zephyl.errors",
    "zephyl.events",
    "zephyl.external",
    "zephyl.filesystem",
    "zephyl.filters",
    "zephyl.geom",
    "zephyl.globalization",
    "zephyl.html",
    "zephyl.media",
    "zephyl.net",
    "zephyl.net.dns",
    "zephyl.net.drm",
    "zephyl.notifications",
    "zephyl.permissions",
    "zephyl.printing",
    "zephyl.profiler",
    "zephyl.sampler",
    "zephyl.security",
    "zephyl.sensors",
    "zephyl.system",
    "zephyl.text",
    "zephyl.text.engine",
    "zephyl.text.ime",
    "zephyl.trace",
    "zephyl.ui",
    "zephyl.utils",
    "zephyl.xml",
    nullptr,
};

constexpr ApiLibrary kApiLibrary{&kApiAbcRecord,        kMethodCount,         kClassCount,
                                 kVersionedUris,        &nativeMethodBindings, &nativeClassBindings,
                                 &registeredHostServices};

struct Registration {
    Registration() { registerApiLibrary(&kApiLibrary); }
};

const Registration kRegistration;

} // namespace

} // namespace coreplayer::api

// The API block's registration with the player core.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/ApiLibrary.h"
#include "vm/abc/CompiledAbcRecord.h"

namespace coreplayer::api {

extern const razuvez::CompiledAbcRecord kApiAbcRecord;

// The ids the player names on its own floor are the block's.
static_assert(pinnedApi::zephyl_errors_StackOverflowError == classes::zephyl_errors_StackOverflowError);
static_assert(pinnedApi::zephyl_errors_ScriptTimeoutError == classes::zephyl_errors_ScriptTimeoutError);
static_assert(pinnedApi::zephyl_errors_InvalidSWFError == classes::zephyl_errors_InvalidSWFError);
static_assert(pinnedApi::zephyl_system_WorkerDomain == classes::zephyl_system_WorkerDomain);
static_assert(pinnedApi::zephyl_geom_ColorTransform == classes::zephyl_geom_ColorTransform);
static_assert(pinnedApi::zephyl_xml_XMLDocument == classes::zephyl_xml_XMLDocument);
static_assert(pinnedApi::zephyl_geom_Matrix == classes::zephyl_geom_Matrix);
static_assert(pinnedApi::zephyl_geom_Point == classes::zephyl_geom_Point);
static_assert(pinnedApi::zephyl_geom_Rectangle == classes::zephyl_geom_Rectangle);
static_assert(pinnedApi::zephyl_display_DisplayObject == classes::zephyl_display_DisplayObject);
static_assert(pinnedApi::zephyl_system_Worker == classes::zephyl_system_Worker);
static_assert(pinnedApi::zephyl_media_Video == classes::zephyl_media_Video);
static_assert(pinnedApi::zephyl_display_Bitmap == classes::zephyl_display_Bitmap);
static_assert(pinnedApi::zephyl_display_MorphShape == classes::zephyl_display_MorphShape);
static_assert(pinnedApi::zephyl_display_Shape == classes::zephyl_display_Shape);
static_assert(pinnedApi::zephyl_text_TextField == classes::zephyl_text_TextField);
static_assert(pinnedApi::zephyl_display_SimpleButton == classes::zephyl_display_SimpleButton);
static_assert(pinnedApi::zephyl_display_Sprite == classes::zephyl_display_Sprite);
static_assert(pinnedApi::zephyl_display_Stage == classes::zephyl_display_Stage);
static_assert(pinnedApi::zephyl_display_MovieClip == classes::zephyl_display_MovieClip);
static_assert(pinnedApi::zephyl_text_StaticText == classes::zephyl_text_StaticText);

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

/*
 * Keeps 561 fixed texts in two forms: a static table of C strings and a list of interned VM
 * strings in the same order. An object is made first, then internAll fills its list from the
 * table; from then on at() reads the list while text() reads the table, so one index names the
 * same text in both. That match rests on position alone: a text put into the middle of the table
 * would shift every later index, and natives would hand out the wrong strings. A new text goes at
 * the end, at index 561, with kCount raised to 562.
 */
#include "player/core/vm/PlayerConstantStrings.h"

namespace coreplayer {

namespace {

// Natives index this table with constants of their own: its order is fixed.
constexpr const char* kTexts[PlayerConstantStrings::kCount] = {
    // 0-19
    "", "activate", "activity", "netStreamCreate", "mediaTypeData", "handler", "args", "added",
    "addedToStage", "browserZoomChange", "cancel", "change", "click", "rightClick", "middleClick", "close",
    "closing", "complete", "connect", "data",
    // 20-39
    "deactivate", "doubleClick", "enterFrame", "exitFrame", "error", "focusIn", "focusOut",
    "frameConstructed", "frameLabel", "id3", "imeComposition", "imeStartComposition", "init", "ioError",
    "uncaughtError", "html", "keyDown", "keyFocusChange", "keyUp", "link",
    // 40-59
    "menuItemSelect", "menuSelect", "mouseDown", "mouseFocusChange", "mouseLeave", "mouseMove", "mouseOut",
    "mouseOver", "mouseUp", "rightMouseDown", "rightMouseUp", "middleMouseDown", "middleMouseUp",
    "mouseWheel", "contextMenu", "displaying", "preparing", "netStatus", "sync", "code",
    // 60-79
    "level", "description", "stream", "details", "move", "moving", "resizing", "displayStateChange",
    "displayStateChanging", "standard", "alternate", "utility", "minimized", "maximized", "lightweight",
    "modal", "progress", "outputProgress", "orientationChanging", "orientationChange",
    // 80-99
    "default", "upsideDown", "rotatedLeft", "rotatedRight", "unknown", "portrait", "landscape", "any",
    "standardInputProgress", "standardInputClose", "standardInputIoError", "standardOutputData",
    "standardErrorData", "removed", "removedFromStage", "render", "auto", "cpu", "gpu", "direct",
    // 100-119
    "resize", "rollOut", "rollOver", "releaseOutside", "scroll", "securityError", "select", "socketData",
    "soundComplete", "status", "tabChildrenChange", "tabEnabledChange", "tabIndexChange", "textInput",
    "timer", "proximityBegin", "proximityEnd", "proximityMove", "proximityOut", "proximityOver",
    // 120-139
    "proximityRollOut", "proximityRollOver", "unknown", "pen", "eraser", "mouse", "touchBegin", "touchEnd",
    "touchMove", "touchOver", "touchOut", "touchRollOver", "touchRollOut", "touchTap", "gestureZoom",
    "gesturePan", "gestureRotate", "gestureTwoFingerTap", "gesturePressAndTap", "gestureSwipe",
    // 140-159
    "gestureDirectionalTap", "keyboard", "mouse", "touch", "unload", "fullScreen",
    "fullScreenInteractiveAccepted", "uploadCompleteData", "isRelatedObjectInaccessible",
    "isMouseTargetInaccessible", "ideographicTop", "ideographicCenter", "ideographicBottom", "roman",
    "ascent", "descent", "useDominantBaseline", "any", "lining", "oldStyle",
    // 160-179
    "proportional", "tabular", "space", "japanese", "prioritizeLeastAdjustment", "pushInKinsoku",
    "pushOutOnly", "minimum", "common", "uncommon", "exotic", "unjustified", "allButLast", "allIncludingLast",
    "allButMandatoryBreak", "rotate0", "rotate90", "rotate180", "rotate270", "title",
    // 180-199
    "caps", "smallCaps", "uppercase", "lowercase", "capsAndSmallCaps", "valid", "possiblyInvalid", "invalid",
    "static", "zephyl", "generic", "postscript", "start", "begin", "update", "end", "decimal", "cut", "copy",
    "paste",
    // 200-219
    "clear", "selectAll", "success", "emergency", "insufficientWidth", "arrow", "button", "hand", "ibeam",
    "embeddedCFF", "cff", "horizontalStem", "searchText", "applyNonLinearScaling", "renderAsEmbedded",
    "input", "dynamic", "left", "center", "right",
    // 220-239
    "justify", "all", "none", "square", "round", "bevel", "miter", "pad", "reflect", "repeat", "linear",
    "radial", "linearRGB", "rgb", "evenOdd", "nonZero", "positive", "negative", "<", ">",
    // 240-259
    "==", "!=", "<=", ">=", "opaque", "normal", "layer", "multiply", "screen", "lighten", "darken",
    "difference", "add", "subtract", "invert", "alpha", "erase", "overlay", "hardlight", "shader",
    // 260-279
    "bevel", "glow", "inner", "outer", "full", "open", "*", "block", "inline", "name", "invoke", "text",
    "info", "clamp", "color", "wrap", "ignore", "networkError", "diskError", "verifyError",
    // 280-299
    "bold", "italic", "boldItalic", "on", "off", "default", "normal", "pixel", "subpixel", "crt", "lcd",
    "advanced", "light", "horizontal", "vertical", "httpStatus", "writeExternal", "readExternal",
    "asyncError", "post",
    // 300-319
    "POST", "get", "GET", "checkPolicyFile", "bufferTime", "auto", "always", "never", "filter", "Transient",
    "device", "embedded", "regular", "bold", "italic", "boldItalic", "save", "zoom", "quality", "play",
    // 320-339
    "loop", "rewind", "forwardAndBack", "print", "float", "float2", "float3", "float4", "int", "int2", "int3",
    "int4", "bool", "bool2", "bool3", "bool4", "matrix2x2", "matrix3x3", "matrix4x4", "full",
    // 340-359
    "fast", "eulerAngles", "axisAngle", "quaternion", "sampleData", "deviceAdded", "deviceRemoved",
    "deviceUnusable", "allComplete", "zlib", "deflate", "unsupportedError", "noError",
    "memoryAllocationError", "illegalArgumentError", "bufferOverflowError", "invalidAttrValue",
    "numberOverflowError", "invalidCharFound", "truncatedCharFound",
    // 360-379
    "errorCodeUnknown", "indexOutOfBoundsError", "platformAPIFailed", "unexpectedToken", "patternSyntaxError",
    "parseError", "usingFallbackWarning", "usingDefaultWarning", "sorting", "matching", "long", "medium",
    "short", "custom", "longAbbreviation", "shortAbbreviation", "standalone", "format", "NaN",
    "LocalPublisher",
    // 380-399
    "informational", "critical", "httpResponseStatus", "exiting", "resetBegin", "resetSeek", "endSequence",
    "locationChange", "locationChanging", "top", "bottom", "video", "onDemand", "onLoad",
    "stageVideoAvailability", "unavailable", "available", "renderState", "software", "accelerated",
    // 400-419
    "BT.601", "BT.709", "SMP240M", "USFCC", "RGB", "noError", "wModeIncompatible", "userDisabled",
    "oldDriver", "contentTriggered", "userTriggered", "softKeyboardActivate", "softKeyboardActivating",
    "softKeyboardDeactivate", "textInteractionModeChange", "normal", "selection", "fragment", "vertex",
    "source operand 1",
    // 420-439
    "source operand 2", "destination operand", "disabled", "float1", "float2", "float3", "float4", "rgba",
    "bytes4", "zero", "one", "sourceColor", "sourceAlpha", "oneMinusSourceAlpha", "oneMinusSourceColor",
    "destinationColor", "destinationAlpha", "oneMinusDestinationAlpha", "oneMinusDestinationColor", "bgra",
    // 440-459
    "compressed", "compressedAlpha", "bgrPacked565", "bgraPacked4444", "staticDraw", "dynamicDraw",
    "baselineConstrained", "baseline", "baselineExtended", "standard", "standardConstrained",
    "standardExtended", "enhanced", "rgbaHalfFloat", "rgFloat", "rgbaFloat", "rFloat", "rgHalfFloat", "r",
    "bgraSRGB",
    // 460-479
    "compressedSRGB", "compressedAlphaSRGB", "compressedYCoCgAlpha", "compressedYCoCgAlphaSRGB",
    "frontAndBack", "always", "never", "less", "lessEqual", "equal", "greaterEqual", "greater", "notEqual",
    "keep", "incrementSaturate", "decrementSaturate", "invert", "incrementWrap", "decrementWrap", "set",
    // 480-499
    "textureReady", "repeat", "clamp", "clamp_u_repeat_v", "repeat_u_clamp_v", "nearest", "linear",
    "anisotropic2x", "anisotropic4x", "anisotropic8x", "anisotropic16x", "mipnone", "mipnearest", "miplinear",
    "wireframe", "solid", "front", "back", "unknown", "4:4:4",
    // 500-519
    "4:2:2", "4:2:0", "throttle", "pause", "resume", "ambient", "media", "voice", "punctuation", "url",
    "number", "contact", "email", "sentence", "word", "go", "done", "next", "search", "videoFrame",
    // 520-539
    "low", "high", "best", "8x8", "16x16", "8x8linear", "16x16linear", "alert", "badge", "sound",
    "notification", "token", "suspend", "workerState", "channelMessage", "channelState", "HLS", "avStatus",
    "avPlayState", "avManifestLoad",
    // 540-559
    "avLoadInfo", "avStreamSwitch", "avDictionaryData", "audio", "aggressive", "moderate", "conservative",
    "manual", "audiopid", "audiodescription", "audiolanguage", "videodescription", "datadescription", "DASH",
    "avPauseAtPeriodEnd", "avHttpResponseStatus", "ISOBMFF", "unknown", "granted", "denied",
    // 560-560
    "permissionStatus",
};

} // namespace

// Interning needs a core, and only a collector is given here, so the constructor just prepares the
// list. Until internAll has run there is no text for at() to return, and count() does not yet
// stand for the whole table. text() works regardless, since it is static and does not touch the
// list. kCount is also the declared length of kTexts, so the number given to the list follows the
// table when that grows.
PlayerConstantStrings::PlayerConstantStrings(TVgc::GC* gc) : m_strings(gc, kCount) {}

// Must run once for each object, before a native first asks for an entry. The list is filled by
// adding at its end, so the position of a text in kTexts becomes its index in m_strings:
// "activate" is second in the table and is what at(1) returns. A second run would add all the
// texts again behind the first ones: the old indexes would still answer, but count() would go from
// 561 to 1122. The strings are interned in the core passed in, so the list belongs with that core.
void PlayerConstantStrings::internAll(razuvez::VmCore* core)
{
    // Texts that occur more than once are added each time and not skipped: "mouse" stands at 125
    // and again at 142, and leaving out the second would move everything after it down by one.
    // Interning gives both entries the same string, so a repeat costs a list slot and no second
    // copy of the characters. The loop visits all kCount elements; an initializer list shorter
    // than kCount would still compile, with null pointers at its tail that would then reach
    // internCString, so the count and the texts have to change together.
    for (const char* text : kTexts)
        m_strings.add(core->internCString(text));
}

// Gives the plain characters without a core, a collector or an object of this class. The index
// must be from 0 to 560, as nothing checks it here: text(12) is "click" and text(560) is
// "permissionStatus". The result points at a literal that lives as long as the program, so the
// caller does not free it and may keep the pointer.
const char* PlayerConstantStrings::text(int32_t index) { return kTexts[index]; }

} // namespace coreplayer

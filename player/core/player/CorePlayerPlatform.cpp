#include "player/core/player/CorePlayer.h"

#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/PlatformTimer.h"
#include "vm/gc/GC.h"
#include "vm/platform/ThreadStackBase.h"

namespace coreplayer {

namespace {

constexpr int64_t kLargeSideLimit = 107374183;
constexpr int64_t kLargeAreaLimit = 0x20000000;
constexpr int64_t kSideLimit = 8192;
constexpr int64_t kAreaLimit = 0x1000000;
constexpr int32_t kOldSideLimit = 2880;
constexpr uintptr_t kAssumedStackRoom = 0x80000;

bool withinLimits(int64_t width, int64_t height, int64_t sideLimit, int64_t areaLimit)
{
    return width < sideLimit && height < sideLimit && width * height < areaLimit;
}

} // namespace

int32_t CorePlayer::getTimer()
{
    return platformGetTimerMs() & 0x7fffffff;
}

bool CorePlayer::bitmapSizeAllowed(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return false;
    // The running code's movie decides, not the root: a loaded movie of
    // another version gets the limits it was written for.
    const int32_t version = currentSwfVersion();
    if (version >= 13)
        return withinLimits(width, height, kLargeSideLimit, kLargeAreaLimit)
               || withinLimits(width, height, kSideLimit, kAreaLimit);
    if (version <= 9)
        return width <= kOldSideLimit && height <= kOldSideLimit;
    return withinLimits(width, height, kSideLimit, kAreaLimit);
}

TVgc::TelemetryTarget* CorePlayer::telemetry()
{
    return m_gc ? m_gc->telemetry() : nullptr;
}

int32_t CorePlayer::maxBitmapSide()
{
    // The same version as the size rule, so the two never disagree.
    const int32_t version = currentSwfVersion();
    if (version >= 13)
        return kLargeSideLimit - 1;
    return version < 10 ? kOldSideLimit : kSideLimit;
}

void CorePlayer::setStageRect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    // The stage view that follows the rectangle arrives with the views.
    m_stageRect.xmin = xmin;
    m_stageRect.xmax = int64_t(xmax) - xmin > kMaxStageSide ? xmin + kMaxStageSide : xmax;
    m_stageRect.ymin = ymin;
    m_stageRect.ymax = int64_t(ymax) - ymin > kMaxStageSide ? ymin + kMaxStageSide : ymax;
}

bool CorePlayer::setInputMode(int32_t mode)
{
    if (mode != 0 && (mode & ~supportedInputModes()) != 0)
        return false;
    m_input.inputMode = mode;
    return true;
}

// The mode while the platform globals emulate touch input: one the
// emulation accepts reaches the globals too; otherwise only none or a
// mode sharing a kind the player supports is taken. False when refused.
bool CorePlayer::setInputModeGeneric(int32_t mode)
{
    if (m_globals->virtualGlobals().acceptsInputMode(mode)) {
        m_input.inputMode = mode;
        m_globals->emulatedInputMode = mode;
        return true;
    }
    if (mode != 0 && (mode & supportedInputModes()) == 0)
        return false;
    m_input.inputMode = mode;
    return true;
}

// The names while the player supports gestures, the list made on first
// use; null when it has none or an empty one.
const std::vector<std::string>* CorePlayer::supportedGestureList()
{
    constexpr int32_t kGestureInput = 2;
    if ((supportedInputModes() & kGestureInput) != 0 && !m_input.supportedGestures)
        fillSupportedGestures();
    return m_input.supportedGestures && !m_input.supportedGestures->empty() ? &*m_input.supportedGestures : nullptr;
}

// The lowest address of the calling thread's stack: script may use the
// stack down to it. 512 KiB below the caller when the system cannot tell.
uintptr_t CorePlayer::lowestStackAddress()
{
    // Each thread's own stack: a worker's is far smaller than the process's
    // stack limit, which only the main thread gets.
    if (void* lowest = TVgc::threadStackLowest())
        return reinterpret_cast<uintptr_t>(lowest);
    const char here = 0;
    return reinterpret_cast<uintptr_t>(&here) - kAssumedStackRoom;
}

// The stage view's bounds in device pixels, width in the low 32 bits and
// height in the high ones; 0 without a stage view.
uint64_t CorePlayer::viewPixelSize() const { return 0; }

// The stage view's content in pixels from the origin; a player without a
// stage view leaves the rectangle as given.
void CorePlayer::stageContentRect(StageRect& out) {}

// Describes the surface the GPU renderer draws the main stage on; false,
// the record as given, when there is no stage view to describe.
bool CorePlayer::describeStageSurface(GLDrawableConfig& config) { return false; }

// The surface kind of the main display list's view: 0 bitmap, 1 and 2 the
// GL surfaces; -1 while the display list, its view or its context is
// missing.
int32_t CorePlayer::mainSurfaceKind() { return -1; }

// A GL context in the view's share group, made current; 0 when none was made.
int32_t CorePlayer::createSharedGlContext() { return 0; }

// Only a platform with a GPU makes 3D devices.
Context3DDevice* CorePlayer::createContext3DDevice(View* view, int32_t, int32_t, bool& tryAgain, int32_t)
{
    tryAgain = view == nullptr;
    return nullptr;
}

// Whether the running code's compatibility switches ask that requests for
// depth and stencil agree with the descriptor. The VM's records do not
// carry that switch: only a platform that knows it answers yes.
bool CorePlayer::checksDepthAndStencil() { return false; }

// A setting of the application descriptor's "initialWindow" element; null
// when absent.
const char* CorePlayer::initialWindowSetting(const char* name) { return nullptr; }

// The object that serves as the platform player interface; null without a
// platform.
CorePlayer* CorePlayer::platformPlayer() { return nullptr; }

// The runtime that started the player, for a platform whose host services
// reach the application through it.
void CorePlayer::setRuntime(VyrRuntime* runtime) {}

// Bit 0 touch points, bit 1 gestures; none without the platform's input service.
int32_t CorePlayer::supportedInputModes() { return 0; }

// The gestures the device recognises, by their event names in the
// platform's order; none until the platform made the list.
void CorePlayer::fillSupportedGestures() {}

// Whether the key of the code is held, asked afresh each time. The phone's
// key state reads every key as up.
bool CorePlayer::keyIsDown(int32_t keyCode) const { return false; }

// Whether a lock key of the code (caps lock 20, num lock 144) is on.
bool CorePlayer::keyToggled(int32_t keyCode) const { return false; }

// The Keyboard class's physical keyboard: bit 0 letters, bit 1 a keypad,
// neither none.
int32_t CorePlayer::physicalKeyboardType() { return 1; }

// The platform keeps the rectangle (stage pixels) above its soft keyboard,
// with the area of it that takes the input.
void CorePlayer::showRectAboveKeyboard(const SRECT& bounds, const SRECT& area) {}

// Whether the running code's compatibility switches take the focus a
// release leaves for its soft keyboard decision, and keep a keyboard raised
// after a tap on another object. The VM's records do not carry that switch:
// only a platform that knows it answers yes.
bool CorePlayer::focusAfterReleaseDispatch() { return false; }

// The older engine shows or hides the cursor; the answer is 0.
int32_t CorePlayer::setCursorVisible(bool visible) { return 0; }

// The view's cursor kind (0 none, 1 arrow, 2 hand, 3 pan, 4 text beam)
// reaches the platform, as its mouse lock does (onMouseLockChanged).
void CorePlayer::setCursor(int32_t kind) {}

// Whether full screen may lock the mouse; asked only in full screen.
bool CorePlayer::allowsFullScreenMouseLock() { return false; }

// Script trace output and uncaught error reports, each ending in a newline,
// for the platform's debug output; the phone's shows nothing.
void CorePlayer::traceHook(const char* text) {}

// Hands the URL to the system's browser, with the request's variables (null
// when it has none) and target window; false when nothing took it.
bool CorePlayer::openUrlInBrowser(const char* url, const char* data, const char* target) { return false; }

// Whether ticks do their work while the application is not active.
bool CorePlayer::backgroundTicks() { return true; }

// The platform's idle timer, told per player: 0 idle allowed, 1 kept awake
// by transfers, 2 blocked by sounds.
void CorePlayer::reportIdleTimer(int32_t state) {}

// Whether the file dialogs run on a thread of their own. A dialog that was
// not shown answers 0; an out argument that nothing chose stays as given.
bool CorePlayer::dialogsOnThread() { return false; }

// Waits for a remote debugger to connect to the host and port: the accepted
// socket, which the caller owns, or -1 (a platform without the wait never
// has one).
int CorePlayer::acceptDebuggerConnection(const char* host, int32_t port) { return -1; }

// The application descriptor's wait for a debugger: its port, and listening
// when it names one. False, the settings unchanged, without a descriptor.
bool CorePlayer::readIncomingDebugSettings(DebuggerSettings& settings) { return false; }

// Whether text-engine lines may scale fonts non-linearly; no platform of
// this player does.
bool CorePlayer::supportsNonLinearFontScaling() { return false; }

// The platform's part of the usage report's query ("&name=value" pairs).
void CorePlayer::appendUsageReportQuery(ZephylString& query) {}

// The application's first invoke event, once its main movie completed; a
// platform without applications has none.
void CorePlayer::dispatchInitialInvokeEvent() {}

// The text relative URLs are based on when it is set: "." keeps the
// requester's root URL as the base.
void CorePlayer::initBaseUrl() {}

} // namespace coreplayer

/*
 * Turns the command line into checked options and drives the player's run loop until one of
 * several stop reasons holds. parseShellOptions() reads arguments up to the first error, then
 * checks their combinations; the other functions and ShellLoop::run() read the options it made. A
 * turn of run() tells the observer of new ticks, looks at the stop conditions, pumps the window's
 * events and waits at most kTurnMs. Stop requests reach it through two process-wide flags, one set
 * by the signal handler and one by requestTermination().
 */
#include "platform/ios/ShellLoop.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>

#include "host/runloop/RunLoop.h"
#include "platform/ios/player/CTPlayer.h"
#include "player/core/util/PlatformTimer.h"
#include "player/core/util/TextEncodings.h"

namespace vyr {

namespace {

// The longest wait of one turn: a stop signal or the deadline is seen this soon.
constexpr int32_t kTurnMs = 100;

// Larger scales make windows no screen shows.
constexpr double kMaxScale = 8;
constexpr int32_t kMaxScreenSide = 8192;

// A signal handler may portably write this type. Nothing clears the flag, so a signal that comes
// before run() still stops the loop.
volatile sig_atomic_t g_stopSignalled = 0;
// Taken by the loop that ends on it.
std::atomic<bool> g_terminationRequested{false};

void onStopSignal(int)
{
    g_stopSignalled = 1;
}

// Takes a whole number from 0 up and nothing else: from_chars accepts neither leading spaces nor a
// plus sign, "12x" fails because parsing stops before the end, and a value past int64_t is an
// error. out may already be overwritten when this returns false.
bool readCount(const char* text, int64_t& out)
{
    if (!text)
        return false;
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, out);
    return error == std::errc() && at == end && out >= 0;
}

bool readScale(const char* text, double& out)
{
    if (!text)
        return false;
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, out);
    // from_chars also reads NaN and infinity: NaN fails the comparisons, infinity the upper one. 0
    // is refused, as it stands for the device's own scale in ShellOptions.
    return error == std::errc() && at == end && out > 0 && out <= kMaxScale;
}

// "T,T,...", each tick from 1 up.
bool readTicks(const char* text, std::set<int64_t>& ticks)
{
    if (!text || !*text)
        return false;
    const char* end = text + std::strlen(text);
    // at is left on the comma and ++at steps over it. "5,3,5" gives {3, 5}; "3," fails, as
    // from_chars finds no digits after the comma. Ticks go straight into the caller's set, so a
    // repeated option adds to the earlier ones.
    for (const char* at = text;; ++at) {
        int64_t tick = 0;
        const auto [after, error] = std::from_chars(at, end, tick);
        if (error != std::errc() || tick < 1)
            return false;
        ticks.insert(tick);
        if (after == end)
            return true;
        if (*after != ',')
            return false;
        at = after;
    }
}

// "WxH", each side from 1 to kMaxScreenSide pixels.
bool readScreen(const char* text, int32_t& width, int32_t& height)
{
    if (!text)
        return false;
    const char* end = text + std::strlen(text);
    int32_t w = 0;
    int32_t h = 0;
    const auto [afterWidth, widthError] = std::from_chars(text, end, w);
    if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x')
        return false;
    const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, h);
    if (heightError != std::errc() || afterHeight != end || w <= 0 || h <= 0 || w > kMaxScreenSide || h > kMaxScreenSide)
        return false;
    // Written only once both sides hold, so a refused text leaves the caller's size as it was.
    width = w;
    height = h;
    return true;
}

int64_t nowMs()
{
    return coreplayer::platformGetTimerMs();
}

} // namespace

ShellOptions parseShellOptions(int argc, const char* const* argv)
{
    ShellOptions options;
    // The first error ends the loop. A value is taken with ++i, so it is not read again as an
    // option or a content path.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--scale") {
            if (!readScale(i + 1 < argc ? argv[++i] : nullptr, options.scale))
                options.error = "--scale needs a number above 0, at most 8";
        } else if (arg == "--screen") {
            if (!readScreen(i + 1 < argc ? argv[++i] : nullptr, options.screenWidth, options.screenHeight))
                options.error = "--screen needs WIDTHxHEIGHT in pixels, each from 1 to 8192";
        } else if (arg == "--png" || arg == "--bundle") {
            std::string& folder = arg == "--png" ? options.pngFolder : options.bundleFolder;
            if (i + 1 < argc && argv[i + 1][0] != '\0')
                folder = argv[++i];
            else
                options.error = arg + " needs a folder";
        } else if (arg == "--png-ticks") {
            if (!readTicks(i + 1 < argc ? argv[++i] : nullptr, options.pngTicks))
                options.error = "--png-ticks needs ticks from 1 up, separated by commas";
        } else if (arg == "--automation-config" || arg == "--touches" || arg == "--motion" || arg == "--pads"
                   || arg == "--dialogs" || arg == "--audio-wav") {
            std::string& file = arg == "--touches"     ? options.touchesFile
                                : arg == "--motion"    ? options.motionFile
                                : arg == "--pads"      ? options.padsFile
                                : arg == "--dialogs"   ? options.dialogsFile
                                : arg == "--audio-wav" ? options.audioWavFile
                                                       : options.automationConfigFile;
            if (i + 1 < argc && argv[i + 1][0] != '\0')
                file = argv[++i];
            else
                options.error = arg + " needs a file";
        } else if (arg == "--render-mode") {
            const std::string mode = i + 1 < argc ? argv[++i] : "";
            if (mode == "gpu" || mode == "direct" || mode == "cpu")
                options.renderMode = mode;
            else
                options.error = "--render-mode needs gpu, direct or cpu";
        } else if (arg == "--frames" || arg == "--seconds") {
            int64_t& value = arg == "--frames" ? options.frames : options.seconds;
            if (!readCount(i + 1 < argc ? argv[++i] : nullptr, value))
                options.error = arg + " needs a whole number";
        } else if (arg.rfind("--", 0) == 0) {
            options.error = "unknown option " + arg;
        } else if (!coreplayer::isStrictUtf8(reinterpret_cast<const uint8_t*>(arg.data()), arg.size())) {
            // Refused here because contentUrl() decodes the path strictly and has no way to report
            // a failure.
            options.error = "the content path is not UTF-8";
        } else if (options.contentPath.empty()) {
            options.contentPath = arg;
        } else {
            options.error = "more than one content path";
        }
    }
    if (options.error.empty() && options.headless && options.window)
        options.error = "--window and --headless exclude each other";
    // A negative count means the option was not given, so 0 is a real limit: --headless --frames 0
    // passes, and run() returns in its first turn without waiting.
    if (options.error.empty() && options.headless && options.frames < 0 && options.seconds < 0)
        options.error = "--headless needs --frames or --seconds";
    if (options.error.empty() && options.frames >= 0 && !options.headless)
        options.error = "--frames runs only --headless";
    if (options.error.empty() && !options.pngFolder.empty() && !options.headless)
        options.error = "--png writes frames only --headless";
    if (options.error.empty() && !options.pngTicks.empty() && options.pngFolder.empty())
        options.error = "--png-ticks needs --png";
    return options;
}

bool showsWindow(const ShellOptions& options, const char* display)
{
    return options.window || (!options.headless && display && *display);
}

host::StageDevice::Orientation heldOrientation(const ShellOptions& options)
{
    return options.screenWidth > options.screenHeight ? host::StageDevice::kRotatedLeft : host::StageDevice::kDefault;
}

std::u16string contentUrl(const ShellOptions& options)
{
    const std::string path = options.contentPath.empty() ? "main.swf" : options.contentPath;
    const auto* bytes = reinterpret_cast<const uint8_t*>(path.data());
    // UTF-16 never needs more units than UTF-8 has bytes, so path.size() units are enough, then
    // cut to the number decoded: the 6 bytes of "é.swf" become 5 units.
    std::u16string units(path.size(), u'\0');
    units.resize(static_cast<size_t>(coreplayer::decodeUtf8Strict(bytes, static_cast<int32_t>(path.size()), units.data())));
    return u"app:/" + units;
}

void ShellLoop::installStopSignals()
{
    // The zeroed sa_flags leave SA_RESTART off, so a signal can interrupt a blocked system call
    // instead of having it resumed.
    struct sigaction action = {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool ShellLoop::stopSignalled()
{
    return g_stopSignalled != 0;
}

void ShellLoop::requestTermination()
{
    g_terminationRequested.store(true);
}

const char* ShellLoop::stopName(Stop stop)
{
    switch (stop) {
    case Stop::Quit: return "the player's quit";
    case Stop::Signal: return "a stop signal";
    case Stop::Terminated: return "the application's termination";
    case Stop::Time: return "the time limit";
    case Stop::Frames: return "the frame count";
    case Stop::LoopFailed: return "a failed wait";
    case Stop::ObserverFailed: return "a failed frame";
    }
    return "?";
}

bool ShellLoop::timeIsUp(int64_t deadlineMs) const
{
    return deadlineMs >= 0 && nowMs() >= deadlineMs;
}

ShellLoop::Stop ShellLoop::run(const ShellOptions& options)
{
    const uint64_t firstTick = m_player.displayLinkTicks();
    const int64_t deadline = options.seconds >= 0 ? nowMs() + options.seconds * 1000 : -1;
    for (;;) {
        const uint64_t ticks = m_player.displayLinkTicks() - firstTick;
        // Several ticks in one turn bring one afterTicks() call. m_ticks moves on only after it,
        // so during the call, and once it has failed, ticks() gives the earlier count.
        if (ticks != m_ticks && m_observer && !m_observer->afterTicks())
            return Stop::ObserverFailed;
        m_ticks = ticks;
        if (m_player.quitRequested())
            return Stop::Quit;
        if (g_stopSignalled)
            return Stop::Signal;
        if (m_events)
            m_events->pumpEvents();
        // Looked at after pumpEvents(), so a termination requested there ends the loop before
        // another wait. exchange clears the request, which therefore ends one run only.
        if (g_terminationRequested.exchange(false))
            return Stop::Terminated;
        if (options.frames >= 0 && m_ticks >= static_cast<uint64_t>(options.frames))
            return Stop::Frames;
        if (timeIsUp(deadline))
            return Stop::Time;
        // The wait shrinks near the deadline: with 5000 ms left it is 100, with 40 left it is 40.
        // The clock can pass the deadline after the check above, hence the floor of 0.
        const int64_t wait = deadline >= 0 ? std::min<int64_t>(kTurnMs, std::max<int64_t>(deadline - nowMs(), 0)) : kTurnMs;
        // A wait that fails with a stop signal set is no loop failure: the next turn sees the
        // flag.
        if (!m_loop.runOnce(static_cast<int32_t>(wait)) && !g_stopSignalled)
            return Stop::LoopFailed;
    }
}

} // namespace vyr

#pragma once

// The main program's loop: the display link and the network timer run on
// the main run loop until the player asks the host to quit, a stop signal
// arrives, the application terminates, the time given is up or, headless, the
// number of display-link ticks asked for has run. Headless, the loop runs
// on a virtual clock as fast as it can.

#include <cstdint>
#include <set>
#include <string>

#include "host/stage/StageDevice.h"

namespace host {
class RunLoop;
}

namespace vyr {

class CTPlayer;

struct ShellOptions {
    bool headless = false;
    // A window even without a display named in the environment.
    bool window = false;
    // The window's pixels per point; 0 for the device's.
    double scale = 0;
    // The device's main screen in pixels, shown one point a pixel; 0 for
    // the device's own.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // Display-link ticks to run; -1 for no limit.
    int64_t frames = -1;
    // Seconds of the loop's clock to run; -1 for no limit.
    int64_t seconds = -1;
    // The content movie: a path from the working folder, or a URL the
    // player loads ("app:/" for the application folder); empty for none.
    std::string contentPath;
    // Headless: each movie frame the run reaches is written here as a PNG.
    std::string pngFolder;
    // With pngFolder: only the frames shown at these ticks (counted as the
    // files' names count them) are painted, each whole, and written; empty
    // for every frame. A run whose reader looks at a few of its frames
    // spares painting and writing the rest.
    std::set<int64_t> pngTicks;
    // The application's bundle folder; empty for the program's folder.
    std::string bundleFolder;
    // The file whose text script reads as the test-automation configuration;
    // empty for none.
    std::string automationConfigFile;
    // Touches and keys for the stage, one a line, timed from the start of
    // the loop; empty for none.
    std::string touchesFile;
    // Motion samples for the device's sensors, one a line, timed like the
    // touches; empty for none.
    std::string motionFile;
    // Game pads attached, pressed and detached, one action a line, timed
    // like the touches; empty for none.
    std::string padsFile;
    // The user's answers to the file dialogs, one a line in the order the
    // dialogs come; empty for the phone's, which show none.
    std::string dialogsFile;
    // The sound plays into this WAV file instead of the device; empty for
    // the device.
    std::string audioWavFile;
    // "gpu", "direct" or "cpu" in place of the descriptor's render mode;
    // empty for the descriptor's.
    std::string renderMode;
    // The runtime's self-tests run and print, and the run's figures are
    // printed at its end; otherwise the program prints nothing but errors.
    bool verbose = false;
    // Why the arguments were refused; empty when they were taken.
    std::string error;
};

// "vyr [--headless | --window] [--scale N] [--screen WxH] [--frames N] [--seconds S] [--png DIR]
// [--png-ticks T,T,...] [--bundle DIR]
// [--automation-config FILE] [--touches FILE] [--motion FILE] [--pads FILE] [--dialogs FILE] [--audio-wav FILE]
// [--render-mode gpu|direct|cpu]
// [--verbose] [content]".
ShellOptions parseShellOptions(int argc, const char* const* argv);
// Whether the program shows a window: asked for, or a display is named
// (display: the environment's DISPLAY) and the run is not headless.
bool showsWindow(const ShellOptions& options, const char* display);
// How the device of the screen the command line names is held: a screen
// wider than it is high is a device lying on its side, home key to the
// right, whose stage shows upright turned right at the screen's size; any
// other, or none named, is held upright.
host::StageDevice::Orientation heldOrientation(const ShellOptions& options);
// The content URL the runtime starts with: the file under "app:/".
std::u16string contentUrl(const ShellOptions& options);

// Told after each turn of the loop in which the display link ticked.
class TickObserver {
public:
    virtual ~TickObserver() = default;
    // False ends the loop; the observer keeps the reason.
    virtual bool afterTicks() = 0;
};

// Told at each turn of the loop, before its wait: the window's events.
class ShellEvents {
public:
    virtual ~ShellEvents() = default;
    virtual void pumpEvents() = 0;
};

class ShellLoop {
public:
    enum class Stop { Quit, Signal, Terminated, Time, Frames, LoopFailed, ObserverFailed };

    ShellLoop(CTPlayer& player, host::RunLoop& loop, TickObserver* observer = nullptr)
        : m_player(player), m_loop(loop), m_observer(observer)
    {
    }

    // SIGINT and SIGTERM end the loop at its next turn.
    static void installStopSignals();
    // A stop signal arrived: waits outside the loop end too.
    static bool stopSignalled();
    // The application is to end (its window closed): the loop ends at its
    // next turn.
    static void requestTermination();
    static const char* stopName(Stop stop);

    Stop run(const ShellOptions& options);
    uint64_t ticks() const { return m_ticks; }
    // Null pumps nothing.
    void setEvents(ShellEvents* events) { m_events = events; }

private:
    bool timeIsUp(int64_t deadlineMs) const;

    CTPlayer& m_player;
    host::RunLoop& m_loop;
    TickObserver* m_observer;
    ShellEvents* m_events = nullptr;
    uint64_t m_ticks = 0;
};

} // namespace vyr

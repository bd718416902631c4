/*
 * Gives window tests a player, a host and a stage view that need no device. The doubles answer
 * from public fields that a test sets, and note requests in counters and lists that it reads
 * afterwards. WindowFixture builds them on a virtual clock and run loop. The host owns the stage
 * and borrows the player, so the player is made first and deleted after the host. Contexts made by
 * the stage count their destruction in a field of that stage, which therefore has to outlive them.
 */
#pragma once

// A stage window's surroundings for its tests: a player whose category logs
// are kept, the application as a host whose answers the test sets, a stage
// view that records what it is asked, and a script window object that notes
// its events in one journal with the collector's sweeps.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "platform/ios/player/CTStageViewSide.h"
#include "platform/ios/player/CTWindowHost.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/DisplayContext.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/view/Window.h"
#include "vm/gc/SpinLock.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace vyr::windowtest {

using Journal = std::vector<std::string>;

// Constructs no player, because the fixture makes its own and needs the globals just to pass to it
// and to set the logging mask.
class LogGlobals : public coreplayer::PlatformGlobals {
public:
    coreplayer::CorePlayer* constructPlatformPlayer(TVgc::GC*) override { return nullptr; }
};

class LogKeepingPlayer : public coreplayer::CorePlayer {
public:
    LogKeepingPlayer(coreplayer::PlatformGlobals* globals, TVgc::GC* gc, coreplayer::CorePlayer* rootPlayer)
        : CorePlayer(globals, gc, rootPlayer)
    {
    }
    // Keeps the text as it comes, line end included, behind its category number: category 2 with
    // "Player paused" is stored as "2 Player paused".
    void appendCategoryLog(int32_t category, const char* text) override
    {
        logs.push_back(std::to_string(category) + " " + text);
    }

    std::vector<std::string> logs;
};

// The static of an inline function is one object for the whole program, so the sized surfaces of
// every including file share this lock.
inline TVgc::SpinLock& sizedSurfaceLock()
{
    static TVgc::SpinLock lock;
    return lock;
}

// A surface of the size that holds no pixels.
class SizedSurface : public coreplayer::PlatformBitmap {
public:
    SizedSurface(int32_t width, int32_t height) : PlatformBitmap(sizedSurfaceLock(), width, height, 5, 0) {}
    // Claims to be valid without pixels, so code that needs just the size carries on with it.
    bool isValid() const override { return true; }
};

// A display context over a surface of the given size, whose set-up
// answers as told; it counts its destruction when given a count.
class SizedContext : public coreplayer::DisplayContext {
public:
    SizedContext(int32_t width, int32_t height, bool setsUp = true, int32_t* destroyed = nullptr)
        : m_surface(width, height), m_setsUp(setsUp), m_destroyed(destroyed)
    {
    }
    ~SizedContext() override
    {
        // The count belongs to the caller and must outlive the context.
        if (m_destroyed)
            ++*m_destroyed;
    }
    coreplayer::PlatformBitmap* surface() override { return &m_surface; }
    bool setUp() override { return m_setsUp; }

protected:
    int32_t bitmapWidth() override { return m_surface.width(); }
    int32_t bitmapHeight() override { return m_surface.height(); }
    bool viewIsFullScreen() override { return false; }
    // Leaves both outputs as the caller set them.
    void viewPixelSize(int32_t* width, int32_t* height) override {}
    coreplayer::SRECT fullScreenContentRect() override { return coreplayer::SRECT(); }

private:
    SizedSurface m_surface;
    bool m_setsUp;
    int32_t* m_destroyed;
};

// Setters for full screen, turning and the keyboard change what the view answers next. Those for
// orientation and aspect ratio are just noted: after setOrientation(3), orientation() still
// answers stageOrientation until the test changes that field.
class RecordingStageView : public CTStageViewSide {
public:
    bool isFullScreen() override { return fullScreen; }
    void setFullScreen(bool on) override
    {
        fullScreen = on;
        // Counts calls and not changes, so setting the same state twice adds two.
        ++fullScreenSwitches;
    }
    int32_t orientation() override { return stageOrientation; }
    void setOrientation(int32_t value) override { orientationsSet.push_back(value); }
    int32_t pendingOrientation() override { return pending; }
    void setAspectRatio(int32_t value) override { aspectRatios.push_back(value); }
    bool autoOrients() override { return turns; }
    void setAutoOrients(bool on) override { turns = on; }
    double contentWidth() override { return width; }
    double contentHeight() override { return height; }
    void setNeedsDisplay() override { ++displayRequests; }
    void endEditing() override { ++editingEnds; }
    std::unique_ptr<coreplayer::DisplayContext> newSoftwareDisplayContext(int32_t width, int32_t height,
                                                                          int32_t pixelFormat) override
    {
        // The request is noted before it is decided whether a context is made, so attempts show
        // even when the answer is null.
        contextsAsked.push_back(std::to_string(width) + "x" + std::to_string(height));
        softwareFormats.push_back(pixelFormat);
        return makesContexts ? std::make_unique<SizedContext>(width, height, contextsSetUp, &contextsDestroyed)
                             : nullptr;
    }
    std::unique_ptr<coreplayer::DisplayContext> newGLDisplayContext(int32_t glesKind, int32_t width,
                                                                    int32_t height) override
    {
        // Goes into the same list as the software requests, as in "GL 1 375x667", so the order of
        // attempts can be read across both kinds. The pixel formats are kept for software requests
        // alone, so that list can be shorter.
        contextsAsked.push_back("GL " + std::to_string(glesKind) + " " + std::to_string(width) + "x" +
                                std::to_string(height));
        return makesContexts ? std::make_unique<SizedContext>(width, height, contextsSetUp, &contextsDestroyed)
                             : nullptr;
    }
    // A borrowed pointer: it goes stale if the context is destroyed before another one, or null,
    // is set.
    void setDisplayContext(coreplayer::DisplayContext* context) override { displayContext = context; }
    bool isKeyboardActive() override { return keyboardUp; }
    bool showSoftKeyboard(bool show) override
    {
        // The answer is the new state and not success, so hiding the keyboard returns false.
        keyboardRequests.push_back(show);
        keyboardUp = show;
        return show;
    }
    void onFocusEditText(bool focused) override { editing.push_back(focused ? "focus" : "blur"); }
    void onEditTextGlobalBoundsChanged(coreplayer::RichEdit*, const coreplayer::SRECT& bounds) override
    {
        // The order is xmin, xmax, ymin, ymax: a rectangle from (1, 2) to (30, 40) reads "bounds 1
        // 30 2 40".
        editing.push_back("bounds " + std::to_string(bounds.xmin) + " " + std::to_string(bounds.xmax) + " " +
                          std::to_string(bounds.ymin) + " " + std::to_string(bounds.ymax));
    }
    bool editTextNeedsNewGlobalBounds(coreplayer::RichEdit*) override
    {
        editing.push_back("needs bounds?");
        return needsBounds;
    }
    void onEditTextSelectionChanged(coreplayer::RichEdit*) override { editing.push_back("selection"); }

    bool fullScreen = false;
    int32_t fullScreenSwitches = 0;
    int32_t stageOrientation = 1;
    int32_t pending = 1;
    std::vector<int32_t> orientationsSet;
    std::vector<int32_t> aspectRatios;
    bool turns = false;
    double width = 375;
    double height = 667;
    int32_t displayRequests = 0;
    int32_t editingEnds = 0;
    coreplayer::DisplayContext* displayContext = nullptr;
    bool keyboardUp = false;
    std::vector<bool> keyboardRequests;
    std::vector<std::string> editing;
    bool needsBounds = false;
    // Off at first, so both kinds of context request answer null until a test turns it on.
    // contextsSetUp then decides what setUp answers on contexts made from that point.
    bool makesContexts = false;
    bool contextsSetUp = true;
    int32_t contextsDestroyed = 0;
    std::vector<std::string> contextsAsked;
    std::vector<int32_t> softwareFormats;
};

// Runs window code without an application: the identity, times, scale and limits are fields, and
// the stage is a recording one that the host owns.
class SettableHost : public CTWindowHost {
public:
    explicit SettableHost(coreplayer::CorePlayer& player)
        : m_player(player), m_defaults(CTAppDescriptor::makeDefaults(nullptr)), m_descriptor(nullptr, *m_defaults)
    {
    }

    coreplayer::CorePlayer& player() override { return m_player; }
    uint64_t launchTime() override { return launched; }
    uint64_t runtimeStartupTime() override { return started; }
    bool inSystemInitiatedExitSequence() override { return exiting; }
    void makeKeyAndVisible() override { ++keyRequests; }
    // One request makes the window key, and nothing here takes that back.
    bool isKeyWindow() override { return keyRequests > 0; }
    // The fractions let a test tell cutting from rounding: 375.75 is cut to 375 but rounds to 376.
    double keyWindowWidth() override { return 375.75; }
    double keyWindowHeight() override { return 667.5; }
    CTAppDescriptor& descriptor() override { return m_descriptor; }
    double scale() override { return screenScale; }
    CTStageViewSide& stageView() override { return stage; }
    // Runs the installer inside the call and keeps nothing of it, so the view client is in place
    // when this returns.
    void openStageWindow(const std::function<void()>& installViewClient) override { installViewClient(); }
    void closeStageWindow() override { ++stageWindowCloses; }
    int32_t glesKind() override { return gles; }
    int32_t swfVersionLimit() override { return versionLimit; }
    coreplayer::SRECT fullScreenSourceRect() override { return fullScreenSource; }

    uint64_t launched = 0;
    uint64_t started = 0;
    bool exiting = false;
    int32_t keyRequests = 0;
    int32_t stageWindowCloses = 0;
    int32_t versionLimit = 38;
    // 1 an OpenGL ES 1.1 context, 3 version 2, 4 version 3.
    int32_t gles = 1;
    coreplayer::SRECT fullScreenSource;
    double screenScale = 3;
    RecordingStageView stage;

private:
    coreplayer::CorePlayer& m_player;
    // Has to stay declared before m_descriptor, which is constructed over it: members are built in
    // this order and destroyed in reverse.
    std::unique_ptr<CTAppDescriptor> m_defaults;
    CTAppDescriptor m_descriptor;
};

// Writes each event into a journal it borrows, which must outlive it. A SweepJournal on the same
// journal lets a test see whether a sweep came before or after "close".
class JournalWindowObject : public coreplayer::WindowScriptObject {
public:
    explicit JournalWindowObject(Journal& journal) : m_journal(journal) {}
    void dispatchSimpleEvent(const char* type) override { m_journal.push_back(type); }
    bool dispatchClosing() override
    {
        m_journal.push_back("cancelable closing");
        return prevents;
    }
    void dispatchClose() override { m_journal.push_back("close"); }

    // What dispatchClosing answers; the event is noted in either case.
    bool prevents = false;

private:
    Journal& m_journal;
};

// Adds one "sweep" line for each presweep call, among whatever else was noted in the shared
// journal.
class SweepJournal : public TVgc::GCEventListener {
public:
    SweepJournal(TVgc::GC* gc, Journal& journal) : GCEventListener(gc), m_journal(journal) {}
    void presweep() override { m_journal.push_back("sweep"); }

private:
    Journal& m_journal;
};

class WindowFixture : public TVgc::OwnedGCFixture {
protected:
    // Bits 2 and 3, together 12. The player state lines reach appendCategoryLog with category 2.
    static constexpr uint32_t kStartupAndLifeLogs = 1u << 2 | 1u << 3;

    // The order matters: the base creates the collector, the clock and main loop are installed and
    // the thread scope entered before the player is constructed on that collector, and the host
    // needs the finished player.
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        clock.install();
        host::RunLoop::installMain(&loop);
        scope.emplace(gc);
        globals.setFileLoggingMask(kStartupAndLifeLogs);
        player = new LogKeepingPlayer(&globals, gc, nullptr);
        host.emplace(*player);
    }

    // Undoes SetUp in reverse. The host refers to the player and goes first, the player is deleted
    // while the thread scope and collector are still there, and the base comes last.
    void TearDown() override
    {
        host.reset();
        delete player;
        scope.reset();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        OwnedGCFixture::TearDown();
    }

    // Declared before the loop, which is constructed over it.
    host::VirtualClock clock{1000};
    host::VirtualRunLoop loop{clock};
    // Optional because it needs the collector, which is there only once the base SetUp has run.
    std::optional<TVgc::GCThreadScope> scope;
    LogGlobals globals;
    // A collector root lives in memory of its own.
    LogKeepingPlayer* player = nullptr;
    std::optional<SettableHost> host;
    Journal journal;
};

} // namespace vyr::windowtest

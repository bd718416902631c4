#pragma once

// What a debugger session needs of its player: its settings, its movie,
// its stop, its platform's listen mode, the view and timeline commands the
// debugger may give and the script settings its options read and change.
// Tests give a session a link of their own.

#include <cstdint>
#include <string>

#include "player/core/player/DebuggerSettings.h"

namespace coreplayer {

class DebuggerPlayerLink {
public:
    virtual ~DebuggerPlayerLink() = default;

    // The SWF version that governs script semantics.
    virtual int32_t scriptSwfVersion() const = 0;
    virtual std::string movieUrl() const = 0;
    virtual bool isWorker() const = 0;
    virtual DebuggerSettings readSettings() = 0;
    // The host the user named becomes the settings' machine, stored.
    virtual void rememberDebuggerMachine(const std::string& host) = 0;
    // The platform's wait for a debugger on the loopback address: the
    // accepted socket or -1.
    virtual int listenForDebugger(int32_t port) = 0;

    virtual bool stoppedInDebugger() const = 0;
    // The next method entry stops, so that the debugger can set its
    // breakpoints first.
    virtual void requestDebuggerStop() = 0;
    virtual bool debuggerStopRequested() const = 0;
    // Any held stop is let go.
    virtual void clearDebuggerStop() = 0;
    // A fault report stops the player where it is.
    virtual void stopForFault() = 0;
    // The application ends (message 13 with terminate); false when the
    // player has no application to end.
    virtual bool exitApplication() = 0;
    virtual bool canTerminate() const = 0;

    // ---- Commands (the debugger's menu messages and text commands) --------
    // Scales the view about its centre: 0.5 zooms in, 2 out.
    virtual void zoomView(double factor) = 0;
    virtual void zoom100() = 0;
    virtual void showAll() = 0;
    // A name outside the player's quality table changes nothing.
    virtual void setQualityByName(const std::string& name) = 0;
    // Between high and low quality.
    virtual void toggleHighQuality() = 0;
    // The main timeline stops when it plays, else plays.
    virtual void togglePlay() = 0;
    virtual void toggleLoop() = 0;
    // The main timeline's current frame, from 0.
    virtual int32_t currentFrame() const = 0;
    virtual void gotoFrame(int32_t frame) = 0;
    // The player's code-page setting, which its XML scanner reads text with.
    virtual bool useCodePage() const = 0;

    // ---- Script settings the debugger's options read and change -----------
    virtual int32_t scriptTimeLimitMs() = 0;
    // A positive value becomes the limit, any other the platform default;
    // a limit the platform settings fix wins over both.
    virtual void setScriptTimeLimitMs(int32_t milliseconds) = 0;
    virtual bool scriptStuckCheckDisabled() const = 0;
    // Code the debugger runs turns the check on for its run.
    virtual void setScriptStuckCheckDisabled(bool disabled) = 0;
    virtual bool scriptStuckDialogDisabled() const = 0;
    virtual void setScriptStuckDialogDisabled(bool disabled) = 0;
    // Code the debugger runs while the player is stopped is timed from its
    // start against the limit in force, so that the watchdog can end it;
    // the end gives the stopped script its own run of the limit back.
    virtual void beginEvaluationRun() = 0;
    virtual void endEvaluationRun() = 0;
    // An option's value text as the player converts text to an integer.
    virtual int32_t textToInteger(const std::string& text) = 0;
};

} // namespace coreplayer

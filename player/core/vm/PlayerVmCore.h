#pragma once

// The player's VM core: one per player, main or worker. It loads the
// libraries, keeps the constant strings every native hands to scripts, makes
// the compatibility flags with the player's own behaviours, and turns the
// VM's interrupts and failed stack checks into the script errors the player
// promises: a time limit watched by the "ScriptTimeout" thread of the main
// player, and a stack guard that leaves room to build the overflow error.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "host/thread/TSafeThread.h"
#include "player/core/vm/PlayerVmDebugger.h"
#include "player/core/vm/PlayerConstantStrings.h"
#include "player/core/vm/ScriptTimeoutClock.h"
#include "player/core/vm/Vm1MovieList.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCList.h"
#include "vm/gc/TMutex.h"

namespace razuvez {
class ClassClosure;
class CodeContext;
class Domain;
class DomainEnv;
class ExceptionRecord;
class PoolObject;
class ScriptEnv;
class VmObject;
}

namespace coreplayer {

class NetworkChangeListener;

class CorePlayer;
class DisplayList;
class DisplayScriptSide;
class MovieScriptEnv;
class PlayerCodeContext;
class PlayerHostServices;
class PlayerMovie;
class PlayerTelemetry;
class PlayerToplevel;
class RuntimeHost;
class UrlResolution;
class SObject;
class ScriptDomainSlots;
class ScriptMovie;
class UncaughtErrorDispatch;
struct PlaceInfo;
struct SCharacter;

class PlayerVmCore : public razuvez::VmCore {
public:
    // A worker's termination, beside the VM's own interrupt reasons.
    static constexpr int32_t kTermination = 2;
    // The normal limit lies this far above the stack's lowest address; an
    // overflow lowers it to leave room for building the error.
    static constexpr uintptr_t kStackMargin = 32768;
    static constexpr uintptr_t kOverflowHandlerRoom = 8192;
    static constexpr uintptr_t kOverflowRaiseRoom = 5120;
    static constexpr int32_t kOverflowsBeforeUncatchable = 4;
    static constexpr int32_t kCollectorLowerThresholdPages = 768;
    static constexpr uint32_t kWatchdogPeriodMs = 1000;
    static constexpr uint32_t kWatchdogStopWaitMs = 2000;

    // In debugger mode the core gets the player's debugger agent.
    PlayerVmCore(CorePlayer* player, bool debuggerEnabled);
    ~PlayerVmCore() override;

    CorePlayer* player() const { return m_player; }
    // The player's telemetry, or null while it has none.
    PlayerTelemetry* playerTelemetry() const;
    bool debuggerEnabled() const { return m_debuggerEnabled; }
    // Null unless the core was made in debugger mode.
    PlayerVmDebugger* vmDebugger() const { return m_vmDebugger.get(); }

    razuvez::String* constantString(int32_t index) const { return m_constantStrings.at(index); }
    int32_t constantStringCount() const { return m_constantStrings.count(); }

    // ---- Libraries and toplevel -------------------------------------------------

    // The API library's pool and domain, parsed at construction.
    razuvez::PoolObject* apiPool() const { return m_apiPool; }
    razuvez::Domain* apiDomain() const { return m_apiDomain; }
    razuvez::Toplevel* createToplevel(razuvez::AbcEnv* abcEnv) override;
    // A toplevel of its own: the builtin start-up over its own global object
    // and classes, the API library's scripts prepared in a domain
    // environment over its builtin one, its API class table filled as
    // classes are asked for, and its code context (the owner movie's, in that
    // environment). The player's error classes are made at once, so that
    // raising them later needs no script to run.
    PlayerToplevel* makePlayerToplevel(PlayerMovie* owner, int32_t apiVersion);
    // The application's toplevel, which serves code outside any security
    // domain. Once per core.
    PlayerToplevel* initPlayerToplevel();
    // Null before initPlayerToplevel.
    PlayerToplevel* playerToplevel() const { return m_playerToplevel; }
    razuvez::DomainEnv* apiDomainEnv() const { return m_apiDomainEnv; }
    // The toplevel of the movie's security domain, made with the domain's
    // environment (a domain under the API library's) when the domain's first
    // movie needs it, so that every movie of one domain shares them. A movie
    // without a security context runs in the application's toplevel. While
    // the core has no stage, a domain's movie that shows on a display list
    // makes the list's Stage.
    PlayerToplevel* toplevelForMovie(ScriptMovie* movie);
    // A player reset: the domains not marked to keep their script
    // environment drop it; their next movie gets a new one.
    void dropScriptDomainsOnReset();

    // The application runtime's services (sandbox permissions, application
    // URLs); null until the application start gives them.
    RuntimeHost* appHost() const { return m_appHost; }
    void setAppHost(RuntimeHost* host) { m_appHost = host; }
    // What native classes of a toplevel without host services of its own
    // ask: the API library's answers unless the embedding host set its own.
    PlayerHostServices* defaultHostServices() const;
    void setDefaultHostServices(PlayerHostServices* services) { m_defaultHostServices = services; }
    // Returns when the calling movie's sandbox may use the permission, else
    // throws the host's SecurityError; SecurityError 2000 when no movie's
    // code is running or no host serves the core.
    void checkSandboxPermission(razuvez::String* permission);
    // An application URL as the file URL the host maps it to, and a
    // reference joined to an application URL base: true, with out set, when
    // the host maps them.
    bool resolveAppUrl(const char* url, UrlResolution& out);
    bool resolveAppUrlPair(const char* text, const char* base, UrlResolution& out);

    // ---- Movie scripts ------------------------------------------------------------

    // The movie's domain environment and code context, made on first use.
    MovieScriptEnv* movieScriptEnv(ScriptMovie* movie);
    // Null while none was made for the movie.
    MovieScriptEnv* findMovieScriptEnv(const ScriptMovie* movie) const;
    // The movie is going: its script side and its class bindings go too.
    void forgetMovieScriptEnv(const ScriptMovie* movie);
    // One DoABC block of the movie: a reference to a compiled-code record,
    // parsed into the movie's domain; its entry script joins the queue when
    // runNow (DoABC, and DoABC2 without lazy initialisation). Errors are
    // reported as uncaught.
    void handleAbcBlock(ScriptMovie* movie, const uint8_t* bytes, uint32_t length, bool runNow);
    // Runs the queued entry scripts in order, each under the time limit; one
    // that raises is reported and the next runs.
    void runEntryScripts();
    uint32_t queuedEntryScripts() const { return m_entryScripts.length(); }
    // An entry script raised: a background worker's movie then failed to load.
    bool entryScriptRaised() const { return m_entryScriptRaised; }
    // The script Stage of a display list, made in the code context and
    // bound to the list's root node; the first one made on the core is the
    // core's stage.
    razuvez::VmObject* createStageObject(PlayerCodeContext* context, DisplayList* list);
    // Null before the first Stage was made.
    razuvez::VmObject* stage() const { return m_stage; }
    // The application's own script object, which hears keyboard events
    // before and after the display list; null until the shell makes it.
    razuvez::VmObject* applicationObject() const { return m_applicationObject; }
    NetworkChangeListener* networkChangeListener() const { return m_networkChangeListener; }
    // With the object's ear for the network's changes, which lives as long
    // as the core holds the object.
    void setApplicationObject(razuvez::VmObject* application, NetworkChangeListener* listener = nullptr);
    // The application's first native window: later windows get display
    // lists of their own. Null until one is made.
    razuvez::VmObject* initialWindow() const { return m_initialWindow; }
    void setInitialWindow(razuvez::VmObject* window);
    // When the user last gave input, in seconds since 1970, as the
    // application object keeps it; 0 until input came while one existed.
    double lastUserInputTime() const { return m_lastUserInputTime; }
    // Input arrived now: the application object, when there is one, learns the time.
    void noteUserInput();
    // The AMF3 object that ends a placement tag of the movie, read in the
    // movie's code context into the placement's metadata; a value that is
    // no object leaves none, and a read that raises is reported as uncaught.
    void decodePlacementMetadata(ScriptMovie* movie, PlaceInfo& info, const uint8_t* bytes, uint32_t length);
    // The display object whose script object is being made: the display
    // object constructor binds to it instead of placing a node of its own.
    SObject* constructingObject() const { return m_constructingObject; }
    void setConstructingObject(SObject* node) { m_constructingObject = node; }
    // The constructor that binds to the node takes it, so that display
    // objects its code makes get nodes of their own.
    SObject* takeConstructingObject();
    // An object of the class made for the node, which its display object
    // constructor binds; an error reaches the caller's try frame.
    razuvez::VmObject* constructBinding(SObject* node, razuvez::ClassClosure* classObject);
    // The script objects of older-engine movie roots, walked before each sweep.
    Vm1MovieList& vm1Movies() { return m_vm1Movies; }
    // The node of a display object script makes with new: the character, or
    // the calling movie's script sprite, placed under the parent (detached
    // without one) with the object as its script object. A sprite's timeline
    // skips its next advance (its children's too when the calling movie is
    // of SWF 10 or later) and is stopped unless the class is a MovieClip; a
    // sprite without a timeline aborts the player. Null without a character
    // or when placing refuses.
    SObject* createDisplayObjectForClass(razuvez::VmObject* object, SCharacter* character, SObject* parent);
    // The empty shape the calling movie's shapes made with new show, made on
    // first use; null outside any movie's code.
    SCharacter* callingMovieScriptShape();
    SCharacter* callingMovieScriptText();
    SCharacter* callingMovieScriptButton();
    SCharacter* callingMovieScriptVideo(int32_t width, int32_t height);
    // The script side of the movie whose code is running; null outside any
    // movie's code.
    ScriptMovie* callingScriptMovie();
    // A new bitmap display record of the calling movie, for one display
    // object to own; null outside any movie's code.
    SCharacter* newCallingMovieBitmapRecord();
    // The script object of a timeline's display object (PlayerVmCoreConstruction.cpp):
    // the class bound to its character, else its kind's API class (none for
    // a kind without one), made in the code context of the movie of its
    // nearest timeline. TypeError 2022 for a class that is no DisplayObject.
    // events, when given, hear "added" and, on the stage, "addedToStage". A
    // sprite whose class is no MovieClip stops its timeline. A script error
    // reaches the caller's try frame; false when the node got no object.
    bool constructTimelineObject(SObject* node, DisplayScriptSide* events);
    // The node's script object becomes the property of its instance name
    // on its parent's; an error reaches the caller's try frame.
    void bindToParentProperty(SObject* node);
    // Undoes that binding while the property still holds the node's object
    // (a jump may have bound the name to the child that takes its place); a
    // name the player made up was never bound. An error reaches the caller's
    // try frame.
    void unbindFromParentProperty(SObject* node);
    // The interned key of the node's instance name; null when it has none.
    razuvez::String* instanceNameKey(const SObject* node);
    // Whether the player's root movie is of SWF 10 or later, noted when the
    // root movie's first block loads.
    bool rootMovieSwf10OrLater() const { return m_rootMovieSwf10OrLater; }
    // One SymbolClass entry: id 0 binds the document class to the root
    // timeline, another id its character; an id that names no character
    // binds nothing. False when the binding raised (reported as uncaught).
    bool bindSymbolClass(ScriptMovie* movie, uint16_t characterId, const char* className);
    // The character bound to the class the name gives in the movie's domain,
    // or to its nearest base class that has one, in a movie its toplevel
    // searches. Null when none is, or when the name gives no class (reported
    // as uncaught).
    SCharacter* characterForClassName(ScriptMovie* movie, const char* className);
    // The font character bound to the class the name gives in the movie's
    // domain, or to its nearest base class that has one. Null when none is,
    // and when resolving the name raised: that error is dropped.
    SCharacter* fontForClassName(ScriptMovie* movie, const char* className);
    // The class a SymbolClass entry of the character's movie bound to it;
    // null for none.
    razuvez::ClassClosure* classBoundTo(const SCharacter* character) const;
    // Content whose characters contradict its classes: the player stops its
    // scripts and InvalidSWFError 2136 names the calling movie's URL.
    [[noreturn]] void abortOnInvalidSwf(razuvez::Toplevel* toplevel);
    // InvalidSWFError 2136 naming the calling movie's URL, the scripts left running.
    [[noreturn]] void throwInvalidSwf(razuvez::Toplevel* toplevel);

    // The call-stack sampler, with the player's pseudo frames registered
    // and enabled as the platform's settings say.
    std::unique_ptr<razuvez::Sampler> createSampler() override;

    razuvez::CompatibilityFlags* createCompatibilityFlags(int32_t version) override;
    // The API version of the movie whose code context it is.
    int32_t codeContextApiVersion(razuvez::CodeContext* context) override;
    // The player's API version, for code outside any movie's context.
    int32_t defaultApiVersion() override;

    // Backs System.exit: the process's exit handlers run the runtime's
    // orderly teardown (the player's shared objects and process-wide objects
    // go first), then the process ends with the code.
    [[noreturn]] static void systemExit(int32_t code);

    // ---- Error texts and trace ----------------------------------------------------

    // Texts are kept exactly when a debugger is attached; without them a
    // message is "Error #" and the id alone.
    bool keepsMessageTexts() const { return debugger() != nullptr; }
    // The player's own ids first, then the VM's.
    razuvez::String* getErrorMessage(int32_t id) override;
    // The message with "%1" to "%8" filled in; without texts, as it stands.
    razuvez::String* formatErrorMessage(int32_t id, std::initializer_list<razuvez::String*> arguments);
    [[noreturn]] void throwFormattedError(razuvez::VmObject* errorClass, int32_t id,
                                          std::initializer_list<razuvez::String*> arguments);
    // One line of the scripts' trace output.
    void trace(razuvez::String* text);

    // ---- Uncaught errors -----------------------------------------------------------

    // What the player's try frames do with an exception no script caught: a
    // nested report and an uncatchable record say nothing; a VerifyError
    // stops the player's scripts unless the application keeps running; the
    // value goes to the console.
    void reportUncaughtError(razuvez::ExceptionRecord* record, razuvez::Toplevel* toplevel);
    bool verifyErrorSeen() const { return m_verifyErrorSeen; }
    // The native application's keep-running flag, which the application
    // object hands the core: content that failed verification then goes on.
    void setApplicationKeepsRunning(bool keeps) { m_applicationKeepsRunning = keeps; }
    // Above 0 while an uncaught error is being reported.
    int32_t errorReportDepth() const { return m_errorReportDepth; }
    // Kept by the "uncaughtError" listeners' registrations.
    bool hasUncaughtErrorListeners() const { return m_uncaughtErrorListeners > 0; }
    void addUncaughtErrorListener() { ++m_uncaughtErrorListeners; }
    void removeUncaughtErrorListener() { --m_uncaughtErrorListeners; }
    // Asked first about an uncaught error while listeners are registered;
    // none until the events API installs one.
    void setUncaughtErrorDispatch(UncaughtErrorDispatch* dispatch) { m_uncaughtErrorDispatch = dispatch; }

    // ---- Script time limit ----------------------------------------------------

    ScriptTimeoutClock& scriptTimeoutClock() { return m_timeoutClock; }
    // A run of script begins: its time limit starts now.
    void armScriptTimeout();
    void disarmScriptTimeout() { m_timeoutClock.disarm(); }
    void pauseScriptTimer();
    void resumeScriptTimer();
    // The debugger's "disable_script_stuck" option.
    void setScriptStuckCheckDisabled(bool disabled) { m_scriptStuckCheckDisabled = disabled; }
    bool scriptStuckCheckDisabled() const { return m_scriptStuckCheckDisabled; }
    // One look of the watchdog: interrupts the script when its time is up,
    // unless the core's sampler is sampling.
    void watchdogStep();
    bool watchdogRunning() const { return m_watchdog.isRunning(); }
    bool timeoutReported() const { return m_timeoutReported; }
    // Code the debugger runs while the script is stopped has a run of the
    // time limit of its own, from now: its first expiry is catchable, and
    // the stopped run (its deadline, its pause, whether its expiry was
    // reported) comes back when it ends.
    struct SavedScriptRun {
        ScriptTimeoutClock::State clock;
        bool timeoutReported = false;
    };
    SavedScriptRun beginSeparateScriptRun();
    void endSeparateScriptRun(const SavedScriptRun& saved);
    bool scriptTerminated() const { return m_scriptTerminated; }

    void interrupt(razuvez::Toplevel* toplevel, int32_t reason) override;
    [[noreturn]] void terminateScript(razuvez::Toplevel* toplevel);

    // ---- Stack guard -----------------------------------------------------------

    void onFirstTryFrame() override;
    void* stackBase() const override { return reinterpret_cast<void*>(m_stackGuardBase); }
    void setStackBase(void* base) override;
    void onCatch(int32_t frameKind) override;
    void stackOverflow(razuvez::Toplevel* toplevel) override;
    int32_t stackOverflowCount() const { return m_stackOverflowCount; }
    uintptr_t normalStackLimit() const { return m_normalStackLimit; }

protected:
    void presweep() override;

private:
    static void watchdogMain(host::TSafeThread& thread, void* data);
    void runWatchdog(host::TSafeThread& thread);
    void startWatchdog();
    void stopWatchdog();
    bool watchdogWoken();

    void loadApiAbc();
    // A code context of the movie's own in the environment.
    PlayerCodeContext* newMovieCodeContext(ScriptMovie* movie, razuvez::DomainEnv* domainEnv);
    // True when the body returned; what it raised is reported as uncaught.
    template <typename Body>
    bool runReportingErrors(razuvez::Toplevel* toplevel, Body body);
    // True when the body returned; what it raised is dropped.
    template <typename Body>
    bool runDroppingErrors(Body body);
    razuvez::ClassClosure* classOrThrow(MovieScriptEnv* env, const char* qualifiedName);
    void bindCharacterClass(MovieScriptEnv* env, SCharacter* character, razuvez::ClassClosure* classObject);
    void bindDocumentClass(MovieScriptEnv* env, razuvez::ClassClosure* classObject);
    // The script side of the movie whose code is running; SecurityError 2000
    // outside any movie's code.
    MovieScriptEnv* callingMovieEnv();
    // Null outside any movie's code.
    MovieScriptEnv* innermostMovieEnv();
    void startScriptTimeline(SObject* node, razuvez::VmObject* object, MovieScriptEnv* env);
    // The class a timeline object is made of; null for none.
    razuvez::ClassClosure* timelineObjectClass(const SObject* node, PlayerToplevel* toplevel);
    // The class of the player's time-limit and stack errors: the API
    // library's, or Error where a toplevel has no API classes.
    razuvez::VmObject* playerErrorClass(razuvez::Toplevel* toplevel, int32_t id);
    bool isScriptTimeoutError(razuvez::Atom value, razuvez::Toplevel* toplevel);
    razuvez::ExceptionRecord* newErrorRecord(razuvez::Toplevel* toplevel, int32_t id);
    [[noreturn]] void raiseUncatchable(razuvez::Toplevel* toplevel, int32_t id);
    [[noreturn]] void raiseError(razuvez::Toplevel* toplevel, int32_t id, bool catchable);
    [[noreturn]] static void stopUnrecoverable(const char* why);
    bool heardByListeners(razuvez::ExceptionRecord* record, razuvez::Toplevel* toplevel);
    void noteVerifyError(razuvez::Atom value, razuvez::Toplevel* toplevel);
    void writeUncaughtReport(razuvez::ExceptionRecord* record);
    // Trace output and uncaught reports also go to the platform's trace hook.
    bool tracesToPlatform() const;

    CorePlayer* m_player;
    bool m_debuggerEnabled;
    std::unique_ptr<PlayerVmDebugger> m_vmDebugger;
    razuvez::PoolObject* m_apiPool = nullptr;
    razuvez::Domain* m_apiDomain = nullptr;
    razuvez::DomainEnv* m_apiDomainEnv = nullptr;
    PlayerToplevel* m_playerToplevel = nullptr;
    // Stored with counted stores, as the zero-count reap would free it.
    razuvez::VmObject* m_stage = nullptr;
    razuvez::VmObject* m_applicationObject = nullptr;
    NetworkChangeListener* m_networkChangeListener = nullptr;
    razuvez::VmObject* m_initialWindow = nullptr;
    double m_lastUserInputTime = 0;
    // Set only while a script object is made for it; the display list keeps it.
    SObject* m_constructingObject = nullptr;
    RuntimeHost* m_appHost = nullptr;
    PlayerHostServices* m_defaultHostServices = nullptr;
    TVgc::GCList<MovieScriptEnv> m_movieEnvs;
    // The security domains whose script environment this core made.
    TVgc::GCList<ScriptDomainSlots> m_scriptDomains;
    // The entry-script queue: each script with the code context it runs in.
    TVgc::GCList<razuvez::CodeContext> m_entryContexts;
    TVgc::GCList<razuvez::ScriptEnv> m_entryScripts;
    bool m_scriptTerminated = false;
    bool m_timeoutReported = false;
    // Read by the watchdog thread, as is the sampler the core made (the
    // core's own pointer to it is the player thread's).
    std::atomic<bool> m_scriptStuckCheckDisabled = false;
    std::atomic<razuvez::Sampler*> m_watchedSampler = nullptr;
    bool m_verifyErrorSeen = false;
    bool m_applicationKeepsRunning = false;
    bool m_rootMovieSwf10OrLater = false;
    bool m_entryScriptRaised = false;
    int32_t m_errorReportDepth = 0;
    int32_t m_uncaughtErrorListeners = 0;
    UncaughtErrorDispatch* m_uncaughtErrorDispatch = nullptr;
    PlayerConstantStrings m_constantStrings;
    ScriptTimeoutClock m_timeoutClock;
    Vm1MovieList m_vm1Movies;

    uintptr_t m_stackGuardBase = 0;
    uintptr_t m_normalStackLimit = 0;
    int32_t m_stackOverflowCount = 0;
    int32_t m_stackOverflowDepth = 0;
    // Raised when the stack has no room left to build an error.
    razuvez::ExceptionRecord* m_overflowRecord = nullptr;

    host::TSafeThread m_watchdog;
    TVgc::TMutexWithCondition m_watchdogWake;
    bool m_watchdogWakeSignalled = false;
};

} // namespace coreplayer

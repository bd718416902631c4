/*
 * Implements the natives behind the script's application object, of which a VM core keeps one,
 * made on first request. Most calls go from the calling code's environment to its toplevel, core
 * and player, and there read or change player state; the object itself holds only a few settings
 * and counted references. Worker players and platforms without a feature mostly get a quiet
 * default, while bad arguments and callers from the wrong sandbox get script errors. Those errors
 * leave the method at once, so checks have to come before the state change they guard. Window
 * queries walk the player's display lists, and the edit commands build on the active window found
 * that way.
 */
#include "api/desktop/NativeApplicationObject.h"

#include <cstring>

#include "api/ApiIndices.h"
#include "api/display/NativeWindowObject.h"
#include "api/display/StageObject.h"
#include "api/events/EventObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ZephylKey.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrApplicationOnly = 3205;
constexpr int32_t kErrNotAcceptedValue = 2008;
// Used here only to format a trace line, not to throw.
constexpr int32_t kErrUnhandled = 2044;
constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrFeatureUnavailable = 2014;
constexpr const char* kUpdateUnsupported = "This method is not supported in this profile.";
constexpr const char* kOnlyApplicationContent = "Only Application content can access the NativeApplication object.";
// Index = the player's idle mode.
constexpr const char* kIdleModeNames[] = {"normal", "keepAwake"};

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

PlayerVmCore* coreOf(razuvez::MethodEnv* env) { return toplevelOf(env)->playerCore(); }

CorePlayer* playerOf(razuvez::MethodEnv* env) { return coreOf(env)->player(); }

// Gives -1 when the calling code has no security context, so callers can compare the result
// without a separate null case.
int32_t callerSandbox(razuvez::MethodEnv* env)
{
    SecurityContext* context = toplevelOf(env)->currentSecurityContext();
    return context ? context->sandboxType() : -1;
}

// Returns only for the application's sandbox. nativeApplication also admits the runtime's sandbox,
// so code there can get the object and still be refused the idle mode.
void checkApplicationSandbox(razuvez::MethodEnv* env)
{
    if (callerSandbox(env) == kSandboxApplication)
        return;
    PlayerToplevel* toplevel = toplevelOf(env);
    env->core()->throwErrorWithClass(toplevel->builtinClass(PlayerToplevel::kSecurityErrorClass), kErrApplicationOnly);
}

// The desktop's windows: none in a worker or where the platform has none.
bool hasWindows(razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    return !player->isWorkerPlayer() && player->supportsWindows();
}

// The native windows of the player's display lists that the test takes, in
// the lists' order.
template <typename Take>
void forEachWindow(razuvez::MethodEnv* env, Take take)
{
    DisplayListIterator lists(playerOf(env)->displayLists(), false);
    while (DisplayList* list = lists.next()) {
        if (NativeWindowObject* window = NativeWindowObject::shownIn(list); window && !take(window))
            return;
    }
}

} // namespace

NativeApplicationObject::NativeApplicationObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

NativeApplicationObject::~NativeApplicationObject()
{
    // Releases the counted references this object holds. The slots here and in gcTrace are the
    // same set; a new counted field has to be added to both, or it leaks on destruction or is
    // missed by marking. The platform application is not among them, as its unique_ptr frees it.
    for (razuvez::VmObject** slot : {&m_queuedEvents, &m_replays, &m_networkChangeTimer, &m_presenceTimer,
                                     &m_descriptor, &m_networkChangeClosure, &m_menuBar})
        TVgc::GC::clearRCSlot(slot);
    TVgc::GC::clearRCSlot(&m_applicationVersion);
}

bool NativeApplicationObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // The base class marks its own references first; leaving this call out would lose whatever the
    // dispatcher holds.
    EventDispatcherObject::gcTrace(gc, cursor);
    for (razuvez::VmObject* held :
         {m_queuedEvents, m_replays, m_networkChangeTimer, m_presenceTimer, m_descriptor, m_networkChangeClosure,
          m_menuBar})
        gc->markReference(held);
    gc->markReference(m_applicationVersion);
    return false;
}

// Object slots are assigned through here so that the collector sees the write and the counts stay
// right. A plain assignment would leave the destructor releasing a reference that was never taken.
void NativeApplicationObject::store(razuvez::VmObject** slot, razuvez::VmObject* value)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, slot, value);
}

// Returns null where there is no factory or the factory makes nothing. The pointer stays owned by
// this object, so callers must not delete it.
PlatformApplication* NativeApplicationObject::platformApplication(razuvez::MethodEnv* env)
{
    if (!m_platformApplicationAsked) {
        // Set before the factory is asked, so a null answer is remembered as well and the factory
        // is asked once, not on each key press.
        m_platformApplicationAsked = true;
        CorePlayer* player = playerOf(env);
        if (ComponentFactory* factory = player->componentFactory())
            m_platformApplication = factory->createPlatformApplication(*player);
    }
    return m_platformApplication.get();
}

bool NativeApplicationObject::performKeyEquivalent(NativeApplicationObject* self, EventObject* event,
                                                   razuvez::MethodEnv* env)
{
    PlatformApplication* platform = self->platformApplication(env);
    const bool used = platform && platform->performKeyEquivalent(event, self);
    // The event may be null and may not be cancelable; in both cases the key still counts as used
    // and only the prevention is left out.
    if (used && event && event->cancelable())
        EventObject::preventDefault(event, env);
    return used;
}

void NativeApplicationObject::setApplicationDescriptor(razuvez::VmObject* descriptor)
{
    store(&m_descriptor, descriptor);
}

void NativeApplicationObject::setApplicationVersion(razuvez::String* version)
{
    // Goes to the barrier directly because store takes slots of objects, and this slot holds a
    // string.
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_applicationVersion, version);
}

void NativeApplicationObject::listenerAdded(razuvez::String* type)
{
    // The type alone is not enough: the monitor starts only if the dispatcher really has a
    // listener for it at this point.
    if (type && type->equalsLatin1("networkChange") && hasListenersFor(type, false))
        PlayerToplevel::from(toplevel())->playerCore()->player()->startNetworkMonitor();
}

razuvez::VmObject* NativeApplicationObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The instance is allocated with extra bytes behind the native part, total size minus native
    // size, for the slots of the script class. With a total of 200 and a native size of 160, 40
    // bytes are added.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        NativeApplicationObject(table, classObject->prototype());
}

NativeApplicationObject* NativeApplicationObject::ofCore(razuvez::MethodEnv* env)
{
    return ofCore(toplevelOf(env));
}

// Returns the core's object if there is one, whichever toplevel made it; otherwise constructs one
// through the script class, so that its script constructor runs as well.
NativeApplicationObject* NativeApplicationObject::ofCore(PlayerToplevel* toplevel)
{
    PlayerVmCore* core = toplevel->playerCore();
    if (razuvez::VmObject* existing = core->applicationObject())
        return static_cast<NativeApplicationObject*>(existing);
    razuvez::VmObject* classObject = toplevel->apiClass(classes::zephyl_desktop_NativeApplication);
    // The class itself fills the receiver's place in argv[0], and the count of 0 says that no
    // arguments follow.
    razuvez::Atom argv[1] = {classObject->toAtom()};
    razuvez::VmObject* made = razuvez::atomObject(classObject->construct(0, argv));
    auto* app = static_cast<NativeApplicationObject*>(made);
    // Recorded only once construction has come back, so a constructor that throws leaves nothing
    // recorded by this call.
    core->setApplicationObject(app, app);
    return app;
}

NativeApplicationObject* NativeApplicationObject::nativeApplication(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    const int32_t sandbox = callerSandbox(env);
    // Checked on each read, not only when the object is made, so an object that already exists is
    // still withheld from other sandboxes.
    if (sandbox != kSandboxApplication && sandbox != kSandboxRuntime) {
        razuvez::CompiledFrame frame(env);
        const razuvez::Atom errorClass = env->toplevel()->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom();
        frame.throwValue(frame.construct(errorClass, env->core()->internCString(kOnlyApplicationContent)->toAtom()));
    }
    return ofCore(env);
}

bool NativeApplicationObject::supportsNothing(razuvez::ClassClosure*, razuvez::MethodEnv*) { return false; }

razuvez::String* NativeApplicationObject::runtimeVersion(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    return env->core()->internCString(kRuntimeVersion);
}

uint32_t NativeApplicationObject::runtimePatchLevel(NativeApplicationObject*, razuvez::MethodEnv*)
{
    return kRuntimePatchLevel;
}

razuvez::String* NativeApplicationObject::applicationID(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    PlayerVmCore* core = coreOf(env);
    RuntimeHost* host = core->appHost();
    // A missing host and an empty id both reach the trace line below, but they answer differently:
    // null without a host, an empty text with one.
    if (host && !host->applicationId().empty())
        return env->core()->newStringFromUtf8CString(host->applicationId().c_str());
    core->trace(core->formatErrorMessage(kErrUnhandled, {env->core()->internCString("missing appId")}));
    return host ? env->core()->internCString("") : nullptr;
}

razuvez::String* NativeApplicationObject::publisherID(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    RuntimeHost* host = coreOf(env)->appHost();
    return host ? env->core()->newStringFromUtf8CString(host->publisherId().c_str()) : nullptr;
}

razuvez::String* NativeApplicationObject::systemIdleMode(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    checkApplicationSandbox(env);
    // Reduced to two cases before the table is indexed, so any stored value other than keep-awake
    // reads as "normal" and cannot run past the names.
    const bool awake = playerOf(env)->displaySettings().systemIdleMode == kIdleKeepAwake;
    return env->core()->internCString(kIdleModeNames[awake ? kIdleKeepAwake : kIdleNormal]);
}

void NativeApplicationObject::setSystemIdleMode(NativeApplicationObject*, razuvez::String* mode,
                                                razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    // A worker returns before the sandbox and argument checks, so there even a null or unknown
    // mode raises no error.
    if (player->isWorkerPlayer())
        return;
    checkApplicationSandbox(env);
    // Has to come before the UTF-8 view, which is built from the string.
    requireArgument(mode, "idleMode", env);
    const razuvez::StringUtf8View name(mode);
    int32_t idleMode = kIdleNormal;
    // The bound is tested before the name is read. "keepAwake" fails against index 0 and stops at
    // 1; an unknown name runs on to 2, which is past the last mode and throws below. The
    // comparison is case-sensitive, so "KeepAwake" is unknown.
    while (idleMode <= kIdleKeepAwake && std::strcmp(kIdleModeNames[idleMode], name.c_str()) != 0)
        ++idleMode;
    if (idleMode > kIdleKeepAwake)
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "systemIdleMode");
    // The setting is stored first and then applied, and an unaccepted name reaches neither step.
    player->displaySettings().systemIdleMode = idleMode;
    player->applyIdleMode();
}

bool NativeApplicationObject::autoExit(NativeApplicationObject* self, razuvez::MethodEnv* env)
{
    // Where the platform has no automatic exit the stored flag is ignored and true is answered. A
    // flag cleared through setAutoExitFlag therefore does not show to script there.
    return !playerOf(env)->supportsAutoExit() || self->m_autoExit;
}

void NativeApplicationObject::setAutoExit(NativeApplicationObject* self, bool autoExit, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    // A refused write is silent: in a worker or on a platform without the feature the flag keeps
    // its value and no error is raised.
    if (!player->isWorkerPlayer() && player->supportsAutoExit())
        self->m_autoExit = autoExit;
}

bool NativeApplicationObject::isCompiledAOT(NativeApplicationObject*, razuvez::MethodEnv*) { return true; }

void NativeApplicationObject::exit(NativeApplicationObject*, int32_t errorCode, razuvez::MethodEnv* env)
{
    RuntimeHost* host = coreOf(env)->appHost();
    // Both conditions fail quietly, so script gets no sign that the request was not passed on.
    if (host && !playerOf(env)->isWorkerPlayer())
        host->exitApplication(errorCode);
}

int32_t NativeApplicationObject::timeSinceLastUserInput(NativeApplicationObject*, razuvez::MethodEnv*) { return -1; }

razuvez::VmObject* NativeApplicationObject::menu(NativeApplicationObject* self, razuvez::MethodEnv* env)
{
    // Made on the first read and kept, so later reads give the same object and changes script
    // makes to the menu last.
    if (!self->m_menuBar) {
        // A new menu's own platform menu is the empty bar. Made before
        // anything that would need a destructor: a worker's refusal leaves
        // by a script error.
        razuvez::Atom argv[1] = {PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_display_NativeMenu)->toAtom()};
        self->store(&self->m_menuBar, razuvez::atomObject(razuvez::atomObject(argv[0])->construct(0, argv)));
    }
    return self->m_menuBar;
}

void NativeApplicationObject::setMenu(NativeApplicationObject*, razuvez::VmObject*, razuvez::MethodEnv*) {}

bool NativeApplicationObject::startAtLogin(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    // The error is raised on reading as well as on setting. False is returned only where the
    // platform has no such feature.
    if (playerOf(env)->supportsStartAtLogin())
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
    return false;
}

void NativeApplicationObject::setStartAtLogin(NativeApplicationObject*, bool, razuvez::MethodEnv* env)
{
    if (playerOf(env)->supportsStartAtLogin())
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
}

bool NativeApplicationObject::supportsDefaultApplication(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    // The class object is not used, which is why defaultApplicationExtension can pass null for it.
    return !player->isWorkerPlayer() && player->supportsDefaultApplication();
}

bool NativeApplicationObject::supportsStartAtLogin(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    return !player->isWorkerPlayer() && player->supportsStartAtLogin();
}

bool NativeApplicationObject::executeInBackground(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    // The flag is kept by the player and not by this object, so the setter below changes it for
    // whatever else reads that player.
    return playerOf(env)->executeInBackground();
}

void NativeApplicationObject::setExecuteInBackground(NativeApplicationObject*, bool on, razuvez::MethodEnv* env)
{
    playerOf(env)->setExecuteInBackground(on);
}

int32_t NativeApplicationObject::idleThreshold(NativeApplicationObject* self, razuvez::MethodEnv*)
{
    return self->m_idleThreshold;
}

void NativeApplicationObject::setIdleThreshold(NativeApplicationObject* self, int32_t seconds, razuvez::MethodEnv* env)
{
    // A worker's call is dropped before the range check, so an out-of-range value raises no error
    // there.
    if (playerOf(env)->isWorkerPlayer())
        return;
    // Both limits are allowed: 5 and 86400 are stored, 4 and 86401 throw. The throw leaves the
    // method, so the earlier threshold stays.
    if (seconds < kMinIdleThreshold || seconds > kMaxIdleThreshold)
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
    self->m_idleThreshold = seconds;
}

NativeWindowObject* NativeApplicationObject::activeWindow(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    NativeWindowObject* active = nullptr;
    if (hasWindows(env)) {
        forEachWindow(env, [&](NativeWindowObject* window) {
            // Cleared again for an inactive window, so after a walk without a hit the answer is
            // null and not the last window seen.
            active = window->isActive() ? window : nullptr;
            return !active;
        });
    }
    return active;
}

razuvez::ArrayObject* NativeApplicationObject::openedWindows(NativeApplicationObject*, razuvez::MethodEnv* env)
{
    // A new array on each call, so script may change it without touching the player's lists.
    razuvez::ArrayObject* windows = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    if (hasWindows(env)) {
        forEachWindow(env, [&](NativeWindowObject* window) {
            // A window needs a platform window and must not be closed; one that is listed but has
            // no platform window yet is left out.
            if (window->hasPlatformWindow() && !window->isClosed())
                windows->insertAt(0, window->toAtom());
            return true;
        });
    }
    return windows;
}

razuvez::VmObject* NativeApplicationObject::applicationDescriptor(NativeApplicationObject* self, razuvez::MethodEnv*)
{
    // Null until setApplicationDescriptor has been called; the file type lookups turn that null
    // into their own error.
    return self->m_descriptor;
}

razuvez::VmObject* NativeApplicationObject::icon(NativeApplicationObject*, razuvez::MethodEnv*) { return nullptr; }

// Follows the chain from active window to stage, display list, window and view. Any missing link
// gives false, as does a worker, where activeWindow answers null. Otherwise the result is the
// view's own answer to the key.
template <uint32_t SpecialKey>
bool NativeApplicationObject::editCommand(NativeApplicationObject* self, razuvez::MethodEnv* env)
{
    NativeWindowObject* window = activeWindow(self, env);
    auto* stage = window ? static_cast<StageObject*>(window->stage()) : nullptr;
    DisplayList* list = stage ? stage->displayList() : nullptr;
    View* view = list && list->window() ? list->window()->view() : nullptr;
    if (!view)
        return false;
    ZephylKey key(SpecialKey, true, false, false, false, false, false, false, true, 0);
    return view->handleKeyPress(key, true);
}

// The template's body is in this source file, so each key used elsewhere needs its instantiation
// here; a new edit command without one fails to link.
template bool NativeApplicationObject::editCommand<NativeApplicationObject::kCopyKey>(NativeApplicationObject*,
                                                                           razuvez::MethodEnv*);
template bool NativeApplicationObject::editCommand<NativeApplicationObject::kCutKey>(NativeApplicationObject*,
                                                                          razuvez::MethodEnv*);
template bool NativeApplicationObject::editCommand<NativeApplicationObject::kPasteKey>(NativeApplicationObject*,
                                                                            razuvez::MethodEnv*);
template bool NativeApplicationObject::editCommand<NativeApplicationObject::kDeleteKey>(NativeApplicationObject*,
                                                                             razuvez::MethodEnv*);
template bool NativeApplicationObject::editCommand<NativeApplicationObject::kSelectAllKey>(NativeApplicationObject*,
                                                                                razuvez::MethodEnv*);

bool NativeApplicationObject::updaterIsSupported(razuvez::ClassClosure*, razuvez::MethodEnv*) { return false; }

// Ignores its arguments and throws in every case, so nothing is read from the file or the version
// text.
void NativeApplicationObject::update(razuvez::VmObject*, razuvez::VmObject*, razuvez::String*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom errorClass =
        env->toplevel()->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass)->toAtom();
    frame.throwValue(frame.construct(errorClass, env->core()->internCString(kUpdateUnsupported)->toAtom()));
}

} // namespace coreplayer::api

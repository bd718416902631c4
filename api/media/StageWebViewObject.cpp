/*
 * Ties a script web view to a platform web view. Calls on an instance come in as static natives,
 * which reach the platform view through guarded() once init has made the sprite and the view; what
 * the view reports comes back through the client, which raises it as script events. The stage is
 * not stored here but read from the sprite each time. dispose only marks the object and queues a
 * task; teardown later takes the view off its stage and ends it, and the destructor ends it
 * instead when the collector comes first.
 */
#include "api/media/StageWebViewObject.h"

#include <cmath>
#include <csetjmp>
#include <utility>

#include "api/display/StageObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/events/EventRaising.h"
#include "api/events/InputEventRaising.h"
#include "api/geom/RectangleObject.h"
#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/StageWebViewImplObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/IntervalTimer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

// The player's constant strings of the events' types and directions.
constexpr int32_t kCompleteType = 17;
constexpr int32_t kErrorType = 24;
constexpr int32_t kFocusInType = 25;
constexpr int32_t kFocusOutType = 26;
constexpr int32_t kNoneString = 222;
constexpr int32_t kLocationChangeType = 387;
constexpr int32_t kLocationChangingType = 388;
constexpr int32_t kTopString = 389;
constexpr int32_t kBottomString = 390;

PlayerVmCore* playerCoreOf(razuvez::Toplevel* toplevel) { return PlayerToplevel::from(toplevel)->playerCore(); }

} // namespace

// The one-shot, zero-delay task that ends a disposed view on a later turn
// of the player's timers. The timer list owns it; its owner detaches it
// when it goes first.
class StageWebViewObject::TeardownTask final : public IntervalTimer {
public:
    TeardownTask(CorePlayer& player, StageWebViewObject* owner) : IntervalTimer(player, 0, false, nullptr), m_owner(owner)
    {
    }
    // The list deletes the task after its firing, when the player's timers
    // go, or at once when it is out of ids.
    ~TeardownTask() override
    {
        // A task deleted unfired clears the owner's pointer, so the owner's destructor won't
        // detach a task that is gone. After fire or detach m_owner is null and the owner is left
        // alone.
        if (m_owner)
            m_owner->m_disposeTask = nullptr;
    }
    void fire() override
    {
        // The owner is let go before teardown runs, so the destructor that follows the firing
        // doesn't write to it; teardown clears m_disposeTask itself.
        if (StageWebViewObject* owner = std::exchange(m_owner, nullptr))
            owner->teardown();
    }
    void detach()
    {
        // Called when the owner is being destroyed. Forgetting the owner keeps a late firing and
        // the task's destructor off the dead object; deleting the task stays with the list.
        m_owner = nullptr;
        setDone();
    }

private:
    StageWebViewObject* m_owner;
};

StageWebViewObject::StageWebViewObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// The sprite keeps this object while it is on a stage, so the collector
// finds the object only off stage: the view is ended without touching the
// sprite, which may go in the same sweep.
StageWebViewObject::~StageWebViewObject()
{
    // A queued task holds a plain pointer to this object, so it has to be cut loose before the
    // memory goes.
    if (m_disposeTask)
        std::exchange(m_disposeTask, nullptr)->detach();
    // Still set only if teardown has not run, so the view isn't ended twice. The view also holds
    // the address of m_client, a member of this object, and must not outlive it.
    if (PlatformWebView* view = std::exchange(m_platformView, nullptr))
        view->dispose();
    m_impl = nullptr;
}

razuvez::VmObject* StageWebViewObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::Toplevel* toplevel = classObject->toplevel();
    PlayerVmCore* core = playerCoreOf(toplevel);
    CorePlayer* player = core->player();
    if (player->isWorkerPlayer())
        toplevel->throwIllegalOperationError(kErrNotInContext);
    core->checkSandboxPermission(core->internCString("html"));
    auto* made = newNative<StageWebViewObject>(classObject);
    // The constructor isn't given the player, so it is stored here; init and dispose use m_player
    // without a check.
    made->m_player = player;
    return made;
}

bool StageWebViewObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // The sprite is the one reference this class marks beyond the base's own. The platform view,
    // the task and the player are plain pointers that the collector is not told of.
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_impl);
    return false;
}

razuvez::String* StageWebViewObject::intern(const char* text) const { return toplevel()->core()->internCString(text); }

razuvez::String* StageWebViewObject::newString(const std::string& text) const
{
    // The byte count goes along with the pointer, so the length doesn't rest on a terminating
    // zero.
    return toplevel()->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

PlatformWebView& StageWebViewObject::guarded(razuvez::MethodEnv* env)
{
    // m_disposed is tested besides the pointer because the platform view stays alive between
    // dispose and teardown; without it a script could go on driving a view that is about to end.
    // The throw leaves the function, so the dereference below has a live view.
    if (!m_platformView || m_disposed)
        env->toplevel()->throwArgumentError(kErrInvalidArgument);
    return *m_platformView;
}

// ---- Natives --------------------------------------------------------------------------

bool StageWebViewObject::isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv*)
{
    // The same test makes createInstance throw, so a script can ask here first. It doesn't tell
    // whether the player's factory will give a view.
    return !playerCoreOf(classObject->toplevel())->player()->isWorkerPlayer();
}

void StageWebViewObject::init(StageWebViewObject* self, bool, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::VmObject* implClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_media_StageWebViewImpl);
    // Slot 0 is the receiver's and isn't counted, so a count of 0 constructs the sprite without
    // arguments.
    razuvez::Atom argv[1] = {implClass->toAtom()};
    auto* impl = static_cast<StageWebViewImplObject*>(razuvez::atomObject(implClass->construct(0, argv)));
    // The collector may be part-way through its marking; a plain store could let it miss the new
    // sprite, so the pointer goes in through the write barrier.
    TVgc::GC::writeBarrier(self->gc(), self, &self->m_impl, impl);
    ComponentFactory* factory = self->m_player->componentFactory();
    // Without a factory the view stays null and guarded() throws on later calls. A view already
    // made is kept, not replaced.
    if (factory && !self->m_platformView)
        self->m_platformView = factory->createWebView(*self->m_player, &self->m_client);
}

void StageWebViewObject::loadURL(StageWebViewObject* self, razuvez::String* url, razuvez::MethodEnv* env)
{
    requireArgument(url, "url", env);
    PlatformWebView& view = self->guarded(env);
    // The temporary UTF-8 view lives until the end of this statement, so its characters are valid
    // for the length of the call.
    view.loadURL(razuvez::StringUtf8View(url).c_str());
}

void StageWebViewObject::loadString(StageWebViewObject* self, razuvez::String* text, razuvez::String* mimeType,
                                    razuvez::MethodEnv* env)
{
    requireArgument(text, "text", env);
    requireArgument(mimeType, "mimeType", env);
    PlatformWebView& view = self->guarded(env);
    // The content is copied with its length, so a zero character inside it doesn't cut it short;
    // the MIME type goes as a plain C string.
    const razuvez::StringUtf8View content(text);
    view.loadString(std::string(content.c_str(), size_t(content.length())), razuvez::StringUtf8View(mimeType).c_str());
}

razuvez::Atom StageWebViewObject::getViewPort(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    const SRECT& port = self->guarded(env).viewPort();
    // Four zero edges mean that no viewport is set and read back as null. A script rectangle of 0,
    // 0, 0, 0 therefore also reads back as null, while an empty one at 5, 5 comes back as a
    // rectangle of no size.
    if (port.xmin == 0 && port.xmax == 0 && port.ymin == 0 && port.ymax == 0)
        return razuvez::nullObjectAtom;
    razuvez::CompiledFrame frame(env);
    return RectangleObject::construct(frame, port.xmin, port.ymin, double(port.xmax - port.xmin),
                                      double(port.ymax - port.ymin));
}

void StageWebViewObject::setViewPort(StageWebViewObject* self, RectangleObject* rect, razuvez::MethodEnv* env)
{
    PlatformWebView& view = self->guarded(env);
    razuvez::Toplevel* toplevel = env->toplevel();
    // A null rect leaves the edges at zero, which is how a viewport is cleared.
    SRECT port{0, 0, 0, 0};
    if (rect) {
        const double x = rect->x(), y = rect->y(), width = rect->width(), height = rect->height();
        // This has to come before the range test: NaN makes each of those comparisons false and
        // would slip through to the integer conversion.
        for (const double value : {x, y, width, height}) {
            if (!std::isfinite(value))
                toplevel->throwArgumentError(kErrInvalidArgument);
        }
        // Tested on the values before rounding. A position may run from -8192 to 8191 and a size
        // must stay under 8192, so x 8191 passes while x 8191.5 and width 8192 throw; width 8191.7
        // passes and then rounds to 8192.
        if (height >= kViewPortLimit || width >= kViewPortLimit || y > kViewPortLimit - 1 || y < -kViewPortLimit
            || x > kViewPortLimit - 1 || x < -kViewPortLimit)
            toplevel->throwArgumentError(kErrOutOfBounds);
        // The platform's rounding: to the nearest, ties to even.
        const int32_t left = int32_t(std::nearbyint(x)), top = int32_t(std::nearbyint(y));
        const int32_t across = int32_t(std::nearbyint(width)), down = int32_t(std::nearbyint(height));
        // The sign is judged after rounding: width -0.4 rounds to 0 and is accepted, width -1
        // throws.
        if (across < 0 || down < 0 || left == SRECT::kEmpty)
            toplevel->throwArgumentError(kErrInvalidArgument);
        // The edges go in as xmin, xmax, ymin, ymax: x 10, y 20, width 300, height 200 gives {10,
        // 310, 20, 220}.
        port = SRECT{left, left + across, top, top + down};
    }
    // Compared after rounding, so moving x from 10.1 to 10.2 changes nothing and the platform view
    // isn't called.
    const SRECT& stored = view.viewPort();
    if (stored.xmin == port.xmin && stored.xmax == port.xmax && stored.ymin == port.ymin && stored.ymax == port.ymax)
        return;
    view.setViewPort(port);
}

bool StageWebViewObject::getMediaPlaybackRequiresUserAction(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).mediaPlaybackRequiresUserAction();
}

void StageWebViewObject::setMediaPlaybackRequiresUserAction(StageWebViewObject* self, bool value,
                                                            razuvez::MethodEnv* env)
{
    self->guarded(env).setMediaPlaybackRequiresUserAction(value);
}

StageObject* StageWebViewObject::currentStage(razuvez::MethodEnv* env) const
{
    // The sprite's script property is the one record of the stage, so a sprite taken off by other
    // means shows at once. The lookup runs in the VM and can raise a script error, which is why
    // teardown calls this inside its try frame.
    if (!m_impl)
        return nullptr;
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom stage = frame.getProperty(frame.publicName("stage"), m_impl->toAtom());
    return razuvez::isNullOrUndefined(stage) ? nullptr : static_cast<StageObject*>(razuvez::atomObject(stage));
}

razuvez::Atom StageWebViewObject::getStage(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    // Called for its check alone: a disposed view throws instead of telling its stage.
    self->guarded(env);
    StageObject* stage = self->currentStage(env);
    return stage ? stage->toAtom() : razuvez::nullObjectAtom;
}

void StageWebViewObject::leaveStage(StageObject* stage, bool clearOwner, razuvez::MethodEnv* env)
{
    // Callers must have made sure of both the platform view and the sprite, as neither is tested
    // here. The view goes first, so it is already off the display list should removeChild throw.
    if (DisplayList* list = stage->displayList())
        m_platformView->removeFromStage(*list);
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("removeChild"), stage->toAtom(), m_impl->toAtom());
    // Without an owner on the sprite, Client::displayList answers null. A move between two stages
    // keeps the owner, as the view is about to be shown again.
    if (clearOwner)
        m_impl->setOwner(nullptr);
}

void StageWebViewObject::setStage(StageWebViewObject* self, StageObject* stage, razuvez::MethodEnv* env)
{
    PlatformWebView& view = self->guarded(env);
    StageObject* current = self->currentStage(env);
    if (stage == current)
        return;
    // The old stage is left before the new one is joined, so the view isn't on two display lists.
    // The owner is cleared only when no new stage follows.
    if (current)
        self->leaveStage(current, !stage, env);
    if (!stage)
        return;
    // Coming from another stage the sprite still has its owner. Coming from none, it is set ahead
    // of addChild, so the sprite has it by the time it joins the stage.
    if (!current)
        self->m_impl->setOwner(self);
    razuvez::CompiledFrame frame(env);
    // addChild marks the stage's child list changed.
    frame.callProperty(frame.publicName("addChild"), stage->toAtom(), self->m_impl->toAtom());
    // The reverse of leaveStage: the sprite joins first, then the view.
    if (DisplayList* list = stage->displayList())
        view.addToStage(*list);
}

void StageWebViewObject::stop(StageWebViewObject* self, razuvez::MethodEnv* env) { self->guarded(env).stop(); }

void StageWebViewObject::reload(StageWebViewObject* self, razuvez::MethodEnv* env) { self->guarded(env).reload(); }

void StageWebViewObject::historyBack(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    self->guarded(env).historyBack();
}

void StageWebViewObject::historyForward(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    self->guarded(env).historyForward();
}

razuvez::String* StageWebViewObject::location(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    return self->newString(self->guarded(env).location());
}

razuvez::String* StageWebViewObject::title(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    return self->newString(self->guarded(env).title());
}

bool StageWebViewObject::isHistoryBackEnabled(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).isHistoryBackEnabled();
}

bool StageWebViewObject::isHistoryForwardEnabled(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).isHistoryForwardEnabled();
}

void StageWebViewObject::drawViewPortToBitmapData(StageWebViewObject* self, BitmapDataObject* bitmap,
                                                  razuvez::MethodEnv* env)
{
    requireArgument(bitmap, "bitmap", env);
    PlatformWebView& view = self->guarded(env);
    const BitmapDataCore& shown = bitmap->validCore(env);
    const SRECT& port = view.viewPort();
    // The sizes must be equal, not merely large enough: a viewport with edges 10 to 330 and 20 to
    // 260 needs a bitmap of 320 by 240.
    if (shown.getWidth() != port.xmax - port.xmin || shown.getHeight() != port.ymax - port.ymin)
        env->toplevel()->throwArgumentError(kErrInvalidArgument);
    // The writable core is asked for only once the size is accepted, so a refused call doesn't get
    // that far.
    view.drawViewPortToBitmapData(bitmap->writableCore(env));
}

void StageWebViewObject::dispose(StageWebViewObject* self, razuvez::MethodEnv* env)
{
    // A second dispose throws here, since the first has set m_disposed.
    self->guarded(env);
    self->m_disposed = true;
    if (self->m_disposeTask)
        return;
    // The pointer must be set before add. A list that is out of ids deletes the task at once, and
    // its destructor then clears m_disposeTask; stored after the call, the pointer would be left
    // to a deleted task.
    self->m_disposeTask = new TeardownTask(*self->m_player, self);
    // Without a turn of the timers, the collector ends the view.
    self->m_player->intervals().add(self->m_disposeTask);
}

void StageWebViewObject::assignFocus(StageWebViewObject* self, razuvez::String* direction, razuvez::MethodEnv* env)
{
    // The view is tested ahead of the argument, the reverse of loadURL, which decides the error
    // that a null direction on a disposed view raises.
    PlatformWebView& view = self->guarded(env);
    requireArgument(direction, "direction", env);
    // Off stage, or with a viewport of no area, the call does nothing. That is decided before the
    // text is looked at, so a bad direction passes unreported in this state.
    const SRECT& port = view.viewPort();
    if (!self->currentStage(env) || port.xmax <= port.xmin || port.ymax <= port.ymin)
        return;
    const razuvez::StringUtf8View name(direction);
    const std::string text = name.c_str();
    // The match is exact, case included: "Top" ends as 0, the mark for no match, and throws.
    const int32_t code = text == "bottom" ? CoreWebViewClient::kBottom
                         : text == "top"  ? CoreWebViewClient::kTop
                         : text == "none" ? CoreWebViewClient::kNone
                                          : 0;
    if (code == 0)
        env->toplevel()->throwArgumentError(kErrInvalidArgument);
    view.assignFocus(code);
}

void StageWebViewObject::teardown()
{
    // The firing task has already let go of this object and won't clear the pointer; left set, the
    // destructor would detach a deleted task.
    m_disposeTask = nullptr;
    if (!m_platformView)
        return;
    PlayerToplevel* own = PlayerToplevel::from(toplevel());
    PlayerVmCore* core = own->playerCore();
    // A timer's turn brings no method environment with it, so the code context is entered here and
    // the environment of dispose serves for the property lookups below.
    CodeContextScope scope(core, own->codeContext());
    razuvez::MethodEnv* env = ownMethodEnv(own, classes::zephyl_media_StageWebView, methods::zephyl_media_StageWebView_dispose);
    razuvez::TryFrame guard;
    guard.enter(core);
    // A script error raised while leaving the stage jumps back to this point. It is reported as
    // uncaught rather than let out into the timers, and the steps after the branch run either way,
    // so the view is ended even then.
    if (setjmp(guard.jmpbuf()) == 0) {
        if (StageObject* stage = currentStage(env))
            leaveStage(stage, true, env);
        guard.leave();
    } else {
        // Fetched while the frame is still in place; the report waits until the frame is left and
        // no longer catches.
        razuvez::ExceptionRecord* raised = core->currentException();
        guard.resumeInCatch();
        guard.leave();
        core->reportUncaughtError(raised, own);
    }
    // leaveStage may not have got to this: there was no stage, or an error cut it short.
    if (m_impl)
        m_impl->setOwner(nullptr);
    m_impl = nullptr;
    // Emptied before the call, so nothing that runs during it finds the view and ends it again.
    std::exchange(m_platformView, nullptr)->dispose();
}

// ---- What the view tells ---------------------------------------------------------------

razuvez::String* StageWebViewObject::directionName(int32_t direction) const
{
    // A code other than kTop and kBottom falls to kNoneString, so an unexpected one is no error.
    PlayerVmCore* core = playerCoreOf(toplevel());
    return core->constantString(direction == CoreWebViewClient::kTop      ? kTopString
                                : direction == CoreWebViewClient::kBottom ? kBottomString
                                                                          : kNoneString);
}

bool StageWebViewObject::Client::dispatchLocationChanging(const std::string& url)
{
    // Once disposed, the view gets false without an event. Otherwise the dispatch result goes back
    // to it; this is the one event here that answers the view, and the one raised with true as its
    // second flag.
    if (m_owner->m_disposed)
        return false;
    return EventRaising::dispatchLocationChangeEvent(
        m_owner, playerCoreOf(m_owner->toplevel())->constantString(kLocationChangingType), false, true,
        m_owner->newString(url));
}

void StageWebViewObject::Client::dispatchLocationChange()
{
    // The address isn't passed in but read from the view, hence the extra test of the pointer.
    if (m_owner->m_disposed || !m_owner->m_platformView)
        return;
    EventRaising::dispatchLocationChangeEvent(
        m_owner, playerCoreOf(m_owner->toplevel())->constantString(kLocationChangeType), false, false,
        m_owner->newString(m_owner->m_platformView->location()));
}

void StageWebViewObject::Client::dispatchError(const std::string& text, int32_t errorId)
{
    if (m_owner->m_disposed)
        return;
    // An id of 0 means that the view gave none and is replaced by kErrLoad, 3228; another id goes
    // on unchanged.
    EventRaising::dispatchErrorEvent(m_owner, playerCoreOf(m_owner->toplevel())->constantString(kErrorType), false,
                                     false, m_owner->newString(text), errorId ? errorId : kErrLoad);
}

void StageWebViewObject::Client::dispatchComplete()
{
    if (m_owner->m_disposed)
        return;
    EventRaising::dispatchSimpleEvent(m_owner, playerCoreOf(m_owner->toplevel())->constantString(kCompleteType),
                                      false, false);
}

void StageWebViewObject::Client::dispatchFocusIn(int32_t direction)
{
    if (m_owner->m_disposed)
        return;
    InputEventRaising::dispatchFocusEventHidingRelated(
        m_owner, playerCoreOf(m_owner->toplevel())->constantString(kFocusInType), false, false,
        m_owner->directionName(direction));
}

void StageWebViewObject::Client::dispatchFocusOut(int32_t direction)
{
    if (m_owner->m_disposed)
        return;
    InputEventRaising::dispatchFocusEventHidingRelated(
        m_owner, playerCoreOf(m_owner->toplevel())->constantString(kFocusOutType), false, false,
        m_owner->directionName(direction));
}

DisplayList* StageWebViewObject::Client::displayList()
{
    // The list is found through the sprite, and only while the sprite has an owner: null before
    // the first stage is set and after it is set to null. m_disposed isn't tested, so the view can
    // still ask between dispose and teardown.
    StageWebViewImplObject* impl = m_owner->m_impl;
    return impl && impl->owner() ? impl->broadcastDisplayList() : nullptr;
}

} // namespace coreplayer::api

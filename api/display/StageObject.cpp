/*
 * Answers script's Stage members from the display list's stage settings, from the player and from
 * the platform stage kept in m_platformStage. Many natives start with requireOwnerPermissions,
 * which sets the calling code's security context against that of the root movie and raises before
 * anything is changed. Focus and the child operations check against the creator of the object
 * concerned instead. The display list is looked up afresh through displayList on each call, and
 * without one a getter gives a default and a setter leaves the settings alone. Changes of scale
 * mode and alignment end in applyViewResize, which brings the view in line.
 */
#include "api/display/StageObject.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/display/NativeWindowObject.h"
#include "api/events/EventRaising.h"
#include "api/geom/RectangleObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerHostServices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/view/View.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNullParameter = 2007;
constexpr int32_t kErrNotAcceptedValue = 2008;
constexpr int32_t kErrSandboxViolation = 2047;
constexpr int32_t kErrStageOwner = 2070;
constexpr int32_t kErrClosedWindow = 3200;
constexpr int32_t kErrMouseLock = 3708;
// One constant both recognises the listener's type and names the event sent, so the two cannot
// drift apart.
constexpr const char* kStageVideoAvailability = "stageVideoAvailability";
// The full-screen source rectangle: set by content up to SWF 16, at most
// 2880 pixels a side.
constexpr int32_t kLastVersionSettingSourceRect = 16;
constexpr int32_t kMaxSourceSide = 2880;
// Newer content reads a stage size the platform fixed.
constexpr int32_t kFirstExplicitSizeVersion = 10;

// The position of a name is the number stored in the scale mode bits of stageFlags: "noBorder" is
// 1 and "noScale" 3. setScaleMode stores the index and getScaleMode looks it up, so reordering the
// names changes what stored flags mean.
constexpr const char* kScaleModes[] = {"showAll", "noBorder", "exactFit", "noScale"};

PlayerVmCore* playerCoreOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore(); }
CorePlayer* playerOf(razuvez::MethodEnv* env) { return playerCoreOf(env)->player(); }

SecurityContext* callingSecurityContext(razuvez::MethodEnv* env)
{
    // Null when no movie code is running, a case that mayAccess lets through.
    razuvez::CodeContext* code = playerCoreOf(env)->findCodeContext();
    return code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
}

bool mayAccess(const SecurityContext* caller, const SecurityContext* target)
{
    // The order matters: the null tests must come before the call on caller. A missing context on
    // either side passes, as does one context meeting itself, and only two different contexts are
    // put to canAccess.
    return !caller || !target || caller == target || caller->canAccess(target, false);
}

razuvez::String* urlString(razuvez::MethodEnv* env, const SecurityContext* context)
{
    // A missing context or address becomes an empty string, so the error messages always get a
    // string object to fill in.
    const char* text = context ? context->url().url().text() : nullptr;
    return env->core()->newStringFromUtf8CString(text ? text : "");
}

razuvez::String* stringOrNull(razuvez::MethodEnv* env, const char* text)
{
    // Unlike urlString, null stays null here and reaches script as such.
    return text ? env->core()->internCString(text) : nullptr;
}

void requireName(razuvez::String* value, const char* parameter, razuvez::MethodEnv* env)
{
    // Callers go on to read the string, so this must run before its first use.
    if (!value)
        env->toplevel()->throwTypeErrorName(kErrNullParameter, parameter);
}

DisplayObjectObject* scriptObjectOf(const SObject* node)
{
    // Null both for a null node and for a node that has no script object yet.
    return node ? static_cast<DisplayObjectObject*>(static_cast<razuvez::VmObject*>(node->getScriptObject())) : nullptr;
}

// Each code unit above 0x60 is taken down by 0x20, so letters of either case match.
uint32_t alignmentBits(razuvez::String* align)
{
    // For "tl", 0x74 comes down to 'T' and 0x6c to 'L', which gives the top and left bits. Order
    // and repeats make no difference, other characters are passed over, and an empty string gives
    // 0, which means no alignment bit.
    uint32_t bits = 0;
    const int32_t length = align->length();
    for (int32_t i = 0; i < length; ++i) {
        uint32_t unit = align->charCodeAtIndex(i);
        if (unit > 0x60)
            unit -= 0x20;
        if (unit == 'L')
            bits |= StageSettings::kAlignLeft;
        else if (unit == 'R')
            bits |= StageSettings::kAlignRight;
        else if (unit == 'T')
            bits |= StageSettings::kAlignTop;
        else if (unit == 'B')
            bits |= StageSettings::kAlignBottom;
    }
    return bits;
}

// The alignment bits share one word with the scale mode, so setAlign uses this mask to compare and
// replace its own bits only.
constexpr uint32_t kAlignMask =
    StageSettings::kAlignLeft | StageSettings::kAlignRight | StageSettings::kAlignTop | StageSettings::kAlignBottom;

} // namespace

razuvez::VmObject* StageObject::createInstance(razuvez::ClassClosure* classObject)
{
    // Goes on only while the core has an object under construction; otherwise the class refuses
    // before anything is allocated.
    if (!PlayerToplevel::from(classObject->toplevel())->playerCore()->constructingObject())
        razuvez::ClassClosure::refuseInstanceFactory(classObject);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes are what the class's traits need beyond the native part of the object.
    auto* stage = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        StageObject(table, classObject->prototype());
    const ComponentFactory* factory = PlayerToplevel::from(classObject->toplevel())->playerCore()->player()->componentFactory();
    // Settled once, before the stage is handed out. setDisplayState and setFullScreenSourceRect
    // later choose their rules by it.
    if (factory && factory->makesWindowStages())
        stage->m_platformStage.answerAsWindow();
    return stage;
}

StageObject::~StageObject()
{
    // These slots are reference-counted, so each is cleared to give up its count on the object it
    // holds.
    TVgc::GC::clearRCSlot(&m_nativeWindow);
    TVgc::GC::clearRCSlot(&m_stageVideoVector);
    TVgc::GC::clearRCSlot(&m_dudud3AVector);
    // Not a counted slot: the stage has to destroy this one itself.
    if (m_viewStageVideos)
        m_viewStageVideos->destroy();
}

bool StageObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectContainerObject::gcTrace(gc, cursor);
    gc->markReference(m_softKeyboardRect);
    gc->markReference(m_nativeWindow);
    gc->markReference(m_stageVideoVector);
    gc->markReference(m_dudud3AVector);
    // This object is not marked as a reference but asked to trace what it holds, and it may not
    // exist.
    if (m_viewStageVideos)
        m_viewStageVideos->gcTrace(gc);
    return false;
}

void StageObject::listenerAdded(razuvez::String* type)
{
    DisplayObjectContainerObject::listenerAdded(type);
    // The base class has already heard of the listener, whatever its type; only this one event
    // needs more work.
    if (!type || !type->equalsLatin1(kStageVideoAvailability))
        return;
    // The planes exist before the answer goes out.
    if (View* shown = view())
        shown->syncStageVideos();
    // Raised by each such listener, so one added after an answer gets an answer too, while several
    // added before it share one event.
    m_stageVideoAvailabilityPending = true;
}

void StageObject::dispatchStageVideoAvailability(const char* availability, const char* reason, const char* driver)
{
    // With no listener waiting the answer is dropped, not kept for later.
    if (!m_stageVideoAvailabilityPending)
        return;
    // Cleared before the event goes out: a listener may add another one while it runs, and
    // clearing afterwards would wipe out that new request.
    m_stageVideoAvailabilityPending = false;
    razuvez::VmCore* vm = core();
    EventRaising::dispatchStageVideoAvailabilityEvent(this, vm->internCString(kStageVideoAvailability), false, false,
                                                      vm->internCString(availability), vm->internCString(reason),
                                                      vm->internCString(driver));
}

void StageObject::setNativeWindow(razuvez::VmObject* window)
{
    // The counting barrier releases the window held before and pairs with clearRCSlot in the
    // destructor.
    TVgc::GC::writeBarrierRC(gc(), this, &m_nativeWindow, window);
}

DisplayList* StageObject::displayList() const
{
    SObject* node = displayNode();
    // Null without a node, so callers test the result before they use it.
    return node ? node->getTargetDisplayList() : nullptr;
}

SecurityContext* StageObject::ownerContext() const
{
    // The owner is the security context of the root movie. If the list, the movie or its context
    // is missing, the context that created the stage object stands in.
    const DisplayList* list = displayList();
    const ScriptPlayer* movie = list ? list->rootMovie() : nullptr;
    SecurityContext* owner = movie ? movie->securityContext() : nullptr;
    return owner ? owner : creatorContext();
}

void StageObject::requireOwnerPermissions(razuvez::MethodEnv* env)
{
    // Raises when access is refused and otherwise returns with no effect, so natives call it as
    // their first step. Code running outside any movie passes, because its context is null.
    SecurityContext* caller = callingSecurityContext(env);
    SecurityContext* owner = ownerContext();
    if (mayAccess(caller, owner))
        return;
    // The two strings fill the message in this order, caller first and owner second. Both contexts
    // are non-null here, since mayAccess lets a null one pass.
    playerCoreOf(env)->throwFormattedError(env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass),
                                           kErrStageOwner, {urlString(env, caller), urlString(env, owner)});
}

void StageObject::requireChildAccess(DisplayObjectObject* child, const char* operation, razuvez::MethodEnv* env)
{
    SecurityContext* caller = callingSecurityContext(env);
    // The child's creator is what counts, not the owner of the stage: a caller may be allowed one
    // child and refused the next.
    if (mayAccess(caller, child->creatorContext()))
        return;
    razuvez::VmCore* core = env->core();
    // The message takes the operation's name first, such as "Stage.removeChildAt", then the caller
    // and the child's creator.
    playerCoreOf(env)->throwFormattedError(
        env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass), kErrSandboxViolation,
        {core->newStringFromUtf8CString(operation), urlString(env, caller), urlString(env, child->creatorContext())});
}

// ---- Presentation ---------------------------------------------------------------------

double StageObject::getFrameRate(StageObject*, razuvez::MethodEnv* env) { return playerOf(env)->frameTimer().frameRate; }

void StageObject::setFrameRate(StageObject* self, double rate, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    playerOf(env)->setFrameRate(rate);
}

razuvez::String* StageObject::getQuality(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    return stringOrNull(env, playerOf(env)->renderQuality().name());
}

void StageObject::setQuality(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    requireName(name, "quality", env);
    // The temporary view lasts until the end of this statement, so its text is good for this call
    // only and must not be kept.
    playerOf(env)->setQualityByName(razuvez::StringUtf8View(name).c_str());
}

razuvez::String* StageObject::getScaleMode(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    const DisplayList* list = self->displayList();
    // Without a display list the mode is 0 and script reads "showAll".
    const uint32_t mode = list ? list->stageSettings().stageFlags & StageSettings::kScaleModeMask : 0;
    // A stored mode beyond the table gives null and no read past its end.
    return mode < std::size(kScaleModes) ? env->core()->internCString(kScaleModes[mode]) : nullptr;
}

void StageObject::setScaleMode(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    requireName(name, "scaleMode", env);
    // Kept in a named local because the loop below reads its text again on each turn.
    const razuvez::StringUtf8View text(name);
    uint32_t mode = 0;
    // The comparison is exact, so "noborder" finds nothing and is refused. "exactFit" stops the
    // loop at 2, the number that is stored.
    while (mode < std::size(kScaleModes) && std::strcmp(kScaleModes[mode], text.c_str()) != 0)
        ++mode;
    // A name not in the table leaves mode at the table's size, 4. It is refused before the list is
    // looked up, so the error comes even when there is no list.
    if (mode == std::size(kScaleModes))
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "scaleMode");
    DisplayList* list = self->displayList();
    if (!list)
        return;
    uint32_t& flags = list->stageSettings().stageFlags;
    // Setting the current mode again must not cost a recomputed view.
    if ((flags & StageSettings::kScaleModeMask) == mode)
        return;
    // Only the mode bits are replaced; the alignment bits in the same word stay.
    flags = (flags & ~StageSettings::kScaleModeMask) | mode;
    list->applyViewResize(DisplayList::kResizeAndInvalidate);
}

razuvez::String* StageObject::getAlign(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    const DisplayList* list = self->displayList();
    const uint32_t flags = list ? list->stageSettings().stageFlags : 0;
    // Room for four letters and the terminator, which the zero fill provides.
    char letters[5] = {};
    int32_t count = 0;
    // The letters always come out in the order T, B, L, R, whatever order script used: after "RT"
    // it reads "TR". With no bits set, or no list, the string is empty.
    if (flags & StageSettings::kAlignTop)
        letters[count++] = 'T';
    if (flags & StageSettings::kAlignBottom)
        letters[count++] = 'B';
    if (flags & StageSettings::kAlignLeft)
        letters[count++] = 'L';
    if (flags & StageSettings::kAlignRight)
        letters[count++] = 'R';
    return env->core()->newStringFromUtf8CString(letters);
}

void StageObject::setAlign(StageObject* self, razuvez::String* align, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    requireName(align, "align", env);
    DisplayList* list = self->displayList();
    if (!list)
        return;
    const uint32_t bits = alignmentBits(align);
    uint32_t& flags = list->stageSettings().stageFlags;
    // "TL" and "lt" give the same bits, so the second of them stops here. An empty string clears
    // all four bits and resizes the view if one was set.
    if ((flags & kAlignMask) == bits)
        return;
    flags = (flags & ~kAlignMask) | bits;
    list->applyViewResize(DisplayList::kResizeAndInvalidate);
}

int32_t StageObject::getStageWidth(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    const DisplayList* list = self->displayList();
    if (!list)
        return 0;
    const StageSettings& settings = list->stageSettings();
    // Both conditions must hold. Content of version 9 reads stageWidth even when the platform
    // fixed a size, and so does newer content while the explicit width is 0.
    if (playerOf(env)->currentSwfVersion() >= kFirstExplicitSizeVersion && settings.explicitStageWidth > 0)
        return settings.explicitStageWidth;
    return settings.stageWidth;
}

int32_t StageObject::getStageHeight(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    const DisplayList* list = self->displayList();
    if (!list)
        return 0;
    const StageSettings& settings = list->stageSettings();
    // Decided apart from the width: if only the explicit width is set, the height still comes from
    // stageHeight.
    if (playerOf(env)->currentSwfVersion() >= kFirstExplicitSizeVersion && settings.explicitStageHeight > 0)
        return settings.explicitStageHeight;
    return settings.stageHeight;
}

// The phone's window keeps its size: the request comes down to the view
// being recomputed.
void StageObject::setStageWidth(StageObject* self, int32_t width, razuvez::MethodEnv* env)
{
    DisplayList* list = self->displayList();
    // These cases end quietly before the owner check, so they raise no error for any caller. The
    // width is only tested for being positive and is not stored.
    if (width <= 0 || !list || (list->view() && list->view()->isFullScreen()))
        return;
    self->requireOwnerPermissions(env);
    list->applyViewResize(DisplayList::kResizeAndInvalidate);
}

void StageObject::setStageHeight(StageObject* self, int32_t height, razuvez::MethodEnv* env)
{
    // Both sizes come down to the same recomputation, so the height can go in as the width.
    setStageWidth(self, height, env);
}

uint32_t StageObject::getColor(StageObject* self, razuvez::MethodEnv*)
{
    const DisplayList* list = self->displayList();
    // No owner check is made here, unlike in setColor.
    return list ? static_cast<uint32_t>(list->backgroundColor()) : 0;
}

void StageObject::setColor(StageObject* self, uint32_t color, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    // The top byte is forced to 0xff, so the background is opaque whatever script passes: 0x336699
    // becomes 0xff336699.
    if (DisplayList* list = self->displayList())
        list->setBackgroundColor(static_cast<int32_t>(color | 0xff000000u), DisplayList::kAnyPriority);
}

bool StageObject::getStageFocusRect(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    const DisplayList* list = self->displayList();
    return list && list->showsFocusRect();
}

void StageObject::setStageFocusRect(StageObject* self, bool on, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    if (DisplayList* list = self->displayList())
        list->setShowsFocusRect(on);
}

bool StageObject::getShowDefaultContextMenu(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    const DisplayList* list = self->displayList();
    return list && list->stageSettings().showDefaultContextMenu;
}

void StageObject::setShowDefaultContextMenu(StageObject* self, bool on, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    DisplayList* list = self->displayList();
    // With no change the command below is not sent again.
    if (!list || list->stageSettings().showDefaultContextMenu == on)
        return;
    list->stageSettings().showDefaultContextMenu = on;
    playerOf(env)->handleVXCommand("VXCommand:showmenu", on ? "true" : "false");
}

// ---- Display state and orientation -------------------------------------------------------

razuvez::String* StageObject::getDisplayState(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    return env->core()->internCString(self->m_platformStage.displayStateName(self->view()));
}

void StageObject::setDisplayState(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    requireName(name, "displayState", env);
    // A window's stage changes its state only through its open window.
    if (self->m_platformStage.answersAsWindow()) {
        // The window is the one stored by setNativeWindow and is taken to be a NativeWindowObject
        // without a check. A stage that has none yet is refused like one whose window has closed.
        auto* window = static_cast<NativeWindowObject*>(self->m_nativeWindow);
        if (!window || window->isClosed())
            env->toplevel()->throwIllegalOperationError(kErrClosedWindow);
    }
    self->m_platformStage.setDisplayState(name, env->toplevel(), self->view());
}

razuvez::VmObject* StageObject::getFullScreenSourceRect(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    const SRECT& source = playerOf(env)->displaySettings().fullScreenSourceRect;
    // An empty rectangle stands for "none set", and script sees it as null.
    if (source.isEmpty())
        return nullptr;
    razuvez::CompiledFrame frame(env);
    // The record keeps corners while script wants a size: xmin 10 and xmax 110 give x 10 and width
    // 100.
    return razuvez::atomObject(RectangleObject::construct(frame, source.xmin, source.ymin, source.xmax - source.xmin,
                                                          source.ymax - source.ymin));
}

void StageObject::setFullScreenSourceRect(StageObject* self, RectangleObject* rect, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    CorePlayer* player = playerOf(env);
    // Newer content gets no error; the rectangle simply stays as it was. A stage that answers as a
    // window is exempt from the version limit.
    if (!self->m_platformStage.answersAsWindow() && player->currentSwfVersion() > kLastVersionSettingSourceRect)
        return;
    SRECT& source = player->displaySettings().fullScreenSourceRect;
    const SRECT corners = rect ? rect->toIntegerRect() : SRECT{};
    // Null clears the rectangle, and so do corners that lie the wrong way round, as a negative
    // width gives.
    if (!rect || corners.xmax < corners.xmin || corners.ymax < corners.ymin) {
        source.setEmpty();
        return;
    }
    source = corners;
    // Only the far corner moves: xmin 100 with xmax 4000 is cut to 2980, and the origin stays
    // where script put it.
    source.xmax = std::min(source.xmax, source.xmin + kMaxSourceSide);
    source.ymax = std::min(source.ymax, source.ymin + kMaxSourceSide);
}

uint32_t StageObject::getFullScreenWidth(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    return self->m_platformStage.fullScreenWidth();
}

uint32_t StageObject::getFullScreenHeight(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    return self->m_platformStage.fullScreenHeight();
}

bool StageObject::getAllowsFullScreen(StageObject* self, razuvez::MethodEnv* env)
{
    // Asked with the calling toplevel and without an owner check, unlike the full-screen size
    // getters above.
    return self->m_platformStage.allowsFullScreen(PlayerToplevel::from(env->toplevel()));
}

// The stage is drawn in software or through the shell's own context, never
// by content's GPU mode.
bool StageObject::getWmodeGPU(StageObject*, razuvez::MethodEnv*) { return false; }

razuvez::String* StageObject::getOrientation(StageObject* self, razuvez::MethodEnv* env)
{
    return env->core()->internCString(self->m_platformStage.orientationName());
}

razuvez::String* StageObject::getDeviceOrientation(StageObject* self, razuvez::MethodEnv* env)
{
    return env->core()->internCString(self->m_platformStage.deviceOrientationName());
}

void StageObject::setOrientationValue(StageObject* self, razuvez::String* name, razuvez::MethodEnv*)
{
    self->m_platformStage.setOrientation(name, self->displayList());
}

void StageObject::setAspectRatioValue(StageObject* self, razuvez::String* name, razuvez::MethodEnv*)
{
    self->m_platformStage.setAspectRatio(name);
}

bool StageObject::getAutoOrients(StageObject* self, razuvez::MethodEnv*) { return self->m_platformStage.autoOrients(); }

void StageObject::setAutoOrients(StageObject* self, bool on, razuvez::MethodEnv*)
{
    self->m_platformStage.setAutoOrients(on);
}

bool StageObject::supportsOrientationChange(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    // The host answers this, not any stage, so the receiver goes unused.
    return toplevel->hostServices()->supportsOrientationChange(toplevel);
}

// ---- Scale, keyboard and pointer ---------------------------------------------------------

razuvez::VmObject* StageObject::getSoftKeyboardRect(StageObject* self, razuvez::MethodEnv* env)
{
    // Made on first use and then kept, so script gets the same object on each read until
    // setSoftKeyboardRect replaces it. If that sets null, the next read makes a new one.
    if (!self->m_softKeyboardRect) {
        razuvez::VmObject* rectangleClass = PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_geom_Rectangle);
        // The class itself fills the receiver slot; the count of 0 means no arguments follow.
        razuvez::Atom argv[1] = {rectangleClass->toAtom()};
        razuvez::VmObject* made = razuvez::atomObject(rectangleClass->construct(0, argv));
        TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_softKeyboardRect, made);
    }
    return self->m_softKeyboardRect;
}

void StageObject::setSoftKeyboardRect(razuvez::VmObject* rect)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_softKeyboardRect, rect);
}

double StageObject::getContentsScaleFactor(StageObject* self, razuvez::MethodEnv*)
{
    const DisplayList* list = self->displayList();
    // Slot 0 of the record is the contents scale and slot 1 the browser zoom. Without a list both
    // getters answer 1, which leaves sizes unchanged.
    return list ? list->stageSettings().contentScaleRecord[0] : 1;
}

double StageObject::getBrowserZoomFactor(StageObject* self, razuvez::MethodEnv*)
{
    const DisplayList* list = self->displayList();
    return list ? list->stageSettings().contentScaleRecord[1] : 1;
}

bool StageObject::getMouseLock(StageObject* self, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    DisplayList* list = self->displayList();
    // The view may be missing even when there is a list, so both are tested before it is asked.
    return list && list->view() && list->view()->mouseLocked();
}

void StageObject::setMouseLock(StageObject* self, bool, razuvez::MethodEnv* env)
{
    self->requireOwnerPermissions(env);
    // The lock is not set here: once the owner check has passed the call raises, for false as well
    // as for true.
    env->toplevel()->throwError(kErrMouseLock);
}

razuvez::String* StageObject::getDisplayContextInfo(StageObject*, razuvez::MethodEnv*) { return nullptr; }

// ---- Focus ----------------------------------------------------------------------------

razuvez::VmObject* StageObject::getFocus(StageObject* self, razuvez::MethodEnv* env)
{
    const DisplayList* list = self->displayList();
    DisplayObjectObject* focused = scriptObjectOf(list ? list->focusNode() : nullptr);
    // Null covers several cases: nothing focused, an internal view focused, or an object whose
    // creator the caller may not access. isFocusInaccessible lets script tell the last one apart.
    if (!focused || focused->isInternalView() || !mayAccess(callingSecurityContext(env), focused->creatorContext()))
        return nullptr;
    return focused;
}

void StageObject::setFocus(StageObject* self, razuvez::VmObject* object, razuvez::MethodEnv* env)
{
    assignFocusTo(self, object, nullptr, env);
}

// The direction matters only to platforms that move focus between native views.
void StageObject::assignFocusTo(StageObject* self, razuvez::VmObject* object, razuvez::String*, razuvez::MethodEnv* env)
{
    DisplayList* list = self->displayList();
    if (!list)
        return;
    // A null object, or one without a node, passes a null node on to applyFocus. The object is
    // taken to be a display object without a check.
    SObject* node = object ? static_cast<DisplayObjectObject*>(object)->displayNode() : nullptr;
    list->applyFocus(node, true);
    // Told only after the focus has been applied, and not at all when there is no list.
    playerOf(env)->noteScriptFocusChange();
}

bool StageObject::isFocusInaccessible(StageObject* self, razuvez::MethodEnv* env)
{
    const DisplayList* list = self->displayList();
    DisplayObjectObject* focused = scriptObjectOf(list ? list->focusNode() : nullptr);
    // With nothing focused the answer is false, so null from getFocus together with false here
    // does not point to a refused object.
    return focused && !mayAccess(callingSecurityContext(env), focused->creatorContext());
}

void StageObject::invalidate(StageObject*, razuvez::MethodEnv* env)
{
    // The request goes to the player's broadcasts under the calling code's context, which is null
    // outside movie code; the stage object plays no part.
    const AccessContext* caller = callingSecurityContext(env);
    playerOf(env)->broadcasts().invalidate(caller);
}

// ---- Children -------------------------------------------------------------------------

razuvez::VmObject* StageObject::removeChildAt(StageObject* self, int32_t index, razuvez::MethodEnv* env)
{
    DisplayObjectObject* child = childAtIndex(self, index, env);
    if (!child)
        return nullptr;
    // The check must come before the removal below, which takes the child away without asking
    // again here.
    self->requireChildAccess(child, "Stage.removeChildAt", env);
    return DisplayObjectContainerObject::removeChildAt(self, index, env);
}

void StageObject::swapChildrenAt(StageObject* self, int32_t index1, int32_t index2, razuvez::MethodEnv* env)
{
    // Both children are checked before either moves, so a refusal on the second leaves the order
    // untouched. Equal indices just check the same child twice.
    for (const int32_t index : {index1, index2}) {
        DisplayObjectObject* child = childAtIndex(self, index, env);
        if (!child)
            return;
        self->requireChildAccess(child, "Stage.swapChildrenAt", env);
    }
    DisplayObjectContainerObject::swapChildrenAt(self, index1, index2, env);
}

} // namespace coreplayer::api

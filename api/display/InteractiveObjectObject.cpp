/*
 * Backs the script-visible switches of an interactive display object and carries the stage's input
 * method to the script object that edits text. Switches live in flags on this object or on its
 * display node, and those kept on the node do nothing without one. For the bridge, the path runs
 * from the node to its target display list, then to the input-method state and the client attached
 * there. A client is obtained by raising "imeStartComposition" and reading what a listener left in
 * the event; it stays attached until a confirmation succeeds or it has no text to give. Calls into
 * the client go through a guard that turns a raised error into a false result. Three file-wide
 * flags, shared by all objects, stop these exchanges from nesting.
 */
#include "api/display/InteractiveObjectObject.h"

#include <algorithm>
#include <array>

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/events/InputEventRaising.h"
#include "api/geom/RectangleObject.h"
#include "host/ime/ImeState.h"
#include "host/ime/SoftKeyboardController.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

constexpr int32_t kErrNotNonNegative = 2027;
constexpr int32_t kErrNotAcceptedValue = 2008;
constexpr int32_t kErrNotAFunction = 1006;

// The soft keyboard's key sets by their codes.
constexpr std::array<const char*, 6> kKeyboardTypes = {"default", "punctuation", "url", "number", "contact", "email"};

// The client's calls do not nest: a text listener that confirms another
// composition, or a start listener that starts one, is not heard again.
bool dispatchingTextInput = false;
bool confirmingComposition = false;
bool startingComposition = false;

// Holds one of the flags above at true for the length of a scope and clears it on each way out,
// early returns included. The destructor writes false instead of the earlier value, so a caller
// must test the flag and leave before constructing one; otherwise the inner scope would clear the
// flag while the outer one is still running.
class Reentry {
public:
    explicit Reentry(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Reentry() { m_flag = false; }
    Reentry(const Reentry&) = delete;
    Reentry& operator=(const Reentry&) = delete;

private:
    bool& m_flag;
};

PlayerVmCore* coreOf(const InteractiveObjectObject* self) { return static_cast<PlayerVmCore*>(self->core()); }

// Maps this class's enum to the node's own, so the numbers of the two need not agree. kTabEnabled
// leaves the switch and shares the final return, which also gives the function a result for a
// number outside the enum.
SObject::ScriptBool nodeBoolOf(InteractiveObjectObject::ButtonVariable which)
{
    switch (which) {
    case InteractiveObjectObject::kUseHandCursor: return SObject::ScriptBool::kUseHandCursor;
    case InteractiveObjectObject::kEnabled: return SObject::ScriptBool::kEnabled;
    case InteractiveObjectObject::kTrackAsMenu: return SObject::ScriptBool::kTrackAsMenu;
    case InteractiveObjectObject::kTabEnabled: break;
    }
    return SObject::ScriptBool::kTabEnabled;
}

host::SoftKeyboardController* keyboardOf(host::ImeState* state)
{
    return state ? state->keyboardController() : nullptr;
}

// Reads a script value as a signed index. The conversion wraps modulo 2^32 and the cast brings the
// upper half back as negatives: a client's -1 becomes 4294967295 and then -1 again, which the
// range checks of the callers depend on.
int32_t integerOf(razuvez::VmCore* core, Atom value) { return static_cast<int32_t>(core->convertToUint32(value)); }

} // namespace

InteractiveObjectObject::InteractiveObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : DisplayObjectObject(dispatchTable, delegate)
{
}

razuvez::VmObject* InteractiveObjectObject::createInstance(razuvez::ClassClosure* classObject)
{
    // Comes before the allocation, so a refused class leaves no half-made object behind.
    refuseAbstractClass(classObject);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The second argument is the room needed beyond the native C++ part, as the traits' total size
    // covers both. With a total of 120 bytes and a native part of 96, 24 extra bytes are
    // requested.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        InteractiveObjectObject(table, classObject->prototype());
}

// Reports the references this level owns, after those of the base class. A collected object or
// atom added as a field has to be marked here as well, or the collector may free it while this
// object still points to it.
bool InteractiveObjectObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectObject::gcTrace(gc, cursor);
    gc->markAtom(m_accessibilityImplementation);
    gc->markAtom(m_contextMenu);
    gc->markReference(m_softKeyboardArea);
    return false;
}

// Stores the value on the node, so a call made without a node is dropped and not remembered for
// later.
void InteractiveObjectObject::setButtonVariable(ButtonVariable which, bool value)
{
    if (SObject* node = displayNode())
        node->setScriptBoolProperty(nodeBoolOf(which), value);
}

bool InteractiveObjectObject::trackAsMenuVariable() const
{
    constexpr uint8_t kTrackAsMenuFlag = 0x1;
    const SObject* node = displayNode();
    if (!node)
        return false;
    const SCharacter* character = node->character();
    // Only a default: it is handed to the property lookup below. The kind is tested before the
    // button data is read, because that data has meaning only for a button character.
    const bool menuButton = character && character->kind == SCharacter::kButton
                            && (character->button.buttonFlags & kTrackAsMenuFlag);
    return node->getScriptBoolProperty(SObject::ScriptBool::kTrackAsMenu, menuButton);
}

bool InteractiveObjectObject::softKeyboardAreaOfInterest(SRECT& out) const
{
    if (!m_softKeyboardArea)
        return false;
    // The cast is unchecked, so whatever is stored as the area has to be a RectangleObject.
    out = static_cast<RectangleObject*>(m_softKeyboardArea)->toIntegerRect();
    return true;
}

bool InteractiveObjectObject::softKeyboardAreaInPixels(SRECT& out) const
{
    if (softKeyboardAreaOfInterest(out))
        return true;
    SObject* node = displayNode();
    if (!node)
        return false;
    // Overwrites out even when the method then answers false for empty bounds, unlike the
    // area-of-interest path, which leaves it alone on failure.
    node->computeBounds(out, true, false, false);
    if (out.isEmpty())
        return false;
    // Bounds are in twentieths of a pixel, and integer division drops the fraction toward zero:
    // 1990 becomes 99 and -30 becomes -1. The empty test ran on the finer units, so a sliver from
    // 100 to 110 passes it and ends up as 5 to 5. SRECT takes both x values first, then both y
    // values.
    out = SRECT{out.xmin / 20, out.xmax / 20, out.ymin / 20, out.ymax / 20};
    return true;
}

void InteractiveObjectObject::setContextMenu(Atom menu)
{
    // The field is written through the barrier so that a collection already under way learns of
    // the new reference; a plain assignment could let the menu be freed.
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(this), this, &m_contextMenu, menu);
}

// ---- Natives -------------------------------------------------------------------------

bool InteractiveObjectObject::getMouseEnabled(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    return self->hasDisplayFlag(kMouseEnabled);
}

void InteractiveObjectObject::setMouseEnabled(InteractiveObjectObject* self, bool value, razuvez::MethodEnv*)
{
    // An unchanged value leaves here, which spares the display list a needless reset of its mouse
    // state.
    if (self->hasDisplayFlag(kMouseEnabled) == value)
        return;
    // The flag changes before the reset, so whatever the list works out afresh already sees the
    // new value. Off a display list the flag alone is kept.
    self->setDisplayFlag(kMouseEnabled, value);
    if (DisplayList* list = self->broadcastDisplayList())
        list->resetMouseState();
}

bool InteractiveObjectObject::getDoubleClickEnabled(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    return self->hasDisplayFlag(kDoubleClickEnabled);
}

void InteractiveObjectObject::setDoubleClickEnabled(InteractiveObjectObject* self, bool value, razuvez::MethodEnv*)
{
    self->setDisplayFlag(kDoubleClickEnabled, value);
}

bool InteractiveObjectObject::getTabEnabled(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    // The default is virtual, so a subclass can change what an unset property reads. Without a
    // node the answer is false whatever that default is.
    return node && node->getScriptBoolProperty(SObject::ScriptBool::kTabEnabled, self->defaultTabEnabled());
}

void InteractiveObjectObject::setTabEnabled(InteractiveObjectObject* self, bool value, razuvez::MethodEnv* env)
{
    if (!self->displayNode())
        return;
    // The old value is read through the getter, default included, and before the store. Setting
    // false where the default is already false therefore records an explicit false but raises no
    // event, as what script reads has not changed.
    const bool before = getTabEnabled(self, env);
    self->setButtonVariable(kTabEnabled, value);
    if (before != value)
        EventRaising::dispatchSimpleEvent(self, self->core()->internCString("tabEnabledChange"), true, false);
}

int32_t InteractiveObjectObject::getTabIndex(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    return node ? node->aux().tabIndex : 0;
}

void InteractiveObjectObject::setTabIndex(InteractiveObjectObject* self, int32_t value, razuvez::MethodEnv* env)
{
    SObject* node = self->displayNode();
    if (!node)
        return;
    // -1 is the lowest value accepted, so -2 raises the range error. There is no return after the
    // throw: the code below relies on control not coming back. An object without a node has
    // already left, so there a bad value is ignored silently.
    if (value < -1) {
        razuvez::VmCore* core = env->core();
        env->toplevel()->throwRangeErrorArgs(kErrNotNonNegative, core->internCString("tabIndex"),
                                             core->internInt(value));
    }
    // The stored index is compared first, so "tabIndexChange" is raised only for a real change,
    // and after the node holds the new index.
    if (node->aux().tabIndex == value)
        return;
    node->setTabIndex(value);
    EventRaising::dispatchSimpleEvent(self, self->core()->internCString("tabIndexChange"), true, false);
}

// The node keeps three states in one number: negative means script made no choice and reads as
// null, 1 reads as true, and the remaining values read as false.
Atom InteractiveObjectObject::getFocusRect(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    if (!node || node->focusRectSetting() < 0)
        return razuvez::nullObjectAtom;
    return razuvez::booleanAtom(node->focusRectSetting() == 1);
}

void InteractiveObjectObject::setFocusRect(InteractiveObjectObject* self, Atom value, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    if (!node)
        return;
    if (razuvez::isNullOrUndefined(value))
        node->setFocusRectSetting(-1);
    else
        node->setFocusRectSetting(value == razuvez::trueAtom ? 1 : 0);
}

Atom InteractiveObjectObject::getAccessibilityImplementation(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    return self->m_accessibilityImplementation;
}

void InteractiveObjectObject::setAccessibilityImplementation(InteractiveObjectObject* self, Atom value,
                                                             razuvez::MethodEnv*)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_accessibilityImplementation, value);
}

Atom InteractiveObjectObject::getSoftKeyboardInputAreaOfInterest(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    return self->m_softKeyboardArea ? self->m_softKeyboardArea->toAtom() : razuvez::nullObjectAtom;
}

void InteractiveObjectObject::setSoftKeyboardInputAreaOfInterest(InteractiveObjectObject* self,
                                                                 razuvez::VmObject* value, razuvez::MethodEnv*)
{
    // Null is a valid value and removes the area, after which softKeyboardAreaInPixels falls back
    // to the object's bounds.
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(self), self, &self->m_softKeyboardArea, value);
}

bool InteractiveObjectObject::getNeedsSoftKeyboard(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    return self->hasDisplayFlag(kNeedsSoftKeyboard);
}

void InteractiveObjectObject::setNeedsSoftKeyboard(InteractiveObjectObject* self, bool value, razuvez::MethodEnv*)
{
    self->setDisplayFlag(kNeedsSoftKeyboard, value);
}

void InteractiveObjectObject::becomeContextMenuOwner()
{
    if (SObject* node = displayNode())
        node->player()->pointerInput().setContextMenuOwner(node);
}

bool InteractiveObjectObject::requestSoftKeyboard(InteractiveObjectObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    host::ImeState* state = list ? list->imeState() : nullptr;
    host::SoftKeyboardController* keyboard = keyboardOf(state);
    // Each pointer above is derived from the one before it, so a keyboard that exists proves that
    // state, list and node do too; they are used below without checks of their own.
    if (!self->hasDisplayFlag(kNeedsSoftKeyboard) || !keyboard)
        return false;
    // Focus first, so the keyboard comes up for this object; again after,
    // as showing it may move the focus.
    list->changeFocus(node, 0);
    // A platform without keyboard support is never asked to show one and the result is false, yet
    // the focus has moved to this object all the same.
    const bool shown = keyboard->supported() && state->showSoftKeyboard();
    list->changeFocus(node, 0);
    return shown;
}

Atom InteractiveObjectObject::getSoftKeyboard(InteractiveObjectObject* self, razuvez::MethodEnv* env)
{
    SObject* node = self->displayNode();
    // The soft keyboard's type goes through the player's main display list, whereas
    // requestSoftKeyboard and the bridge use the list the node itself is on.
    DisplayList* main = coreOf(self)->player()->mainDisplayList();
    host::SoftKeyboardController* keyboard = keyboardOf(main ? main->imeState() : nullptr);
    if (!node || !keyboard)
        return razuvez::nullObjectAtom;
    int32_t type = 0;
    if (keyboard->supported() && node->aux().textField)
        type = node->aux().textField->softKeyboardType();
    // Keeps the table lookup in bounds: a type of 3 gives "number", while -1 or 6 falls back to
    // entry 0, "default". Objects without a text field also report "default".
    if (type < 0 || type >= int32_t(kKeyboardTypes.size()))
        type = 0;
    return env->core()->internCString(kKeyboardTypes[size_t(type)])->toAtom();
}

void InteractiveObjectObject::setSoftKeyboard(InteractiveObjectObject* self, razuvez::String* value,
                                              razuvez::MethodEnv* env)
{
    SObject* node = self->displayNode();
    DisplayList* main = coreOf(self)->player()->mainDisplayList();
    host::ImeState* state = main ? main->imeState() : nullptr;
    host::SoftKeyboardController* keyboard = keyboardOf(state);
    if (!node || !keyboard || !keyboard->supported())
        return;
    razuvez::VmCore* core = env->core();
    // Interned strings with equal text are the same object, so the search below can compare
    // pointers. A null value stays null, matches no entry and ends in the argument error.
    razuvez::String* name = value ? core->internStringObject(value) : nullptr;
    const auto found = std::find_if(kKeyboardTypes.begin(), kKeyboardTypes.end(),
                                    [&](const char* type) { return name == core->internCString(type); });
    if (found == kKeyboardTypes.end())
        env->toplevel()->throwArgumentErrorArg(kErrNotAcceptedValue, core->internCString("softKeyboardType"));
    // The position in the table is the type's code, so "url" gives 2. Reordering the table would
    // change what the text field stores and what the getter reads back.
    const int32_t type = int32_t(found - kKeyboardTypes.begin());
    if (RichEdit* field = node->aux().textField)
        field->setSoftKeyboardType(type);
    // Runs with or without a text field on the node; only the field remembers the type for the
    // getter.
    state->updateSoftKeyboardType(type);
}

// ---- The input-method bridge ---------------------------------------------------------

host::ImeState* InteractiveObjectObject::imeState() const
{
    SObject* node = displayNode();
    DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    return list ? list->imeState() : nullptr;
}

razuvez::VmObject* InteractiveObjectObject::imeClient() const
{
    host::ImeState* state = imeState();
    return state ? static_cast<razuvez::VmObject*>(state->client()) : nullptr;
}

// Attaching null detaches the present client, which is how a confirmed or lost composition ends.
// Without a display list the call has no effect.
void InteractiveObjectObject::attachImeClient(razuvez::VmObject* client)
{
    if (DisplayList* list = displayNode() ? displayNode()->getTargetDisplayList() : nullptr)
        list->attachImeClient(client);
}

// Looks the member up by name and calls it with the client as receiver. The result is written only
// when the call completes, so after a failure the caller's variable keeps the value it started
// with.
bool InteractiveObjectObject::callClient(razuvez::VmObject* client, const char* member,
                                         std::initializer_list<Atom> arguments, Atom& result)
{
    razuvez::Toplevel* toplevel = this->toplevel();
    razuvez::String* name = core()->internCString(member);
    // Slot 0 is the receiver, which leaves room for four arguments, the number updateComposition
    // passes; a member with more needs a larger array. For getTextBounds(3, 7) the array holds
    // client, 3, 7 and argc is 2, since the receiver is not counted.
    Atom argv[5] = {client->toAtom()};
    int32_t argc = 0;
    for (Atom argument : arguments)
        argv[++argc] = argument;
    return EventRaising::reported(
        this,
        [&] {
            const Atom function = toplevel->getPublicProperty(client->toAtom(), name);
            // Raised inside the guarded block, so a client lacking the member ends as a false
            // result like any other client error.
            if (!razuvez::isObjectAtom(function))
                toplevel->throwTypeErrorName(kErrNotAFunction, member);
            result = razuvez::atomObject(function)->call(argc, argv);
        },
        false);
}

// Reading a property can run a script getter, so it needs the same guard as a call. The result is
// untouched when the getter raises.
bool InteractiveObjectObject::readClient(razuvez::VmObject* client, const char* member, Atom& result)
{
    razuvez::Toplevel* toplevel = this->toplevel();
    razuvez::String* name = core()->internCString(member);
    return EventRaising::reported(
        this, [&] { result = toplevel->getPublicProperty(client->toAtom(), name); }, false);
}

razuvez::String* InteractiveObjectObject::newString(const std::u16string& text)
{
    return core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

bool InteractiveObjectObject::dispatchTextInput(razuvez::String* text)
{
    return InputEventRaising::dispatchTextEvent(this, core()->internCString("textInput"), true, true, text);
}

razuvez::VmObject* InteractiveObjectObject::startComposition(host::ImeState* state)
{
    // A listener that causes another start gets null here, and the composition is left running for
    // the outer call to settle.
    if (startingComposition)
        return nullptr;
    Reentry reentry(startingComposition);
    EventObject* event = nullptr;
    EventRaising::raise(this, classes::zephyl_events_IMEEvent, core()->internCString("imeStartComposition"), false,
                        false, {core()->emptyString()->toAtom(), razuvez::nullObjectAtom},
                        [&](EventObject* made) { event = made; });
    Atom client = razuvez::nullObjectAtom;
    if (event)
        readClient(event, "imeClient", client);
    if (razuvez::isObjectAtom(client)) {
        attachImeClient(razuvez::atomObject(client));
        return razuvez::atomObject(client);
    }
    // No listener supplied a client, so there is nobody to receive the text and the input method
    // is told to drop the composition.
    state->cancelComposition();
    return nullptr;
}

Atom InteractiveObjectObject::compositionRanges(const host::ImeState& state)
{
    if (state.clauses().empty())
        return razuvez::nullObjectAtom;
    auto* toplevel = PlayerToplevel::from(this->toplevel());
    auto* rangeClass =
        static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_text_ime_CompositionAttributeRange));
    razuvez::VectorBaseObject* ranges =
        razuvez::VectorClass::of(toplevel)->newVector(rangeClass, uint32_t(state.clauses().size()));
    uint32_t index = 0;
    for (const host::ImeClause& clause : state.clauses()) {
        Atom range = razuvez::nullObjectAtom;
        // Slot 0 is the class being constructed and the 4 below counts only the arguments after
        // it: start, end, selected, converted.
        Atom argv[5] = {rangeClass->toAtom(), razuvez::intAtom(clause.start), razuvez::intAtom(clause.end),
                        razuvez::booleanAtom(clause.selected()), razuvez::booleanAtom(clause.converted())};
        // A constructor that raises leaves range null. The null is still stored and the index
        // still advances, so each entry keeps the position of its clause.
        EventRaising::reported(this, [&] { range = rangeClass->construct(4, argv); }, false);
        ranges->setByAtom(razuvez::intAtom(int32_t(index++)), range);
    }
    return ranges->toAtom();
}

bool InteractiveObjectObject::imeDispatchTextInput(const std::u16string& text)
{
    // The guard sits here and not in dispatchTextInput, so the text event sent by a confirmation
    // does not pass through it and depends on the confirmation's own flag.
    if (dispatchingTextInput)
        return false;
    Reentry reentry(dispatchingTextInput);
    return dispatchTextInput(newString(text));
}

void InteractiveObjectObject::imeUpdateComposition(const std::u16string& text, int32_t start, int32_t end)
{
    host::ImeState* state = imeState();
    if (!state || state->compositionSuppressed())
        return;
    razuvez::VmObject* client = imeClient();
    // The client is found lazily: the first update without one raises the start event, and later
    // updates reuse what that attached. If none is offered, the update is dropped.
    if (!client)
        client = startComposition(state);
    if (!client)
        return;
    // The ranges are built ahead of the flag, so the in-progress mark covers the client's call
    // alone.
    const Atom ranges = compositionRanges(*state);
    state->setCallInProgress(true);
    Atom ignored = razuvez::undefinedAtom;
    callClient(client, "updateComposition",
               {newString(text)->toAtom(), ranges, razuvez::intAtom(start), razuvez::intAtom(end)}, ignored);
    // callClient reports an error as a result instead of letting it through, so the mark is also
    // removed after a client that raised.
    state->setCallInProgress(false);
}

void InteractiveObjectObject::imeConfirmComposition(const std::u16string& text, bool preserveSelection)
{
    razuvez::VmObject* client = imeClient();
    if (!client || confirmingComposition)
        return;
    Reentry reentry(confirmingComposition);
    razuvez::String* confirmed = newString(text);
    Atom ignored = razuvez::undefinedAtom;
    // The client is told first. If it raises, no "textInput" follows and it stays attached, so the
    // steps below belong to a successful confirmation only.
    if (!callClient(client, "confirmComposition", {confirmed->toAtom(), razuvez::booleanAtom(preserveSelection)},
                    ignored))
        return;
    dispatchTextInput(confirmed);
    // Detaching comes last, so listeners of the text event still find the client attached. The
    // next update then begins with a new start event.
    attachImeClient(nullptr);
}

bool InteractiveObjectObject::imeGetTextBounds(int32_t start, int32_t end, SRECT& rect)
{
    razuvez::VmObject* client = imeClient();
    Atom bounds = razuvez::nullObjectAtom;
    if (!client || !callClient(client, "getTextBounds", {razuvez::intAtom(start), razuvez::intAtom(end)}, bounds))
        return false;
    auto* rectangleClass =
        static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_geom_Rectangle));
    // The client may return anything, so the type is proved before the cast: only a Rectangle or a
    // subclass has the native layout that toIntegerRect reads.
    if (!razuvez::isObjectAtom(bounds) || !razuvez::atomObject(bounds)->traits()->isSubtypeOf(rectangleClass->instanceTraits()))
        return false;
    rect = static_cast<RectangleObject*>(razuvez::atomObject(bounds))->toIntegerRect();
    return true;
}

bool InteractiveObjectObject::imeGetSelection(int32_t& anchor, int32_t& active)
{
    anchor = -1;
    active = -1;
    razuvez::VmObject* client = imeClient();
    Atom anchorValue = razuvez::undefinedAtom;
    Atom activeValue = razuvez::undefinedAtom;
    if (!client || !readClient(client, "selectionAnchorIndex", anchorValue)
        || !readClient(client, "selectionActiveIndex", activeValue))
        return false;
    anchor = integerOf(core(), anchorValue);
    active = integerOf(core(), activeValue);
    // True only for a forward, non-empty selection: 2 and 5 pass, while a caret at 3 and 3 or a
    // reversed 7 and 3 answer false. The positions read are still left in the outputs in those
    // cases.
    return anchor >= 0 && anchor < active;
}

bool InteractiveObjectObject::imeIsVerticalLayout()
{
    razuvez::VmObject* client = imeClient();
    Atom vertical = razuvez::undefinedAtom;
    return client && readClient(client, "verticalTextLayout", vertical) && vertical != razuvez::falseAtom;
}

bool InteractiveObjectObject::imeGetCompositionRange(int32_t& start, int32_t& end, bool& attached)
{
    start = -1;
    end = -1;
    attached = false;
    host::ImeState* state = imeState();
    if (!state || state->compositionSuppressed())
        return false;
    razuvez::VmObject* client = imeClient();
    // This query can have a side effect: with no client attached it raises the start event, just
    // as an update does.
    if (!client)
        client = startComposition(state);
    if (!client)
        return false;
    // Set before the indices are read, so a caller can tell a client that gave no usable range
    // from there being no client.
    attached = true;
    Atom startValue = razuvez::undefinedAtom;
    Atom endValue = razuvez::undefinedAtom;
    if (!readClient(client, "compositionStartIndex", startValue) || !readClient(client, "compositionEndIndex", endValue))
        return false;
    const int32_t first = integerOf(core(), startValue);
    const int32_t second = integerOf(core(), endValue);
    // The client may give the ends in either order: 9 and 4 become 4 and 9. An index of -1 ends up
    // in start, and the test below then answers false.
    start = std::min(first, second);
    end = std::max(first, second);
    return end >= start && start >= 0;
}

void InteractiveObjectObject::imeSelectRange(int32_t anchor, int32_t active)
{
    Atom ignored = razuvez::undefinedAtom;
    if (razuvez::VmObject* client = imeClient())
        callClient(client, "selectRange", {razuvez::intAtom(anchor), razuvez::intAtom(active)}, ignored);
}

bool InteractiveObjectObject::imeGetTextInRange(int32_t start, int32_t end, std::u16string& text)
{
    text.clear();
    razuvez::VmObject* client = imeClient();
    if (!client)
        return false;
    Atom found = razuvez::undefinedAtom;
    const bool answered = callClient(client, "getTextInRange", {razuvez::intAtom(start), razuvez::intAtom(end)}, found);
    if (answered && razuvez::isStringAtom(found)) {
        // Views the script string as UTF-16 units, and the copy goes by the view's length, so a
        // zero unit inside the text does not cut it short.
        const razuvez::StringUtf16View units(razuvez::atomString(found));
        text.assign(units.c_str(), size_t(units.length()));
    }
    // A raised error, a result that is not a string and an empty string all fail this test, and
    // each of them costs the client its attachment.
    if (answered && !text.empty())
        return true;
    // A client with nothing to give has lost its text: the method lets go.
    attachImeClient(nullptr);
    return false;
}

bool InteractiveObjectObject::hasImeCompositionListener()
{
    if (!imeState())
        return false;
    // Builds the path the event would take and looks for listeners along it without dispatching
    // anything. The name and the false flag match those startComposition raises with, and have to
    // stay in step with it.
    EventFlow flow(TVgc::GC::collectorOf(this), kEventFlowRoom);
    return hasListenersOnFlow(core()->internCString("imeStartComposition"), false, flow);
}

} // namespace coreplayer::api

/*
 * Answers script calls on the text selection and the keyboard focus through one entry point,
 * dispatch, which switches on the method index. Arguments are converted first, since a conversion
 * can run script that unloads the calling movie; only then are the display list and the focused
 * field looked up, so neither pointer is held across that script. Index queries and setSelection
 * go to the focused edit field. Focus queries turn the focused node into a dot path, and focus
 * changes go the other way, from an argument through a clip or a bound variable to a node. The
 * state itself lives in the caller's display list and its field.
 */
#include "player/text/field/SelectionNatives.h"

#include <algorithm>
#include <string>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyVariables.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/ScriptThread.h"
#include "player/text/field/RichEditField.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using SN = SelectionNatives;

constexpr int32_t kFirstVersionWithFocusRules = 6;
// A focus rectangle whose xmin holds this is not shown.
constexpr int32_t kNoFocusRect = 0x7ffffff;

// Null when the call has no movie. A non-null list therefore proves call.movie is set, which the
// focus-moving helpers below rely on when they dereference it.
DisplayList* listOf(const NativeCallInfo& call)
{
    return call.movie ? call.movie->displayList() : nullptr;
}

// The field that receives keyboard input in the caller's display list.
RichEditField* focusedField(const NativeCallInfo& call)
{
    // The node's character kind is tested before the cast, because the static_cast itself checks
    // nothing. The result can still be null when the node's auxiliary data holds no field, so
    // callers test it.
    DisplayList* list = listOf(call);
    SObject* node = list ? list->textFocusNode() : nullptr;
    if (!node || !node->character() || node->character()->kind != SCharacter::kEditText)
        return nullptr;
    return static_cast<RichEditField*>(node->aux().textField);
}

// The character's kind, or -1 for a null node or one without a character, so callers can compare
// kinds without testing pointers first.
int32_t kindOf(const SObject* node)
{
    return node && node->character() ? node->character()->kind : -1;
}

ScriptAtom pathValue(CorePlayer& player, SObject* node, int32_t version)
{
    const std::string path = player.targetPathOf(node, '.');
    return ScriptAtom::fromUtf8(player, path.c_str(), version);
}

// A focused text field without a path of its own: the dot path of the
// timeline its variable lives on, '.' and the variable's name.
ScriptAtom boundFieldPath(CorePlayer& player, SObject& focus, ScriptThread& timeline)
{
    if (kindOf(&focus) != SCharacter::kEditText || !focus.aux().textField)
        return ScriptAtom::null();
    const std::string& path = static_cast<RichEditField*>(focus.aux().textField)->variableName();
    // Without a variable name there is nothing to build a path from, and the focus reads as null.
    if (path.empty())
        return ScriptAtom::null();
    // The split gives the offset where the variable's name begins, 0 when no clip path precedes
    // it. For "_root.clip.score" an offset of 11 makes clipPart the first 10 characters,
    // "_root.clip", dropping the separator, and substr(11) below yields "score". With a bare
    // "score" clipPart is empty and the field's own timeline is used.
    const size_t nameStart = player.splitPathVariable(path.c_str());
    const std::string clipPart = path.substr(0, nameStart ? nameStart - 1 : 0);
    ScriptThread* named = clipPart.empty() ? &timeline : player.findTarget(timeline.displayNode(), clipPart.c_str());
    SObject* node = named ? named->displayNode() : nullptr;
    if (!node || !named->movie())
        return ScriptAtom::null();
    const std::string text = player.targetPathOf(node, '.') + "." + path.substr(nameStart);
    return ScriptAtom::fromUtf8(player, text.c_str(), named->movie()->swfVersion());
}

// The focus as a dot-syntax path; null when nothing suitable has it.
ScriptAtom focusPath(CorePlayer& player, DisplayList& list)
{
    // A focused node settles the answer even when that is null; the focus rectangle below is
    // consulted only when no node has the focus.
    if (SObject* focus = list.focusNode()) {
        ScriptThread* timeline = focus->thread();
        ScriptPlayer* movie = timeline ? timeline->movie() : nullptr;
        // True when the focus is itself a clip with a timeline, not an object such as a text field
        // that merely sits on one. Only such a named clip in a version 6 or later movie is
        // reported by its own path; the others go to boundFieldPath, which yields null unless the
        // node is an edit field.
        const bool ownTimeline = timeline && timeline->displayNode() == focus;
        if (ownTimeline && !focus->name().seen().isEmpty() && movie && movie->swfVersion() >= kFirstVersionWithFocusRules)
            return pathValue(player, focus, movie->swfVersion());
        return timeline ? boundFieldPath(player, *focus, *timeline) : ScriptAtom::null();
    }
    SObject* tabbed = list.focusRectNode();
    if (!tabbed || list.focusRect().xmin == kNoFocusRect)
        return ScriptAtom::null();
    // The search starts at the parent, so the node with the rectangle is never reported itself,
    // but its nearest enclosing sprite or movie root is. An ancestor without a character ends the
    // search with null.
    for (SObject* ancestor = tabbed->parent(); ancestor; ancestor = ancestor->parent()) {
        const int32_t kind = kindOf(ancestor);
        if (kind < 0)
            return ScriptAtom::null();
        if (kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot)
            return pathValue(player, ancestor, ancestor->getSwfVersion());
    }
    return ScriptAtom::null();
}

// Depth-first search that tests the node before its children, so a button is returned as it is
// and, among several, the first in child order wins. The node must not be null, because its
// children are read without a test.
SObject* firstButtonIn(SObject* node)
{
    if (kindOf(node) == SCharacter::kButton)
        return node;
    for (SObject* child = node->firstChild(); child; child = child->nextSibling())
        if (SObject* button = firstButtonIn(child))
            return button;
    return nullptr;
}

// Reads the clip's script variable anew on each call, so a script's latest assignment counts. An
// absent variable means false.
bool focusEnabled(CorePlayer& player, ScriptThread& clip)
{
    ScriptVariable* flag = ScriptClipObject::forThread(player, clip)->getVariableByName("focusEnabled");
    return flag && LegacyConversions::valueToBoolean(player, flag->value);
}

// What the focus may move to for the clip, by its movie's version rules.
SObject* focusCandidate(CorePlayer& player, ScriptThread& clip)
{
    SObject* node = clip.displayNode();
    if (!node)
        return nullptr;
    const int32_t kind = kindOf(node);
    ScriptPlayer* movie = clip.movie();
    // From version 6 on the clip's own node takes the focus or nothing does, and a sprite or root
    // qualifies only if it wants mouse events or its focusEnabled is true. Earlier versions, and
    // clips without a movie, accept an edit field or else the first button found inside the clip.
    if (movie && movie->swfVersion() >= kFirstVersionWithFocusRules) {
        if (kind == SCharacter::kButton || kind == SCharacter::kEditText)
            return node;
        if (kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot)
            return node->wantsMouseEvents() || focusEnabled(player, clip) ? node : nullptr;
        return nullptr;
    }
    return kind == SCharacter::kEditText ? node : firstButtonIn(node);
}

// The clip an argument names: a clip reference itself, else its text as a
// target path from the calling movie.
ScriptThread* namedClip(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    if (ScriptThread* clip = call.args[0].seen().scriptThread())
        return clip;
    char* path = LegacyConversions::valueToCString(player, call.args[0]);
    ScriptObject* found =
        path && *path ? player.resolveTargetPath(ScriptClipObject::forThread(player, *call.movie), path, 0) : nullptr;
    TVgc::systemFree(path);
    return found ? found->scriptThread() : nullptr;
}

// The node of the first field bound to the variable the argument names
// from the calling movie; null for none.
SObject* boundFieldNamed(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    // The table may be absent. Then no text is fetched, the path stays empty and the lookup below
    // is skipped, so the table is never dereferenced while null. The canonical path is a string of
    // its own, which lets the converted text be freed before the lookup.
    LegacyVariables* table = player.legacyVariables(false);
    char* text = table ? LegacyConversions::valueToCString(player, call.args[0]) : nullptr;
    const std::string path = text && *text ? player.canonicalVariablePath(call.movie, text) : std::string();
    TVgc::systemFree(text);
    RichEdit* field = path.empty() ? nullptr : table->firstBoundField(path);
    return field ? static_cast<RichEditField*>(field)->owner() : nullptr;
}

// Returns true only when the focus was handed to the list. An empty value clears the focus and
// counts as success. A clip is tried first and a bound variable only when no clip is found: a clip
// that resolves but cannot take the focus returns false without trying the variable.
bool moveFocus(NativeCallInfo& call, DisplayList& list)
{
    if (call.argc != 1)
        return false;
    if (call.args[0].seen().isEmpty()) {
        list.setFocus(nullptr, DisplayList::kFocusByScript, 0);
        return true;
    }
    ScriptThread* clip = namedClip(call);
    if (!clip) {
        SObject* field = boundFieldNamed(call);
        if (!field)
            return false;
        list.setFocus(field, DisplayList::kFocusByScript, 0);
        return true;
    }
    SObject* candidate = focusCandidate(*call.player, *clip);
    if (!candidate || clip->timelineDestroyed())
        return false;
    list.setFocus(candidate, DisplayList::kFocusByScript, 0);
    return true;
}

// The player is told only after a successful move, so a rejected argument leaves no trace there.
bool setFocus(NativeCallInfo& call, DisplayList& list)
{
    if (!moveFocus(call, list))
        return false;
    call.player->noteScriptFocusChange();
    return true;
}

// Index 3 and 4 read their argument as text, index 5 its two as numbers.
void coerceArguments(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    const uint64_t method = call.methodIndex;
    if ((method == SN::kGetFocus || method == SN::kSetFocus) && call.argc == 1 && !call.args[0].seen().isEmpty() &&
        !call.args[0].seen().scriptThread())
        call.args[0].assign(ScriptAtom::fromString(valueText(player, call.args[0])));
    if (method == SN::kSetSelection && call.argc == 2)
        for (int32_t i = 0; i < 2; ++i)
            call.args[i].assign(ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, call.args[i])));
}

// Keeps an index within 0 and the text length, both included: in a field of 10 characters, -5
// becomes 0 and 25 becomes 10.
int64_t clampedIndex(CorePlayer& player, ScriptAtom value, const RichEditField& field)
{
    return std::clamp<int64_t>(LegacyConversions::valueToInteger(player, value), 0, field.textLength());
}

} // namespace

bool SelectionNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

// The result is written only where a method has an answer. An unloaded caller, an unknown index,
// setSelection, and setFocus without a display list leave it as it came in.
void SelectionNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    // The caller's own conversions may run its script and unload it.
    ScriptPlayerHandle* caller = call->movie ? call->movie->getHandle() : nullptr;
    // The reference keeps the handle alive across the conversions even if the movie goes away. The
    // handle then reports no movie, and the test must come before the release, as the handle may
    // not outlive it.
    if (caller)
        caller->addRef();
    coerceArguments(*call);
    const bool unloaded = caller && !caller->movie();
    if (caller)
        caller->release();
    if (unloaded)
        return;
    const uint64_t method = call->methodIndex;
    if (method <= kGetCaretIndex) {
        RichEditField* field = focusedField(*call);
        int64_t index = -1;
        if (field) {
            const int64_t start = field->selStart();
            const int64_t end = field->selEnd();
            // The selection may run backwards. With a start of 8 and an end of 3, begin gives 3,
            // end gives 8 and the caret gives 3, the raw end. Without a focused field all three
            // give -1.
            index = method == kGetBeginIndex ? std::min(start, end) : method == kGetEndIndex ? std::max(start, end) : end;
        }
        call->result = ScriptAtom::fromDouble(player, double(index));
        return;
    }
    DisplayList* list = listOf(*call);
    switch (method) {
    case kGetFocus:
        call->result = list ? focusPath(player, *list) : ScriptAtom::null();
        return;
    case kSetFocus:
        if (list)
            call->result = ScriptAtom::fromBool(setFocus(*call, *list));
        return;
    case kSetSelection:
        if (call->argc == 2)
            if (RichEditField* field = focusedField(*call))
                field->setSelection(clampedIndex(player, call->args[0], *field), clampedIndex(player, call->args[1], *field));
        return;
    default:
        return;
    }
}

} // namespace coreplayer

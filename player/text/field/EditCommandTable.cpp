/*
 * Maps special keys to command names, and names to the functions that edit, select or move in a
 * text field. A key goes through commandForKey to a name, find turns the name into a row of
 * kCommands, and the row pairs a test with the action it guards. The instance adds hashed buckets
 * of pointers into that array. The actions keep no state of their own: they work through the field
 * they are given, and their result says whether the key counts as handled.
 */
#include "player/text/field/EditCommandTable.h"

#include <cstring>

#include "player/core/util/StringHashTable.h"
#include "player/text/field/FieldInputHost.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

using Field = RichEditField;

bool editable(Field& f) { return f.isEditable(); }
bool selectable(Field& f) { return f.isSelectable(); }
bool canClear(Field& f) { return f.canClear(); }
bool canCopy(Field& f) { return f.canCopy(); }
bool canCut(Field& f) { return f.canCut(); }
bool canPaste(Field& f) { return f.canPaste(); }

// The table holds plain function pointers, so the member to call and its two flags are template
// arguments: each instantiation is a function of its own with the signature a row needs. It
// answers true even when the caret had nowhere to go.
template<void (Field::*Move)(bool, bool), bool ByWord, bool Extend>
bool moveBy(Field& f)
{
    (f.*Move)(ByWord, Extend);
    return true;
}

template<void (Field::*Move)(bool), bool Extend>
bool moveTo(Field& f)
{
    (f.*Move)(Extend);
    return true;
}

// The single-character step comes first so that a caret already at a paragraph's edge passes into
// the neighbouring paragraph; without it, repeating the command would stay at the same edge.
template<void (Field::*Step)(bool, bool), void (Field::*Then)()>
bool stepThen(Field& f)
{
    (f.*Step)(false, false);
    (f.*Then)();
    return true;
}

template<void (Field::*Move)()>
bool run(Field& f)
{
    (f.*Move)();
    return true;
}

bool typeSpace(Field& f)
{
    f.typeChar(32);
    return true;
}

// 160 is U+00A0, the no-break space. The result of typeChar is dropped, so the key counts as
// handled whatever became of the character.
bool typeNoBreakSpace(Field& f)
{
    f.typeChar(160);
    return true;
}

// The flag is tested first, so a single-line field types nothing and leaves the key unhandled.
// Unlike the two space commands, this one passes on typeChar's own answer.
bool typeNewline(Field& f) { return (f.flags() & RichEditField::kMultiline) && f.typeChar(10); }

bool clearSelection(Field& f)
{
    f.deleteSelection(false);
    return true;
}

// The mode lives in the input host, not in the field, so a field without a host has nothing to
// toggle. The key is reported as not handled in either case.
bool toggleInsert(Field& f)
{
    if (FieldInputHost* host = f.inputHost())
        host->toggleInsertMode();
    return false;
}

bool copy(Field& f)
{
    f.copy();
    return true;
}

bool cut(Field& f)
{
    f.cut();
    return true;
}

bool paste(Field& f)
{
    f.paste();
    return true;
}

bool selectAll(Field& f)
{
    f.selectAll(false);
    return true;
}

// Equal ends make an empty selection, which is just a caret. The scroll follows the selection
// change because it has to reach the caret's new place.
bool documentStart(Field& f)
{
    f.setSelection(0, 0);
    f.scrollCaretIntoView();
    return true;
}

// Moves the start and keeps the end: a selection from 4 to 9 becomes 0 to 9.
bool extendToDocumentStart(Field& f)
{
    f.setSelection(0, f.selEnd());
    f.scrollCaretIntoView();
    return true;
}

bool documentEnd(Field& f)
{
    f.setSelection(f.textLength(), f.textLength());
    f.scrollCaretIntoView();
    return true;
}

// Keeps the start and moves the end: in a text of length 20, a selection from 4 to 9 becomes 4 to
// 20.
bool extendToDocumentEnd(Field& f)
{
    f.setSelection(f.selStart(), f.textLength());
    f.scrollCaretIntoView();
    return true;
}

// Each row is a name, its test and its action. The buckets point at these rows, so the array has
// to last as long as the table does. A name used in kBindings must be spelled exactly as it is
// here, or find will not turn it into a command. Some rows, such as MoveToBeginningOfParagraph,
// have no key bound to them.
const EditCommand kCommands[] = {
    {"InsertSpace", editable, typeSpace},
    {"InsertNonBreakingSpace", editable, typeNoBreakSpace},
    {"InsertNewline", editable, typeNewline},
    {"Clear", canClear, clearSelection},
    {"ToggleInsert", editable, toggleInsert},
    {"Copy", canCopy, copy},
    {"Cut", canCut, cut},
    {"Paste", canPaste, paste},
    {"SelectAll", selectable, selectAll},
    {"ForwardDelete", editable, run<&Field::forwardDelete>},
    {"BackwardDelete", editable, run<&Field::backwardDelete>},
    {"DeleteWordForward", editable, run<&Field::deleteWordForward>},
    {"DeleteWordBackward", editable, run<&Field::deleteWordBackward>},
    {"MoveLeft", selectable, moveBy<&Field::moveLeft, false, false>},
    {"MoveLeftAndModifySelection", selectable, moveBy<&Field::moveLeft, false, true>},
    {"MoveRight", selectable, moveBy<&Field::moveRight, false, false>},
    {"MoveRightAndModifySelection", selectable, moveBy<&Field::moveRight, false, true>},
    {"MoveUp", selectable, moveTo<&Field::moveUp, false>},
    {"MoveUpAndModifySelection", selectable, moveTo<&Field::moveUp, true>},
    {"MoveDown", selectable, moveTo<&Field::moveDown, false>},
    {"MoveDownAndModifySelection", selectable, moveTo<&Field::moveDown, true>},
    {"MoveWordLeft", selectable, moveBy<&Field::moveLeft, true, false>},
    {"MoveWordLeftAndModifySelection", selectable, moveBy<&Field::moveLeft, true, true>},
    {"MoveWordRight", selectable, moveBy<&Field::moveRight, true, false>},
    {"MoveWordRightAndModifySelection", selectable, moveBy<&Field::moveRight, true, true>},
    {"MoveToBeginningOfLine", selectable, moveTo<&Field::moveToLineStart, false>},
    {"MoveToBeginningOfLineAndModifySelection", selectable, moveTo<&Field::moveToLineStart, true>},
    {"MoveToEndOfLine", selectable, moveTo<&Field::moveToLineEnd, false>},
    {"MoveToEndOfLineAndModifySelection", selectable, moveTo<&Field::moveToLineEnd, true>},
    {"MoveUpByPageAndModifyCaret", selectable, moveTo<&Field::pageUp, false>},
    {"MoveDownByPageAndModifyCaret", selectable, moveTo<&Field::pageDown, false>},
    {"MovePageUpAndModifySelection", selectable, moveTo<&Field::pageUp, true>},
    {"MovePageDownAndModifySelection", selectable, moveTo<&Field::pageDown, true>},
    {"MoveBackwardAndToBeginningOfParagraph", selectable, stepThen<&Field::moveLeft, &Field::moveToParagraphStart>},
    {"MoveBackwardAndToBeginningOfParagraphAndModifySelection", selectable, stepThen<&Field::moveLeft, &Field::extendToParagraphStart>},
    {"MoveForwardAndToEndOfParagraph", selectable, stepThen<&Field::moveRight, &Field::moveToParagraphEnd>},
    {"MoveForwardAndToEndOfParagraphAndModifySelection", selectable, stepThen<&Field::moveRight, &Field::extendToParagraphEnd>},
    {"MoveToBeginningOfParagraph", selectable, run<&Field::moveToParagraphStart>},
    {"MoveToBeginningOfParagraphAndModifySelection", selectable, run<&Field::extendToParagraphStart>},
    {"MoveToEndOfParagraph", selectable, run<&Field::moveToParagraphEnd>},
    {"MoveToEndOfParagraphAndModifySelection", selectable, run<&Field::extendToParagraphEnd>},
    {"MoveToBeginningOfDocument", selectable, documentStart},
    {"MoveToBeginningOfDocumentAndModifySelection", selectable, extendToDocumentStart},
    {"MoveToEndOfDocument", selectable, documentEnd},
    {"MoveToEndOfDocumentAndModifySelection", selectable, extendToDocumentEnd},
};

// The key numbers that commandForKey compares with its argument; a caller has to translate its own
// key codes to these first.
constexpr uint32_t kLeft = 1, kRight = 2, kHome = 3, kEnd = 4, kInsert = 5, kForwardDelete = 6, kClear = 7, kBackspace = 8, kCut = 9,
                   kCopy = 10, kPaste = 11, kSelectAll = 12, kEnter = 13, kUp = 14, kDown = 15, kPageUp = 16, kPageDown = 17,
                   kSpace = 32;
// Single bits, so a combination is their sum: Alt with Shift is 2 | 4 = 6.
constexpr uint32_t kS = EditCommandTable::kShift, kA = EditCommandTable::kAlt, kC = EditCommandTable::kCommand, kCtl = EditCommandTable::kControl;

// Modifiers are matched as a whole, not bit by bit, so each combination that should work needs a
// row of its own. That is why space is listed both with and without Shift.
const KeyBinding kBindings[] = {
    {kSpace, 0, "InsertSpace"},
    {kSpace, kS, "InsertSpace"},
    {kEnter, 0, "InsertNewline"},
    {kClear, 0, "Clear"},
    {kInsert, 0, "ToggleInsert"},
    {kCut, 0, "Cut"},
    {kCopy, 0, "Copy"},
    {kPaste, 0, "Paste"},
    {kSelectAll, 0, "SelectAll"},
    {kForwardDelete, 0, "ForwardDelete"},
    {kForwardDelete, kS, "ForwardDelete"},
    {kBackspace, 0, "BackwardDelete"},
    {kBackspace, kS, "BackwardDelete"},
    {kLeft, 0, "MoveLeft"},
    {kLeft, kS, "MoveLeftAndModifySelection"},
    {kRight, 0, "MoveRight"},
    {kRight, kS, "MoveRightAndModifySelection"},
    {kUp, 0, "MoveUp"},
    {kUp, kS, "MoveUpAndModifySelection"},
    {kDown, 0, "MoveDown"},
    {kDown, kS, "MoveDownAndModifySelection"},
    {kPageUp, 0, "MoveUpByPageAndModifyCaret"},
    {kPageDown, 0, "MoveDownByPageAndModifyCaret"},
    {kPageUp, kS, "MovePageUpAndModifySelection"},
    {kPageDown, kS, "MovePageDownAndModifySelection"},
    {kSpace, kA, "InsertNonBreakingSpace"},
    {kSpace, kA | kS, "InsertNonBreakingSpace"},
    {kForwardDelete, kA, "DeleteWordForward"},
    {kBackspace, kA, "DeleteWordBackward"},
    {kLeft, kA, "MoveWordLeft"},
    {kLeft, kA | kS, "MoveWordLeftAndModifySelection"},
    {kRight, kA, "MoveWordRight"},
    {kRight, kA | kS, "MoveWordRightAndModifySelection"},
    {kLeft, kC, "MoveToBeginningOfLine"},
    {kLeft, kC | kS, "MoveToBeginningOfLineAndModifySelection"},
    {kRight, kC, "MoveToEndOfLine"},
    {kRight, kC | kS, "MoveToEndOfLineAndModifySelection"},
    {kLeft, kCtl, "MoveToBeginningOfLine"},
    {kLeft, kCtl | kS, "MoveToBeginningOfLineAndModifySelection"},
    {kRight, kCtl, "MoveToEndOfLine"},
    {kRight, kCtl | kS, "MoveToEndOfLineAndModifySelection"},
    {kUp, kA, "MoveBackwardAndToBeginningOfParagraph"},
    {kUp, kA | kS, "MoveToBeginningOfParagraphAndModifySelection"},
    {kDown, kA, "MoveForwardAndToEndOfParagraph"},
    {kDown, kA | kS, "MoveToEndOfParagraphAndModifySelection"},
    {kUp, kC, "MoveToBeginningOfDocument"},
    {kUp, kC | kS, "MoveToBeginningOfDocumentAndModifySelection"},
    {kDown, kC, "MoveToEndOfDocument"},
    {kDown, kC | kS, "MoveToEndOfDocumentAndModifySelection"},
    {kHome, 0, "MoveToBeginningOfDocument"},
    {kHome, kS, "MoveToBeginningOfDocumentAndModifySelection"},
    {kEnd, 0, "MoveToEndOfDocument"},
    {kEnd, kS, "MoveToEndOfDocumentAndModifySelection"},
};

} // namespace

EditCommandTable::EditCommandTable()
{
    // Rows enter their bucket in array order, so of two rows with the same name find would return
    // the earlier one.
    for (const EditCommand& command : kCommands)
        m_buckets[hashName(command.name) % kBuckets].push_back(&command);
}

const EditCommandTable& EditCommandTable::instance()
{
    // A local static is built once, even when several threads arrive together, and being const it
    // is read without further locking.
    static const EditCommandTable table;
    return table;
}

std::span<const EditCommand> EditCommandTable::commands() { return kCommands; }

std::span<const KeyBinding> EditCommandTable::bindings() { return kBindings; }

uint32_t EditCommandTable::hashName(const char* name) { return hashStringNoCase(name); }

// Key 1 with modifiers 6 gives MoveWordLeftAndModifySelection. Key 1 with Control and Alt, 1 | 2 =
// 3, matches no row and gives null, so a caller must test the answer before handing it to find.
const char* EditCommandTable::commandForKey(uint32_t key, uint32_t modifiers)
{
    for (const KeyBinding& binding : kBindings) {
        if (binding.key == key && binding.modifiers == modifiers)
            return binding.command;
    }
    return nullptr;
}

// The hash only picks the bucket, which may hold unrelated names; strcmp decides. The name must
// not be null.
const EditCommand* EditCommandTable::find(const char* name) const
{
    for (const EditCommand* command : m_buckets[hashName(name) % kBuckets]) {
        if (std::strcmp(command->name, name) == 0)
            return command;
    }
    return nullptr;
}

} // namespace coreplayer

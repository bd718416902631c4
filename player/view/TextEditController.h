#pragma once

// The focused text field's side of a key press: the text engine implements
// it, with the field's variable binding and change notices.

#include <optional>
#include <string>

namespace coreplayer {

class SObject;
struct ZephylKey;

class TextEditController {
public:
    virtual ~TextEditController() = default;

    // Whether the object is a text field this controller edits.
    virtual bool isTextField(SObject* object) = 0;
    // Its text (HTML or plain as the field keeps it); none when it has none.
    virtual std::optional<std::u16string> text(SObject* field) = 0;
    // True when the field took the key.
    virtual bool handleKeyPress(SObject* field, ZephylKey& key) = 0;
    // The variable the field shows; empty when none.
    virtual std::u16string variableName(SObject* field) = 0;
    // The variable in the clip of the field's parent becomes the text; false
    // when that clip died meanwhile.
    virtual bool setVariableText(SObject* field, const std::u16string& text) = 0;
    // The frame or function of the name, of the field's parent clip, runs;
    // true when a function ran (the caller then passes the debugger's safe
    // point), false for a frame or nothing.
    virtual bool callChangedHandler(SObject* field, const std::u16string& name) = 0;
    // The field's script object hears "change"; the older engine's
    // "onChanged" is queued for a field of an older-engine movie when changed.
    virtual void notifyChange(SObject* field, bool changed) = 0;
    // The input method's composed text goes into the field.
    virtual void insertComposition(SObject* field, const std::u16string& text) = 0;
    // The field was changed and is drawn again.
    virtual void markDirty(SObject* field) = 0;
    // The focused field's caret stays above the soft keyboard.
    virtual void keepCaretVisible() = 0;
};

} // namespace coreplayer

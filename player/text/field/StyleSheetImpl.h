#pragma once

// What a text field asks of the style sheet attached to it: the format of
// the style of a name. Script's StyleSheet and the older engine's style
// sheet objects answer it through adapters of their own.

namespace coreplayer {

class TextFormatRecord;

class StyleSheetImpl {
public:
    virtual ~StyleSheetImpl() = default;
    // The name's letters lowered. The record stays the sheet's: apply it
    // at once and keep no pointer to it. Null for no such style.
    virtual const TextFormatRecord* lookupFormat(const char* name) = 0;
    // The script object behind the adapter.
    virtual const void* scriptObject() const = 0;
    // The adapter over an older-engine style sheet object.
    virtual bool isOlderEngineSheet() const { return false; }
};

} // namespace coreplayer

#pragma once

// The script object of a text field's owner as the field's events reach
// it. A field without one has no script object to tell.

#include <optional>
#include <string>

namespace coreplayer {

class FieldScriptEvents {
public:
    virtual ~FieldScriptEvents() = default;

    // A TextEvent ("textInput", "link") carrying the text; true when a
    // listener prevented its default.
    virtual bool dispatchTextEvent(const char* type, bool bubbles, bool cancelable, const std::u16string& text) = 0;
    // A plain Event ("change", "scroll", "textInteractionModeChange").
    virtual void dispatchEvent(const char* type, bool bubbles, bool cancelable) = 0;
    // The script field's rich text of its selection; none when its
    // copyRichText gave no string.
    virtual std::optional<std::string> copyRichText() = 0;
    // Whether the script field's pasteRichText took the rich text.
    virtual bool pasteRichText(const std::string& richText) = 0;
};

} // namespace coreplayer

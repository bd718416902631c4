/*
 * Answers come from public members that a test sets before it acts, and what the field says is
 * recorded in public members the test reads afterwards. RecordingScriptEvents puts its four kinds
 * of call into one list, so their relative order can be checked, while TestWindow keeps a separate
 * list or counter per kind. Nothing is cleared between actions, so a test that needs a fresh
 * record makes a fresh object.
 */
#pragma once

// Stand-ins for what an edited field talks to: a script object that
// records the events it hears and can refuse text input, and a window
// with the phone's answers that tests may change.

#include <optional>
#include <string>
#include <vector>

#include "player/text/field/FieldInputHost.h"
#include "player/text/field/FieldScriptEvents.h"

namespace coreplayer::test {

class RecordingScriptEvents : public FieldScriptEvents {
public:
    struct Heard {
        std::string type;
        std::u16string text;
        bool cancelable = false;
    };

    // Refusal needs both halves: with refuseText set, an event that is not cancelable still
    // returns false.
    bool dispatchTextEvent(const char* type, bool, bool cancelable, const std::u16string& text) override
    {
        heard.push_back({type, text, cancelable});
        return cancelable && refuseText;
    }
    void dispatchEvent(const char* type, bool, bool cancelable) override { heard.push_back({type, {}, cancelable}); }
    std::optional<std::string> copyRichText() override
    {
        heard.push_back({"copyRichText", {}, false});
        return richCopy;
    }
    // The text is kept even when the answer is a refusal, so a test can check what was offered as
    // well as what was taken.
    bool pasteRichText(const std::string& richText) override
    {
        heard.push_back({"pasteRichText", {}, false});
        pastedRich.push_back(richText);
        return takesRichPaste;
    }

    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            out.push_back(h.type);
        return out;
    }

    bool refuseText = false;
    std::optional<std::string> richCopy;
    bool takesRichPaste = false;
    std::vector<std::string> pastedRich;
    std::vector<Heard> heard;
};

class TestWindow : public FieldInputHost {
public:
    bool ownsSelection() override { return owns; }
    bool acceptsRelease() override { return accepts; }
    // With shift set, the shift key alone reads as held; other key codes are up whatever the test
    // sets.
    bool keyDown(int32_t keyCode) override { return keyCode == kShiftKey && shift; }
    bool nativeInputActive() override { return nativeInput; }
    void revealCaretRect(const SRECT& rect) override { revealed.push_back(rect); }
    void setImeSelection(int64_t start, int64_t length) override { imeSelections.push_back({start, length}); }
    void endImeComposition() override { ++endedCompositions; }

    bool owns = false;
    bool accepts = true;
    bool shift = false;
    bool nativeInput = false;
    std::vector<SRECT> revealed;
    std::vector<std::pair<int64_t, int64_t>> imeSelections;
    int32_t endedCompositions = 0;
};

} // namespace coreplayer::test

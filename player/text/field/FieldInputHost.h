#pragma once

// What the stage's window and view answer a text field that is being
// pointed at and typed into. The bodies are the phone's answers: password
// cells masked with U+25CF, selection gestures left to the field, releases
// accepted, no caret rectangles wanted, no key held, no native input
// active. A field without a host has no window.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class FieldInputHost {
public:
    static constexpr uint16_t kMaskChar = 0x25cf;
    static constexpr int32_t kShiftKey = 16;

    virtual ~FieldInputHost() = default;

    virtual bool masksPasswords() { return true; }
    virtual bool ownsSelection() { return false; }
    virtual bool acceptsRelease() { return true; }
    virtual bool wantsCaretRects() { return false; }
    virtual bool keyDown(int32_t keyCode) { return false; }
    // Off means typing overwrites.
    bool insertMode() const { return m_insertMode; }
    void toggleInsertMode() { m_insertMode = !m_insertMode; }

    // The view's native text input.
    virtual bool nativeInputActive() { return false; }
    // The caret in stage twips, to be kept visible above the keyboard.
    virtual void revealCaretRect(const SRECT& rect) {}
    virtual void setImeSelection(int64_t start, int64_t length) {}
    virtual void endImeComposition() {}

private:
    bool m_insertMode = true;
};

} // namespace coreplayer

#pragma once

// A text field that keeps its box, keyboard type and style sheet and counts
// the layouts and style sheet applications asked of it.

#include "player/display/RichEdit.h"

namespace coreplayer::test {

class RecordingRichEdit : public RichEdit {
public:
    explicit RecordingRichEdit(const SRECT& box) : m_box(box) {}

    SRECT box() const override { return m_box; }
    void setBox(const SRECT& box) override { m_box = box; }
    void requestLayout() override { ++layouts; }
    int32_t softKeyboardType() const override { return keyboardType; }
    void setSoftKeyboardType(int32_t type) override { keyboardType = type; }
    const void* styleSheetObject() const override { return styleSheet; }
    void reapplyStyleSheet() override { ++styleApplications; }

    int layouts = 0;
    int32_t keyboardType = 0;
    const void* styleSheet = nullptr;
    int styleApplications = 0;

private:
    SRECT m_box;
};

} // namespace coreplayer::test

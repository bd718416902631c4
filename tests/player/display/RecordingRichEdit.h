/*
 * Lets a test play the text field's part towards the display code: queries are answered from
 * public members the test sets beforehand, and calls that would act are counted, listed or stored
 * for it to read afterwards. No override calls the base class, lays out text or draws. Counters
 * and lists are not reset here, so a test that reuses a field compares running totals.
 */
#pragma once

// A text field that keeps its box, keyboard type and style sheet and counts
// the layouts and style sheet applications asked of it.

#include <vector>

#include "player/display/RichEdit.h"

namespace coreplayer::test {

class RecordingRichEdit : public RichEdit {
public:
    explicit RecordingRichEdit(const SRECT& box) : m_box(box) {}

    SRECT box() const override { return m_box; }
    // Changing the box counts no layout, so a rise in layouts means that the caller asked for one
    // itself.
    void setBox(const SRECT& box) override { m_box = box; }
    void requestLayout() override { ++layouts; }
    // The edge and colour references stay as the caller passed them, so the field adds nothing to
    // the picture.
    void buildEdges(RasterContext*, REdge*&, RColor*&) override { ++drawings; }
    void drawWithGpu(RasterContext*, GpuDrawing&) override { ++gpuDrawings; }
    bool drawsDeviceText() const override { return deviceText; }
    void drawDirect(CGBitmapSurface&, const SRECT& clip) override { directClips.push_back(clip); }
    void setDrawColorTransform(const ColorTransform& transform) override { drawnUnder = transform; }
    int32_t softKeyboardType() const override { return keyboardType; }
    void setSoftKeyboardType(int32_t type) override { keyboardType = type; }
    const void* styleSheetObject() const override { return styleSheet; }
    void reapplyStyleSheet() override { ++styleApplications; }
    std::optional<std::string> readVariable() override
    {
        // The read is counted whatever the answer. Until a test sets variableText the answer is
        // nullopt, which differs from an empty text.
        ++variableReads;
        return variableText;
    }
    void showVariableText(const std::optional<std::string>& text) override { shownVariableTexts.push_back(text); }
    void clearVariableText() override { ++variableClears; }
    bool handlePointer(int32_t x, int32_t y, int32_t mode, int32_t clickCount) override
    {
        // Recorded before answering, so a press the field declines is listed too.
        pointer.push_back({x, y, mode, clickCount});
        return takesPointer;
    }
    void followPointerOverLinks(int32_t x, int32_t y, bool buttonDown) override
    {
        // Stored in the same struct as presses; a move has no click count, so that member is 0.
        linkPointer.push_back({x, y, buttonDown ? 1 : 0, 0});
    }
    bool isReadOnly() const override { return readOnly; }
    bool hasLinks() const override { return link >= 0; }
    int32_t linkAt(int32_t, int32_t) const override { return link; }
    bool hasLinkAt(int32_t, int32_t) const override { return link >= 0; }
    int32_t caretIndex() const override { return 0; }
    bool caretRect(int32_t, SRECT& out) const override
    {
        // The rectangle is handed out even when it is empty and the answer is false. The index is
        // ignored.
        out = caret;
        return !caret.isEmpty();
    }
    bool suppressesTextCursor() const override { return noTextBeam; }
    bool retainsFocus() const override { return keepsFocus; }
    void onImageLoaded(SObject* object, SObject*, int32_t, int32_t) override { arrivedImages.push_back(object); }
    void leaveWithFocus(DisplayList*) override { ++focusedLeaves; }
    void setFocus(bool gained) override { focusChanges.push_back(gained); }
    void selectOnFocus(bool restoreLast) override { focusSelections.push_back(restoreLast); }
    bool selectingWithPointer() const override { return dragSelecting; }

    int layouts = 0;
    int drawings = 0;
    int gpuDrawings = 0;
    bool deviceText = false;
    // The clip of every direct drawing, in order.
    std::vector<SRECT> directClips;
    // Holds just the latest transform, as each call overwrites it.
    ColorTransform drawnUnder;
    int32_t keyboardType = 0;
    // Not owned; it is handed back as the same address.
    const void* styleSheet = nullptr;
    int styleApplications = 0;
    int variableReads = 0;
    std::optional<std::string> variableText;
    std::vector<std::optional<std::string>> shownVariableTexts;
    int variableClears = 0;
    struct Pointer {
        int32_t x, y, mode, clickCount;
    };
    std::vector<Pointer> pointer;
    // Moves over links: mode 1 with the button down.
    std::vector<Pointer> linkPointer;
    bool takesPointer = false;
    bool readOnly = false;
    // A negative value means no link. From 0 up, the field reports this link at every point, since
    // the coordinates are ignored.
    int32_t link = -1;
    SRECT caret;
    bool noTextBeam = false;
    bool keepsFocus = false;
    std::vector<SObject*> arrivedImages;
    int focusedLeaves = 0;
    // Gains (true) and losses of the focus, in order.
    std::vector<bool> focusChanges;
    // What the focus asked of the selection: true to restore the last one.
    std::vector<bool> focusSelections;
    bool dragSelecting = false;

private:
    SRECT m_box;
};

} // namespace coreplayer::test

#pragma once

// A stage's tree of display objects. This is the least form the display
// objects and the tag handlers need: the root node, the focus slots a torn
// down node must leave, the render request and the device-text mark.

#include "player/geom/SRect.h"

namespace coreplayer {

class SObject;

class DisplayList {
public:
    SObject* root() const { return m_root; }
    void setRoot(SObject* root) { m_root = root; }

    // The next frame pass draws this list.
    void requestRender() { m_renderRequested = true; }
    bool renderRequested() const { return m_renderRequested; }
    void clearRenderRequest() { m_renderRequested = false; }

    // Some text of the list is drawn with device fonts.
    void markDeviceTextUsed() { m_deviceTextUsed = true; }
    bool deviceTextUsed() const { return m_deviceTextUsed; }

    SObject* focusNode() const { return m_focusNode; }
    void setFocusNode(SObject* node) { m_focusNode = node; }
    SObject* secondFocusNode() const { return m_secondFocusNode; }
    void setSecondFocusNode(SObject* node) { m_secondFocusNode = node; }
    // The node whose focus rectangle is shown, and that rectangle.
    SObject* focusRectNode() const { return m_focusRectNode; }
    const SRECT& focusRect() const { return m_focusRect; }
    void showFocusRect(SObject* node, const SRECT& rect)
    {
        m_focusRectNode = node;
        m_focusRect = rect;
    }
    // The rectangle's area is redrawn, the slot and rectangle cleared.
    void clearFocusRect();

private:
    SObject* m_root = nullptr;
    SObject* m_focusNode = nullptr;
    SObject* m_secondFocusNode = nullptr;
    SObject* m_focusRectNode = nullptr;
    SRECT m_focusRect;
    bool m_renderRequested = false;
    bool m_deviceTextUsed = false;
};

} // namespace coreplayer

#pragma once

// What the view's button and focus tracker asks of a display list's
// hierarchy: the interactive object under the pointer, the focus the
// pointer moves and script may refuse, the buttons it tracks, the movies'
// kinds of script and the soft keyboard wishes of script objects.

#include "player/view/PointerRoutes.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;

namespace api {

class DisplayPointerRoutes final : public PointerRoutes {
public:
    // The list outlives the routes.
    explicit DisplayPointerRoutes(DisplayList& list) : m_list(list) {}

    bool broadcastClipEvent(uint32_t mask) override;
    bool broadcastMouseListeners(const char* method) override;
    SObject* hitTestInteractive(int32_t x, int32_t y) override;
    bool dispatchMouseFocusChange(SObject* target) override;
    void setFocusByMouse(SObject* object) override;
    bool updateButtonState(SObject* object, bool buttonDown, int32_t kind) override;
    SObject* trackedObject(bool scriptTracked) override;
    bool runsCurrentScript(SObject* object) override;
    bool hasOwnMovie(SObject* object) override;
    bool hasButtonModeAncestor(SObject* object) override;
    bool needsSoftKeyboard(SObject* object) override;
    SRECT softKeyboardInputArea(SObject* object) override;
    void debuggerSafePoint() override;

private:
    DisplayList& m_list;
};

} // namespace api
} // namespace coreplayer

#pragma once

// The native editor's side of a player: the field it edits is the one that
// holds the text focus of the display list the stage view shows, its work runs inside
// the player's entry guard, and what the user does reaches the field's
// script object as the events a typed field raises.

#include "platform/ios/textedit/TextEditController.h"

namespace coreplayer {
class CorePlayer;
class DisplayList;
class ViewClient;
}

namespace vyr {

class PlayerTextEditHost final : public TextEditHost {
public:
    // list: the display list of the player that the stage view shows;
    // view: the player's view client, which answers for full screen, null
    // for a player never shown full screen. All must outlive the host.
    PlayerTextEditHost(coreplayer::CorePlayer& player, coreplayer::DisplayList& list, coreplayer::ViewClient* view);

    coreplayer::RichEditField* focusedField() override;
    bool fullScreenWithoutInteraction() override;
    bool guarded(const std::function<void()>& work) override;
    bool softKeyboardActivating() override;
    void softKeyboardActivated(const coreplayer::SRECT& keyboard) override;
    void softKeyboardDeactivated(int32_t triggerType) override;
    void textChanged(coreplayer::RichEditField& field) override;
    void markDirty(coreplayer::RichEditField& field) override;
    void enterPressedAndFocusCleared() override;
    // The stage keeps its place: this window has no stage view controller
    // that scrolls.
    void scrollRectIntoView(const host::ViewRect&, const host::ViewRect&) override {}
    bool isReorienting() override { return false; }
    EditorScreen screen() override { return {}; }

private:
    // A soft-keyboard event of the focused field's script object; true when
    // a listener prevented it.
    bool softKeyboardEvent(const char* type, bool cancelable, const char* triggerType);

    coreplayer::CorePlayer& m_player;
    coreplayer::DisplayList& m_list;
    coreplayer::ViewClient* m_view;
};

} // namespace vyr

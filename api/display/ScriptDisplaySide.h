#pragma once

// What the display list's insertion and removal ask of a player's script
// objects, as the script API answers: the display events ("added" and
// "removed" bubble from the node, "addedToStage" and "removedFromStage"
// reach its whole subtree; the added-to-stage hook registers the render
// listeners the subtree took while off the stage), the script errors of
// misuse, the player's queues of script work (a node they name stays
// alive) and the focus of the player's main display list, which goes with
// a removed node. A script object reads its parent through its node, so
// there is no link of its own to cut.

#include "player/swf/DisplayScriptSide.h"

namespace coreplayer::api {

class ScriptDisplaySide : public DisplayScriptSide {
public:
    explicit ScriptDisplaySide(CorePlayer* player) : m_player(player) {}

    void dispatchDisplayEvent(SObject* node, int32_t event) override;
    // In the player's toplevel: the code that misused the display list runs there.
    void raiseError(int32_t id) override;
    void detachFromParent(SObject*) override {}
    // The core's unbinding (PlayerVmCore::unbindFromParentProperty); a
    // script error on the way is dropped: the removal goes on.
    void unbindNameFromParent(SObject* node) override;
    // The script object holds its node through the collector only.
    bool scriptObjectReleasable(const SObject*) const override { return true; }
    bool displayObjectListsEmpty() const override;
    void removeSubtreeFromLists(SObject* node) override;
    SObject* focusedNode() const override;
    // The text focus and the highlight go, without focus events.
    void clearFocus() override;
    bool focusMustGo(const SObject*) const override { return true; }
    bool isShape(const SObject* node) const override;

private:
    CorePlayer* m_player;
};

} // namespace coreplayer::api

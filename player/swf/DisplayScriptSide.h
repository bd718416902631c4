#pragma once

// What removing and inserting display objects asks of the script side of a
// script-VM movie: the display events of a node's script object, the script
// errors of misuse, the script object's own parent link and life, the
// script core's lists of display objects and the script focus. The script
// core implements it; a player without one has none (TagDispatchHost).

#include <cstdint>
#include <memory>

namespace coreplayer {

class CorePlayer;
class SObject;

class DisplayScriptSide {
public:
    enum Event : int32_t { kAdded = 7, kAddedToStage = 8, kRemoved = 93, kRemovedFromStage = 94 };
    enum Error : int32_t { kRemovalReentered = 2094, kAddedIntoOwnDescendant = 2150 };

    virtual ~DisplayScriptSide() = default;

    // To the node's script object; kAdded and kRemoved bubble, kAddedToStage
    // runs the added-to-stage hook first.
    virtual void dispatchDisplayEvent(SObject* node, int32_t event) = 0;
    // Raised as the script error with the id; the caller goes on or stops
    // as the operation says.
    virtual void raiseError(int32_t id) = 0;
    // The script object forgets its parent's script object.
    virtual void detachFromParent(SObject* node) = 0;
    // A child the timeline removes: its parent's property of its instance
    // name, bound when the child was placed, no longer holds it.
    virtual void unbindNameFromParent(SObject* node) = 0;
    // The script object's state lets its node go.
    virtual bool scriptObjectReleasable(const SObject* node) const = 0;
    // The core's two lists of display objects are empty.
    virtual bool displayObjectListsEmpty() const = 0;
    virtual void removeSubtreeFromLists(SObject* node) = 0;
    // The node whose script object has the script focus; null when none.
    virtual SObject* focusedNode() const = 0;
    virtual void clearFocus() = 0;
    // The display list's focus must go with the node.
    virtual bool focusMustGo(const SObject* node) const = 0;
    // The node's script object is a Shape, which runs on its container's timeline.
    virtual bool isShape(const SObject* node) const = 0;
};

// The script API registers how it makes a player's side from a module
// initialiser, as it does its event receivers; a second registration stops
// the process.
using DisplayScriptSideFactory = std::unique_ptr<DisplayScriptSide> (*)(CorePlayer* player);
void registerDisplayScriptSideFactory(DisplayScriptSideFactory factory);
// Null until the script API registered its factory.
std::unique_ptr<DisplayScriptSide> makeDisplayScriptSide(CorePlayer* player);

} // namespace coreplayer

#pragma once

// A display object as pointer input, target paths and the frame's queues
// reach it before the display list reaches the core: the display nodes
// implement it. A node that goes tells the player (CorePlayer::forgetDisplayNode),
// which drops every pointer state that named it; one the collector frees
// unannounced is dropped when its sweep begins (collectedNow).

#include <cstdint>
#include <string>

namespace coreplayer {

class AccessContext;
class PointerDisplayList;
class ScriptEventReceiver;

class DisplayNode {
public:
    virtual ~DisplayNode() = default;
    // The sweep that has begun frees the node: nothing may name it after.
    virtual bool collectedNow() const { return false; }
    // The collector object the node is, which pointer state holds weakly;
    // null for a node outside the collector.
    virtual const void* collectorObject() const { return nullptr; }
    // Null for the display list's root, the stage.
    virtual DisplayNode* parent() const = 0;
    // The root of the movie the node belongs to is the node itself.
    virtual bool isMovieRoot() const = 0;
    virtual bool onStage() const = 0;
    // The display list the node is drawn on; null for none.
    virtual PointerDisplayList* pointerList() const { return nullptr; }
    // Null for a node without a script object.
    virtual ScriptEventReceiver* scriptObject() const = 0;
    // A node may have a script object before the event API reaches it as a receiver.
    virtual bool hasScriptObject() const { return scriptObject() != nullptr; }
    virtual const AccessContext* accessContext() const = 0;
    virtual bool doubleClickEnabled() const { return false; }
    // A button that tracks as a menu takes the release as its own.
    virtual bool tracksAsMenu() const { return false; }
    // A text field that lets pointer events through to nothing.
    virtual bool suppressesPointerEvents() const { return false; }

    // Target paths: the node's character, its instance name (false when the
    // name is not a string), the mark that keeps it out of paths, and the
    // level of a level's root.
    virtual bool hasCharacter() const = 0;
    virtual int32_t characterKind() const = 0;
    virtual bool instanceName(std::string& out) const = 0;
    virtual bool excludedFromPaths() const = 0;
    virtual int32_t level() const = 0;

    // Dragging: the translation in the parent's twips, and points between
    // the parent's twips and the pointer's positions, which lie beyond the
    // display list's stage transform (the view's pixels).
    virtual void translation(int32_t& x, int32_t& y) const = 0;
    virtual void setTranslation(int32_t x, int32_t y) = 0;
    virtual void parentFromStage(double& x, double& y) const = 0;
    virtual void stageFromParent(double& x, double& y) const = 0;

    // The frame's queued actions: the tree's order, and the script work the
    // API classes do for a node. A construction or frame script may raise a
    // script error, which the player's try frame takes.
    virtual int32_t childCount() const = 0;
    virtual DisplayNode* childAt(int32_t index) const = 0;
    virtual bool createdByScript() const = 0;
    // Queue order stops climbing at a node that carries this flag.
    virtual bool sortRoot() const = 0;
    // Makes the node's script object of its symbol's or its kind's class;
    // false when the node gets none.
    virtual bool constructScriptObject() = 0;
    // A named timeline child is a property of its parent's script object.
    virtual bool instanceNameGenerated() const = 0;
    virtual void bindToParentProperty() = 0;
    // A movie's root made its script object: its loader gets the content;
    // later in the frame the movie announces it is initialised.
    virtual void contentConstructed() = 0;
    virtual void announceInitialised() = 0;
    virtual bool hasFrameScriptForCurrentFrame() const = 0;
    virtual void runFrameScript() = 0;
    virtual void completePendingGoto() = 0;
};

// A movie's timeline as target paths see it: its display object (null
// for a level not shown yet), its level, and the paths it keeps.
class PathTimeline {
public:
    struct Cache {
        bool hasSlashPath = false;
        bool hasDotPath = false;
        std::string slashPath;
        std::string dotPath;
    };

    virtual ~PathTimeline() = default;
    virtual DisplayNode* displayObject() const = 0;
    virtual int32_t level() const = 0;
    virtual Cache& pathCache() = 0;
};

// The display list of a stage as pointer input sees it.
class PointerDisplayList {
public:
    virtual ~PointerDisplayList() = default;
    // As a node's: the sweep that has begun frees the list.
    virtual bool collectedNow() const { return false; }
    virtual DisplayNode* stage() = 0;
    // The topmost interactive node under the pointer's position (the view's
    // pixels); null for none.
    virtual DisplayNode* hitTest(int32_t x, int32_t y) = 0;
    // The same with a node and its subtree passed over: what a dragged
    // object is dropped on.
    virtual DisplayNode* hitTestExcluding(int32_t x, int32_t y, const DisplayNode* excluded) = 0;

    // After a frame, what lies under a resting pointer is checked again on a
    // list whose view exists, whose window is shown and which is not
    // selecting text with the pointer; the view's last pointer state is
    // kNoPointer, kPointerUp or kPointerDown; the list is under the pointer;
    // the view takes the pointer's position anew before the check.
    enum PointerState : int32_t { kNoPointer = -1, kPointerUp = 0, kPointerDown = 1 };
    virtual bool pointerRefreshable() const = 0;
    virtual int32_t lastPointerState() const = 0;
    virtual bool underPointer() const = 0;
    virtual void updatePointerPosition() = 0;
};

} // namespace coreplayer

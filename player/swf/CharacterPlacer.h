#pragma once

// Placing characters: every display object a timeline, a button state or a
// script makes comes from placeCharacter(), which links a node into its
// parent's children by depth and gives it its transform, colour, cache
// settings, name and, for sprites, a timeline that has built its first
// frame. moveCharacter() changes the object at a depth as a move record
// asks; removal is ChildRemoval's.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class RenderTarget;
class SObject;
class ScriptThread;
class TagDispatchHost;
struct PlaceInfo;

class CharacterPlacer {
public:
    // Null when refused: a depth taken in SWF 6 and later content, a
    // corrupted child order, or no character.
    static SObject* placeCharacter(CorePlayer* player, SObject* parent, const PlaceInfo& info);
    // Null when no object is at the depth or a script controls it.
    static SObject* moveCharacter(SObject* parent, const PlaceInfo& info);
    // First-frame initialisation of an older-engine node: a sprite's Load
    // step is queued before its first frame places its children. Nodes
    // placed inside a timeline that rebuilds wait for its merge.
    static void initializeNewObject(SObject* node);
    // The script core makes the node's script object later in the frame;
    // the node stays held meanwhile.
    static void queueConstruction(TagDispatchHost& host, SObject* node);

private:
    static bool findInsertionPoint(SObject* parent, const PlaceInfo& info, SObject*& previous, SObject*& next);
    static void link(SObject* parent, SObject* node, SObject* previous, SObject* next);
    static void applyCacheSettings(CorePlayer* player, SObject* node, const PlaceInfo& info, bool moving);
    static void takeFilters(RenderTarget& cache, const PlaceInfo& info, bool moving);
    static void name(SObject* node, const PlaceInfo& info);
    // A registered timeline of the node's character's movie on the node.
    static ScriptThread* newOwnTimeline(SObject* parent, SObject* node);
    static void startSpriteTimeline(SObject* parent, SObject* node, const PlaceInfo& info);
    static void installClipActions(ScriptThread& thread, TagDispatchHost& host, const PlaceInfo& info);
    static void takeInitObject(ScriptThread& thread, const PlaceInfo& info);
    static void startFramelessTimeline(SObject* parent, SObject* node);
    static void startButton(SObject* parent, SObject* node);
};

} // namespace coreplayer

#pragma once

// The native part of a script Sprite, and of MovieClip and the content's
// subclasses: the node it shows (checked against the character its class
// is bound to), button mode and the button variables the player's button
// logic reads on the node, the hit area, dragging, the mix of its
// timeline's streaming sound, and the binding of its named timeline
// children to its properties.

#include <cstddef>
#include <cstdint>

#include "api/display/DisplayObjectContainerObject.h"
#include "api/display/GraphicsOwnerObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class RectangleObject;

class SpriteObject : public GraphicsOwnerObject<DisplayObjectContainerObject> {
public:
    using GraphicsOwnerObject<DisplayObjectContainerObject>::GraphicsOwnerObject;

    // The instance factory of Sprite and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The constructor's work once the base constructors ran: a sprite that
    // script made with new gets a node for the character its class is bound
    // to (the calling movie's script sprite when none is); a node whose
    // character is no sprite or movie root stops the player with
    // InvalidSWFError 2136. Outside any movie's code no node is made.
    void bindSpriteNode(razuvez::MethodEnv* env);
    // Each child of the node without a script object gets one (what its
    // construction raises is reported), and a named child becomes this
    // sprite's property of its name (what that raises reaches the caller).
    virtual void bindNamedChildren(razuvez::MethodEnv* env);

    // Until script sets tabEnabled, a sprite takes part in tab order as a button.
    bool defaultTabEnabled() const override { return hasDisplayFlag(kButtonMode); }

    // ---- Natives -------------------------------------------------------------------

    static void constructChildren(SpriteObject* self, razuvez::MethodEnv* env);
    static bool getButtonMode(SpriteObject* self, razuvez::MethodEnv* env);
    // A change makes the display list look at the mouse afresh.
    static void setButtonMode(SpriteObject* self, bool value, razuvez::MethodEnv* env);
    static bool getUseHandCursor(SpriteObject* self, razuvez::MethodEnv* env);
    static void setUseHandCursor(SpriteObject* self, bool value, razuvez::MethodEnv* env);
    static SpriteObject* getHitArea(SpriteObject* self, razuvez::MethodEnv* env);
    static void setHitArea(SpriteObject* self, SpriteObject* value, razuvez::MethodEnv* env);
    // Bounds become whole stage pixels, each edge truncated toward zero.
    static void startDrag(SpriteObject* self, bool lockCenter, RectangleObject* bounds, razuvez::MethodEnv* env);
    // Ends the player's drag, whichever sprite it moves.
    static void stopDrag(SpriteObject* self, razuvez::MethodEnv* env);
    static void startTouchDrag(SpriteObject* self, int32_t touchPointId, bool lockCenter, RectangleObject* bounds,
                               razuvez::MethodEnv* env);
    static void stopTouchDrag(SpriteObject* self, int32_t touchPointId, razuvez::MethodEnv* env);
    // What lay under the pointer when this sprite's drag last moved or ended.
    static razuvez::VmObject* getDropTarget(SpriteObject* self, razuvez::MethodEnv* env);
    // A new SoundTransform with the mix of the sprite's timeline's stream.
    static razuvez::Atom getSoundTransform(SpriteObject* self, razuvez::MethodEnv* env);
    // Gains are stored as whole percentages, truncated toward zero.
    static void setSoundTransform(SpriteObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env);

private:
    // Whether the node may show a sprite: its own timeline over a sprite or
    // a movie root; a shape's record passes for content old enough.
    bool showsSprite(const SObject* node) const;

    // Null until script gives one.
    SpriteObject* m_hitArea = nullptr;
};

} // namespace coreplayer::api

#pragma once

// The native part of a script DisplayObject and of every display class: the
// node that shows it, bound both ways. Its events travel through the
// node's ancestors, and its frame broadcasts come from the node's display list.
// The geometry natives go through the player's property model, so that both
// script engines see one set of rules; an object without a node reads 0,
// false or null and ignores writes.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class VmCore;
}

namespace coreplayer {
class SecurityContext;
}

namespace coreplayer::api {

class MatrixObject;
class PointObject;
class RectangleObject;
class TransformObject;
class Vector3DObject;

class DisplayObjectObject : public EventDispatcherObject {
public:
    // The switches of displayFlags.
    static constexpr uint32_t kMouseEnabled = 1u << 0;
    static constexpr uint32_t kMouseChildren = 1u << 1;
    static constexpr uint32_t kIsMovieClip = 1u << 2;
    static constexpr uint32_t kBoundToExistingNode = 1u << 3;
    static constexpr uint32_t kDoubleClickEnabled = 1u << 4;
    static constexpr uint32_t kNeedsSoftKeyboard = 1u << 5;
    static constexpr uint32_t kButtonMode = 1u << 6;
    static constexpr uint32_t kNamedChildrenBound = 1u << 7;
    static constexpr uint32_t kIsInternalView = 1u << 8;
    // A text field of type "input": focus and the soft keyboard treat it as
    // a place to type.
    static constexpr uint32_t kInputText = 1u << 9;

    DisplayObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~DisplayObjectObject() override;

    // The instance factory of DisplayObject and of its subclasses without a
    // native part of their own; the three abstract display classes refuse.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // ArgumentError 2012 for DisplayObject, InteractiveObject and
    // DisplayObjectContainer themselves: only their subclasses show anything.
    static void refuseAbstractClass(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until a node is bound.
    SObject* displayNode() const { return m_node; }
    // The node shows this object from now on, and this object is the node's
    // script object.
    void bindDisplayNode(SObject* node);
    // The node the player made this object for: its name stays the
    // timeline's, and its placement's metadata becomes the object's.
    void bindExistingNode(SObject* node);
    // The node and this object no longer show each other.
    void unbindDisplayNode();

    bool hasDisplayFlag(uint32_t flag) const { return (m_displayFlags & flag) != 0; }
    // The LoaderInfo of the movie the object's root shows; null without a root.
    razuvez::VmObject* findLoaderInfo();
    // The LoaderInfo a movie's root made for itself; counted.
    razuvez::VmObject* rootLoaderInfo() const { return m_rootLoaderInfo; }
    void setRootLoaderInfo(razuvez::VmObject* info);
    void setDisplayFlag(uint32_t flag, bool on) { m_displayFlags = on ? m_displayFlags | flag : m_displayFlags & ~flag; }

    // The sandbox of the code that made the object; the movie reader gives
    // the stage its movie's.
    SecurityContext* creatorContext() const { return m_creatorContext; }
    const SecurityContext* creatorSecurityContext() const override { return m_creatorContext; }
    void setCreatorContext(SecurityContext* context);

    SObject* coreNode() const override { return m_node; }
    // Set by the runtime on the sprites that host its native text-input and
    // web views.
    void markInternalView() { setDisplayFlag(kIsInternalView, true); }
    bool isInternalView() const override { return hasDisplayFlag(kIsInternalView); }
    DisplayList* broadcastDisplayList() const override;
    // The player's mouse, touch and gesture input hit this object.
    bool dispatchPointerEvent(const PointerEvent& event) override;
    bool dispatchFocusChange(bool focusIn, ScriptEventReceiver* related, uint32_t keyCode) override;
    bool dispatchMouseFocusChange(ScriptEventReceiver* related) override;
    bool dispatchKeyFocusChange(ScriptEventReceiver* related) override;

    bool doubleClickEnabled() const override { return hasDisplayFlag(kDoubleClickEnabled); }
    bool mouseEnabled() const override { return hasDisplayFlag(kMouseEnabled); }
    bool mouseChildren() const override { return hasDisplayFlag(kMouseChildren); }

    // ---- Coordinates and hit tests (DisplayObjectCoordinates.cpp) ----------------

    static razuvez::VmObject* globalToLocal(DisplayObjectObject* self, PointObject* point, razuvez::MethodEnv* env);
    static razuvez::VmObject* localToGlobal(DisplayObjectObject* self, PointObject* point, razuvez::MethodEnv* env);
    // Strokes included.
    static razuvez::VmObject* getBounds(DisplayObjectObject* self, DisplayObjectObject* targetCoordinateSpace,
                                        razuvez::MethodEnv* env);
    // Strokes left out.
    static razuvez::VmObject* getRect(DisplayObjectObject* self, DisplayObjectObject* targetCoordinateSpace,
                                      razuvez::MethodEnv* env);
    static razuvez::Atom globalToLocal3D(DisplayObjectObject* self, PointObject* point, razuvez::MethodEnv* env);
    static razuvez::VmObject* local3DToGlobal(DisplayObjectObject* self, Vector3DObject* position,
                                              razuvez::MethodEnv* env);
    // The point (pixels of the main movie's root) against the stage bounds
    // or, with shapeFlag, the drawing; without usePoint, obj's stage bounds
    // against this object's.
    static bool hitTest(DisplayObjectObject* self, bool usePoint, double x, double y, bool shapeFlag,
                        DisplayObjectObject* obj, razuvez::MethodEnv* env);

    // ---- Rendering settings (DisplayObjectRendering.cpp) ---------------------------

    // New script filters over copies of the node's; empty without a cache.
    static razuvez::ArrayObject* getFilters(DisplayObjectObject* self, razuvez::MethodEnv* env);
    // Copies of the filters become the node's list; an element that is no
    // filter raises ArgumentError 2005, keeping those before it.
    static void setFilters(DisplayObjectObject* self, razuvez::ArrayObject* filters, razuvez::MethodEnv* env);
    // An object with filters reads as cached; writing false makes no cache.
    static bool getCacheAsBitmap(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setCacheAsBitmap(DisplayObjectObject* self, bool on, razuvez::MethodEnv* env);
    // The colour without its top byte, or null.
    static razuvez::Atom getOpaqueBackground(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setOpaqueBackground(DisplayObjectObject* self, razuvez::Atom colour, razuvez::MethodEnv* env);
    // Whole pixels: corners rounded half to even on the way in.
    static razuvez::VmObject* getScrollRect(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setScrollRect(DisplayObjectObject* self, RectangleObject* rect, razuvez::MethodEnv* env);
    // "opaque" is accepted and reads null; unknown names raise 2008.
    static razuvez::String* getBlendMode(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setBlendMode(DisplayObjectObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    // The code of a blend mode's name ("opaque" 0, "normal" 1, ...); -1 for
    // a name that is none.
    static int32_t blendModeCode(razuvez::VmCore* core, razuvez::String* name);
    // The shader service makes no blend programs, so the shader is only
    // kept.
    static void setBlendShader(DisplayObjectObject* self, razuvez::Atom shader, razuvez::MethodEnv* env);
    // A new Transform at every read.
    static razuvez::Atom getTransform(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setTransform(DisplayObjectObject* self, TransformObject* transform, razuvez::MethodEnv* env);
    // ArgumentError 2004, the grid kept, when the grid cannot lay out the
    // object.
    static razuvez::VmObject* getScale9Grid(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setScale9Grid(DisplayObjectObject* self, RectangleObject* grid, razuvez::MethodEnv* env);
    // ArgumentError 2004, and none kept, for a matrix without inverse.
    static razuvez::VmObject* getCacheAsBitmapMatrix(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setCacheAsBitmapMatrix(DisplayObjectObject* self, MatrixObject* matrix, razuvez::MethodEnv* env);

    // ---- Natives ------------------------------------------------------------------

    // The depth properties' numbers, after the player's own.
    static constexpr int32_t kPropertyZ = 22;
    static constexpr int32_t kPropertyRotationX = 23;
    static constexpr int32_t kPropertyRotationY = 24;
    static constexpr int32_t kPropertyRotationZ = 25;
    static constexpr int32_t kPropertyScaleZ = 26;

    // The player's property numbers, read and written in pixels and degrees;
    // in 3-D mode position, rotations and scales are the transform in depth's.
    template <int32_t Index>
    static double getNumber(DisplayObjectObject* self, razuvez::MethodEnv*)
    {
        double value = 0;
        return self->depthValue(Index, value) ? value : self->numberProperty(Index);
    }
    template <int32_t Index>
    static void setNumber(DisplayObjectObject* self, double value, razuvez::MethodEnv*)
    {
        if (!self->setDepthValue(Index, value))
            self->setNumberProperty(Index, value);
    }
    // Scales and alpha as fractions of the player's percent.
    template <int32_t Index>
    static double getScale(DisplayObjectObject* self, razuvez::MethodEnv*)
    {
        double value = 0;
        return self->depthValue(Index, value) ? value : self->numberProperty(Index) / 100;
    }
    template <int32_t Index>
    static void setScale(DisplayObjectObject* self, double value, razuvez::MethodEnv*)
    {
        if (!self->setDepthValue(Index, value))
            self->setNumberProperty(Index, value * 100);
    }
    static bool getVisible(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setVisible(DisplayObjectObject* self, bool visible, razuvez::MethodEnv* env);

    static razuvez::String* getName(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setName(DisplayObjectObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static razuvez::VmObject* getRoot(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getStage(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getParent(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getMask(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setMask(DisplayObjectObject* self, razuvez::VmObject* mask, razuvez::MethodEnv* env);
    static razuvez::Atom getMetaData(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setMetaData(DisplayObjectObject* self, razuvez::Atom value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getAccessibilityProperties(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static void setAccessibilityProperties(DisplayObjectObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    // Null until movies are given their LoaderInfo objects.
    static razuvez::Atom getLoaderInfo(DisplayObjectObject* self, razuvez::MethodEnv* env);

private:
    double numberProperty(int32_t index) const;
    void setNumberProperty(int32_t index, double value);
    // The value of a property the transform in depth answers (scales as
    // fractions): false for one the flat path answers.
    bool depthValue(int32_t index, double& value) const;
    // A write of z, a rotation about x or y, rotationZ or scaleZ puts the
    // node into 3-D mode first. False for a write the flat path makes.
    bool setDepthValue(int32_t index, double value);
    // The Matrix3D live on the node follows a write of its properties.
    void refreshLiveMatrix();
    // The display object a node shows, when it shows one.
    static DisplayObjectObject* displayObjectOf(const SObject* node);
    [[noreturn]] static void throwParentAccessError(razuvez::MethodEnv* env, SecurityContext* caller,
                                                    SecurityContext* owner);

    SObject* m_node = nullptr;
    SecurityContext* m_creatorContext = nullptr;
    // Counted.
    razuvez::VmObject* m_metaData = nullptr;
    razuvez::VmObject* m_accessibilityProperties = nullptr;
    razuvez::VmObject* m_rootLoaderInfo = nullptr;
    razuvez::VmObject* m_blendShader = nullptr;
    uint32_t m_displayFlags = kMouseEnabled | kMouseChildren;
};

} // namespace coreplayer::api

#pragma once

// The native part of a script DisplayObject and of every display class: the
// node that shows it, bound both ways. Its events travel through the
// node's ancestors, and its frame broadcasts come from the node's display list.

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class PointObject;

class DisplayObjectObject : public EventDispatcherObject {
public:
    // The switches of displayFlags that input and containers use.
    static constexpr uint32_t kMouseEnabled = 1u << 0;
    static constexpr uint32_t kMouseChildren = 1u << 1;
    static constexpr uint32_t kDoubleClickEnabled = 1u << 4;
    static constexpr uint32_t kNeedsSoftKeyboard = 1u << 5;

    DisplayObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    // The instance factory of DisplayObject and of its subclasses without a
    // native part of their own.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until a node is bound.
    SObject* displayNode() const { return m_node; }
    // The node shows this object from now on, and this object is the node's
    // script object.
    void bindDisplayNode(SObject* node);

    SObject* coreNode() const override { return m_node; }
    // Set by the runtime on the sprites that host its native text-input and
    // web views.
    void markInternalView() { m_internalView = true; }
    bool isInternalView() const override { return m_internalView; }
    DisplayList* broadcastDisplayList() const override;
    // The player's mouse, touch and gesture input hit this object.
    bool dispatchPointerEvent(const PointerEvent& event) override;

    bool hasDisplayFlag(uint32_t flag) const { return (m_displayFlags & flag) != 0; }
    void setDisplayFlag(uint32_t flag, bool on) { m_displayFlags = on ? m_displayFlags | flag : m_displayFlags & ~flag; }
    bool doubleClickEnabled() const override { return hasDisplayFlag(kDoubleClickEnabled); }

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
    static razuvez::VmObject* local3DToGlobal(DisplayObjectObject* self, razuvez::Atom position, razuvez::MethodEnv* env);
    // The point (pixels of the main movie's root) against the stage bounds
    // or, with shapeFlag, the drawing; without usePoint, obj's stage bounds
    // against this object's.
    static bool hitTest(DisplayObjectObject* self, bool usePoint, double x, double y, bool shapeFlag,
                        DisplayObjectObject* obj, razuvez::MethodEnv* env);

private:
    SObject* m_node = nullptr;
    uint32_t m_displayFlags = kMouseEnabled | kMouseChildren;
    bool m_internalView = false;
};

} // namespace coreplayer::api

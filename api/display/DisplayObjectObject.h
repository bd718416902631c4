#pragma once

// The native part of a script DisplayObject and of every display class: the
// node that shows it, bound both ways. Its events travel through the
// node's ancestors, and its frame broadcasts come from the node's display list.

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class DisplayObjectObject : public EventDispatcherObject {
public:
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

private:
    SObject* m_node = nullptr;
    bool m_internalView = false;
};

} // namespace coreplayer::api

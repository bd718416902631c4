#pragma once

// The native part of a script ContextMenu: a menu that, made by content of
// SWF version 10 or later, carries its clipboard items object.

#include "api/display/MenuObject.h"

namespace coreplayer::api {

class ContextMenuObject final : public MenuObject {
public:
    ContextMenuObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ContextMenuObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // IllegalOperationError 3731 on a worker's player.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // Null for a menu made by content before version 10.
    razuvez::VmObject* clipboardItems() const { return m_clipboardItems; }

private:
    razuvez::VmObject* m_clipboardItems = nullptr;
};

} // namespace coreplayer::api

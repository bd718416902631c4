#pragma once

// The name record of a node whose name lies outside the public namespace or
// that carries a notification function. A node keeps it once it has one.

#include <cstddef>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class Namespace;
class String;
class VmObject;

class XmlNodeAux : public TVgc::GCTraceableObject {
public:
    static XmlNodeAux* create(TVgc::GC* gc, String* name, Namespace* ns);
    ~XmlNodeAux() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    String* name() const { return m_name; }
    Namespace* ns() const { return m_namespace; }
    void setName(String* name, Namespace* ns);
    VmObject* notification() const { return m_notification; }
    void setNotification(VmObject* function);

private:
    XmlNodeAux() = default;

    String* m_name = nullptr;
    Namespace* m_namespace = nullptr;
    VmObject* m_notification = nullptr;
};

} // namespace razuvez

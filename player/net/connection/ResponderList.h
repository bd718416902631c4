#pragma once

// The responders of a connection's calls that wait for their answers, each
// with its transaction id, newest first. The list is a collector root that
// holds a counted reference to every responder it keeps.

#include <cstdint>
#include <list>

#include "vm/core/Atom.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class ResponderList final : public TVgc::GCRoot {
public:
    explicit ResponderList(TVgc::GC* gc) : GCRoot(gc, Tracing::Exact) {}
    ~ResponderList() override;
    ResponderList(const ResponderList&) = delete;
    ResponderList& operator=(const ResponderList&) = delete;

    void add(int32_t id, razuvez::VmObject* responder);
    // The responder of the id, or null.
    razuvez::VmObject* find(int32_t id) const;
    // True when the id had a record.
    bool remove(int32_t id);
    void clear();
    size_t size() const { return m_records.size(); }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    struct Record {
        int32_t id;
        razuvez::VmObject* responder;
    };
    // A list: its records stay where they are, so their slots stay valid.
    std::list<Record> m_records;
};

} // namespace coreplayer

#pragma once

// A native worker's counted hold on the script object it reports to: while
// the hold lives the object is neither collected nor reaped at a zero count.

#include <cstdint>
#include <memory>

#include "vm/gc/GCRoot.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer::api {

class ScriptObjectHold final : public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    explicit ScriptObjectHold(razuvez::VmObject* object);
    ~ScriptObjectHold() override;
    ScriptObjectHold(const ScriptObjectHold&) = delete;
    ScriptObjectHold& operator=(const ScriptObjectHold&) = delete;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    razuvez::VmObject* m_object = nullptr;
};

// Holds counted by the one who asks: the object is held from the first
// hold to the release that balances it.
class CountedScriptHold {
public:
    explicit CountedScriptHold(razuvez::VmObject* object) : m_object(object) {}
    void hold();
    void release();

private:
    razuvez::VmObject* m_object;
    int32_t m_holds = 0;
    std::unique_ptr<ScriptObjectHold> m_hold;
};

} // namespace coreplayer::api

#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tests/Eventually.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"

namespace razuvez {

// An isolate whose code is a C++ callback, run on the isolate's thread; it
// records every state it is told of (under the aggregate's state lock).
class CallbackIsolate final : public Isolate {
public:
    using Body = std::function<void(CallbackIsolate*)>;

    CallbackIsolate(int32_t id, int32_t parentId, Aggregate* aggregate, Body body)
        : Isolate(id, parentId, aggregate), m_body(std::move(body))
    {
    }

    void runCode() override
    {
        if (m_body)
            m_body(this);
        aggregate()->isolateFinished(this);
    }
    void stateChanged(int32_t state) override { states.push_back(state); }
    // A plain Object stands for the worker.
    VmObject* newWorkerObject(Toplevel* toplevel) override
    {
        VmObject* objectClass = toplevel->builtinClass(Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        VmObject* made = atomObject(objectClass->construct(0, argv));
        toplevel->wrapperFor(this, made);
        return made;
    }

    std::vector<int32_t> states;

private:
    Body m_body;
};

// Makes CallbackIsolates running the body set last.
class CallbackIsolateFactory final : public IsolateFactory {
public:
    Isolate* newIsolate(int32_t id, int32_t parentId, Aggregate* aggregate) override
    {
        return new CallbackIsolate(id, parentId, aggregate, body);
    }

    CallbackIsolate::Body body;
};

} // namespace razuvez

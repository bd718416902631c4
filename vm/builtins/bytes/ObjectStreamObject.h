#pragma once

// The native instance of ObjectInput, ObjectOutput and DynamicPropertyOutput:
// a script object bound, for the length of one readExternal, writeExternal
// or writeDynamicProperties call, to the AMF3 session that made it and to
// that session's stream. Outside the call it is bound to nothing.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {

class Amf3Session;
class DataInput;
class DataOutput;
class DynamicPropertySink;

class ObjectStreamObject final : public VmObject {
public:
    ObjectStreamObject(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate) {}

    Amf3Session* session() const { return m_session; }
    DataInput* input() const { return m_input; }
    DataOutput* output() const { return m_output; }

    void bindInput(Amf3Session* session, DataInput* input);
    void bindOutput(Amf3Session* session, DataOutput* output);
    // A DynamicPropertyOutput of another encoding writes through the sink.
    void bindPropertySink(DynamicPropertySink* sink) { m_propertySink = sink; }
    DynamicPropertySink* propertySink() const { return m_propertySink; }
    void unbind();

    // function.call(receiver, args...) while bound; the binding goes when
    // the call ends, also when it raises, and the error travels on.
    Atom callWhileBound(Atom function, int32_t argc, Atom* argv);

private:
    // Stack objects of the running AMF3 call, never collector memory.
    Amf3Session* m_session = nullptr;
    DataInput* m_input = nullptr;
    DataOutput* m_output = nullptr;
    DynamicPropertySink* m_propertySink = nullptr;
};

} // namespace razuvez

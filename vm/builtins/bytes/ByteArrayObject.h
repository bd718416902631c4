#pragma once

// The native instance of the script class ByteArray: a script object that
// embeds its byte storage, and the provider of domain memory that a domain
// environment subscribes to.

#include <cstddef>
#include <cstdint>

#include "vm/builtins/bytes/ByteArray.h"
#include "vm/builtins/bytes/ByteArrayStream.h"
#include "vm/core/DomainMemoryProvider.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class ByteArrayObject final : public VmObject, public DomainMemoryProvider {
public:
    ByteArrayObject(DispatchTable* dispatchTable, VmObject* delegate);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    size_t approximateSize() override;

    ByteArray& byteArray() { return m_array; }
    // The typed readers and writers at the array's position, in the
    // array's byte order and object encoding.
    ByteArrayStream& stream() { return m_stream; }

    bool addSubscriber(DomainEnv* env) override { return m_array.addDomainMemorySubscriber(env); }
    void removeSubscriber(DomainEnv* env) override { m_array.removeDomainMemorySubscriber(env); }
    TVgc::RCObject* bufferOwner() override { return this; }

private:
    ByteArray m_array;
    ByteArrayStream m_stream{m_array};
};

} // namespace razuvez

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

    // Single bytes by index: reading past the length gives undefined,
    // storing there makes the array longer; other names are the object's.
    Atom getByAtom(Atom name) override;
    void setByAtom(Atom name, Atom value) override;
    bool hasByAtom(Atom name) override;
    Atom getByName(const Multiname* name) override;
    void setByName(const Multiname* name, Atom value) override;
    bool hasByName(const Multiname* name) override;
    Atom getByIndex(uint32_t index) override;
    void setByIndex(uint32_t index, Atom value) override;
    bool hasByIndex(uint32_t index) override;

    ByteArray& byteArray() { return m_array; }
    // The typed readers and writers at the array's position, in the
    // array's byte order and object encoding.
    ByteArrayStream& stream() { return m_stream; }

    bool addSubscriber(DomainEnv* env) override { return m_array.addDomainMemorySubscriber(env); }
    void removeSubscriber(DomainEnv* env) override { m_array.removeDomainMemorySubscriber(env); }
    void refreshSubscribers() override { m_array.notifySubscribers(); }
    TVgc::RCObject* bufferOwner() override { return this; }

private:
    // An integer from 0 to 2^32 - 1, or a string that is a canonical index.
    static bool indexOf(Atom name, uint32_t& index);
    // A public, non-attribute name whose text is a canonical index.
    static bool indexOf(const Multiname* name, uint32_t& index);

    ByteArray m_array;
    ByteArrayStream m_stream{m_array};
};

} // namespace razuvez

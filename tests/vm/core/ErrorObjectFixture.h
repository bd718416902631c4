#pragma once

#include "ExceptionTestSupport.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

// An Error whose string form is fixed: Error's own toString is script code.
class NamedError : public ErrorObject {
public:
    NamedError(DispatchTable* table, const char* text) : ErrorObject(table, nullptr), m_text(text) {}
    String* toString() override { return core()->newStringLatin1CString(m_text); }

private:
    const char* m_text;
};

// Instance types of Error, of an Error subclass and of a plain class, as the
// builtin block would give them, over a pool without definitions.
class ErrorObjectFixture : public ExceptionFixture {
protected:
    void SetUp() override
    {
        ExceptionFixture::SetUp();
        pool = hold(PoolObject::create(core, AbcByteSource::create(gc, kVersion, sizeof kVersion),
                                       kVersion + sizeof kVersion, 0));
        Traits* error = instanceTraits(pool, nullptr, sizeof(NamedError));
        error->setBuiltinType(BuiltinType::Error);
        errorTable = hold(DispatchTable::create(core, error, nullptr, nullptr));
        Traits* typeError = instanceTraits(pool, error, sizeof(NamedError));
        typeErrorTable = hold(DispatchTable::create(core, typeError, errorTable, nullptr));
        plainTable = hold(DispatchTable::create(core, instanceTraits(pool, nullptr, sizeof(VmObject)), nullptr, nullptr));
    }

    NamedError* newError(DispatchTable* table, const char* text = "Error: boom")
    {
        return new (gc, 0) NamedError(table, text);
    }
    VmObject* newPlainObject() { return new (gc, 0) VmObject(plainTable, nullptr); }

    // An instance type whose builtin code is the kind's.
    Traits* builtinTraits(BuiltinType kind)
    {
        Traits* traits = instanceTraits(pool, nullptr, sizeof(VmObject));
        traits->setBuiltinType(kind);
        return traits;
    }

    PoolObject* pool = nullptr;
    DispatchTable* errorTable = nullptr;
    DispatchTable* typeErrorTable = nullptr;
    DispatchTable* plainTable = nullptr;

private:
    // Version 46.16, little-endian minor then major.
    static constexpr uint8_t kVersion[4] = {16, 0, 46, 0};
    // An instance record without name, interfaces or traits: name, base,
    // flags (sealed), interface count, initialiser, trait count.
    static constexpr uint8_t kInstanceRecord[6] = {0, 0, 0x01, 0, 0, 0};

    static Traits* instanceTraits(PoolObject* pool, Traits* base, size_t nativeSize)
    {
        return Traits::create(pool, base, uint16_t(nativeSize), uint16_t(nativeSize), kInstanceRecord,
                              TraitsPosType::Instance);
    }
};

} // namespace razuvez

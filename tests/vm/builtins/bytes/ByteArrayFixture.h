/*
 * Builds on the object fixture to give tests real ByteArrayObject instances without starting the
 * builtin library. SetUp registers the error classes, declares a sealed class and loads it with a
 * native binding that sets its instance size; byteArrayObject and domainEnv then create objects
 * and record them in one rooted struct, which keeps them alive for the whole test.
 */
#pragma once

#include <optional>

#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/VmObjectFixture.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {

// Byte array objects of a class laid out for them, domain environments that
// subscribe to them, and error classes whose values read
// "<class>: <message>".
class ByteArrayFixture : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        NativeClassTable* classes = toplevel->builtinClasses();
        classes->setClass(Toplevel::kRangeErrorClass, new (gc) NamedErrorClass("RangeError"));
        classes->setClass(Toplevel::kMemoryErrorClass, new (gc) NamedErrorClass("MemoryError"));
        addClass("Bytes", "Object", {}, abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final);
        loadWithByteArrayLayout();
        // Placed here because the collector exists only after the base SetUp. The root covers the
        // whole struct, counters included.
        heldRoot.emplace(gc, &held, sizeof held);
    }

    void TearDown() override
    {
        // The root has to go before the base class takes the collector down.
        heldRoot.reset();
        VmObjectFixture::TearDown();
    }

    ByteArrayObject* byteArrayObject(uint32_t length = 0)
    {
        DispatchTable* table = tableOf("Bytes");
        // The traits' total size includes the C++ object, so only what exceeds it is asked for as
        // extra room.
        auto* object = new (gc, table->traits()->totalSize() - sizeof(ByteArrayObject)) ByteArrayObject(table, nullptr);
        held.objects[held.objectCount++] = object;
        if (length)
            object->byteArray().setLength(length);
        return object;
    }

    DomainEnv* domainEnv()
    {
        DomainEnv* env = DomainEnv::create(core, Domain::create(core, nullptr), nullptr);
        held.envs[held.envCount++] = env;
        return env;
    }

private:
    void loadWithByteArrayLayout()
    {
        const Bytes bytes = abc.bytes();
        CompiledAbcRecord& record = recordFor(bytes);
        static const NativeClassBinding bindings[] = {
            {nullptr, 1, 0, 0, uint16_t(sizeof(ByteArrayObject)), uint16_t(sizeof(ByteArrayObject)), 0, 0, 0, 0},
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, 0, 4);
        loader.addClassBindings(bindings);
        pool = heldPool = load(bytes, &loader);
    }

    // Rooted: the subscriber lists hold their environments weakly.
    struct Held {
        // A test can create at most 16 objects and 16 environments.
        ByteArrayObject* objects[16] = {};
        size_t objectCount = 0;
        DomainEnv* envs[16] = {};
        size_t envCount = 0;
    };
    Held held;
    std::optional<TVgc::GCRoot> heldRoot;
};

} // namespace razuvez

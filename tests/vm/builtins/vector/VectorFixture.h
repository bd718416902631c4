/*
 * Supplies tests with native vector objects of four element kinds, built on small script classes.
 * SetUp declares the classes, then loads them with bindings that give each one the size of its C++
 * object. After that, makeVector can allocate an instance from the dispatch table of the named
 * class, and the typed helpers pair each C++ type with its class name.
 */
#pragma once

#include <string>

#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/core/VmObjectFixture.h"

namespace razuvez {

// One class per vector kind, laid out for its native instance, and error
// classes whose values read "<class>: <message with arguments>".
class VectorFixture : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        NativeClassTable* classes = toplevel->builtinClasses();
        classes->setClass(Toplevel::kRangeErrorClass, new (gc) NamedErrorClass("RangeError"));
        // The order here is a contract with loadWithVectorLayouts, which binds sizes to class
        // indexes 1 to 4 in this same sequence. A class added between or before these would shift
        // the indexes.
        for (const char* className : {"IntVec", "UintVec", "DoubleVec", "ObjectVec"})
            addClass(className, "Object", {}, abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final);
        // Comes last because the block's bytes are taken at this point and have to include the
        // classes added above.
        loadWithVectorLayouts();
    }

    template <class Vector>
    Vector* makeVector(const std::string& className, uint32_t length = 0, bool fixed = false)
    {
        DispatchTable* table = tableOf(className);
        // The extra bytes cover whatever the traits need beyond the C++ object. The total must be
        // no smaller than sizeof(Vector), or the unsigned subtraction wraps; the bindings below
        // set the sizes for this.
        auto* vector = new (gc, table->traits()->totalSize() - sizeof(Vector)) Vector(table, nullptr);
        // The length has to be set before the fixed flag, because a fixed vector refuses any
        // length change.
        vector->setLength(length);
        vector->setFixed(fixed);
        return vector;
    }

    IntVectorObject* intVector(uint32_t length = 0, bool fixed = false)
    {
        return makeVector<IntVectorObject>("IntVec", length, fixed);
    }
    UIntVectorObject* uintVector(uint32_t length = 0, bool fixed = false)
    {
        return makeVector<UIntVectorObject>("UintVec", length, fixed);
    }
    DoubleVectorObject* doubleVector(uint32_t length = 0, bool fixed = false)
    {
        return makeVector<DoubleVectorObject>("DoubleVec", length, fixed);
    }
    ObjectVectorObject* objectVector(uint32_t length = 0, bool fixed = false)
    {
        return makeVector<ObjectVectorObject>("ObjectVec", length, fixed);
    }

private:
    void loadWithVectorLayouts()
    {
        const Bytes bytes = abc.bytes();
        CompiledAbcRecord& record = recordFor(bytes);
        static const NativeClassBinding bindings[] = {
            layout(1, sizeof(IntVectorObject)),
            layout(2, sizeof(UIntVectorObject)),
            layout(3, sizeof(DoubleVectorObject)),
            layout(4, sizeof(ObjectVectorObject)),
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, 0, 8);
        loader.addClassBindings(bindings);
        pool = heldPool = load(bytes, &loader);
    }

    // Both size fields are 16 bits wide, so an object larger than 65535 bytes would be cut off
    // silently by the casts.
    static constexpr NativeClassBinding layout(int32_t classIndex, size_t size)
    {
        return {nullptr, classIndex, 0, 0, uint16_t(size), uint16_t(size), 0, 0, 0, 0};
    }
};

} // namespace razuvez

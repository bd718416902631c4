#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace razuvez {

// ByteArray objects of the started builtin library, driven through their
// public script members; what a call raised reads "<class>: Error #<id>...".
class ByteArrayScriptFixture : public DebuggedBuiltinCoreFixture {
protected:
    ByteArrayObject* newByteArray(const std::vector<uint8_t>& bytes = {})
    {
        ClassClosure* byteArrayClass = builtinClass(builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {byteArrayClass->toAtom()};
        auto* object = hold(static_cast<ByteArrayObject*>(atomObject(byteArrayClass->construct(0, argv))));
        if (!bytes.empty()) {
            object->stream().write(bytes.data(), uint32_t(bytes.size()));
            object->byteArray().setPosition(0);
        }
        return object;
    }

    // object.name(args...): its result, or what it raised in `raised`.
    Atom call(VmObject* object, const char* name, std::vector<Atom> args, std::string& raised)
    {
        // Built before the call: a raised error jumps past destructors.
        std::vector<Atom> argv{object->toAtom()};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        raised = raisedText([&] {
            const Atom function = property(object->toAtom(), name);
            result = atomObject(function)->call(int32_t(args.size()), argv.data());
        });
        return result;
    }

    // The result as text, or what was raised.
    std::string outcome(VmObject* object, const char* name, std::vector<Atom> args = {})
    {
        std::string raised;
        const Atom result = call(object, name, std::move(args), raised);
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }

    // What setting the property raised ("" when it did not).
    std::string assign(VmObject* object, const char* name, Atom value)
    {
        return raisedText([&] { toplevel->setPublicProperty(object->toAtom(), core->internCString(name), value); });
    }

    std::string get(VmObject* object, const char* name)
    {
        std::string result;
        const std::string raised = raisedText([&] { result = text(core->convertToString(property(object->toAtom(), name))); });
        return raised.empty() ? result : raised;
    }

    Atom str(const char* utf8) { return core->newStringFromUtf8CString(utf8)->toAtom(); }
    static Atom integer(int32_t value) { return VmCore::atomFromInt32(value); }

    static std::vector<uint8_t> bytesOf(ByteArrayObject* object)
    {
        ByteArray& array = object->byteArray();
        const uint8_t* data = array.buffer()->data();
        return std::vector<uint8_t>(data, data + array.length());
    }
};

} // namespace razuvez

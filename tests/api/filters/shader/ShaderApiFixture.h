#pragma once

// A started player core for the shader classes: shaders made from byte
// code, the three kinds of images, and a program supplier the tests set on
// the player's shader service in place of the byte code reader this player
// does not have.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "api/ApiIndices.h"
#include "player/core/player/CorePlayer.h"
#include "player/render/raster/shader/ShaderService.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

class ShaderApiFixture : public ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        messageTexts.emplace(core);
    }

    void TearDown() override
    {
        core->player()->shaderService().testProgramSupplier = nullptr;
        messageTexts.reset();
        ApiCallFixture::TearDown();
    }

    razuvez::Atom construct(uint32_t classId, std::initializer_list<razuvez::Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        razuvez::Atom argv[8] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return classObject->construct(int32_t(arguments.size()), argv);
    }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    // The text the property reads after the write, or of the error the
    // write raised.
    std::string afterSet(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        return outcome([&] {
            set(object, name, value);
            return get(object, name);
        });
    }

    razuvez::Atom string(const char* text) { return core->internLatin1(text)->toAtom(); }

    razuvez::ByteArrayObject* bytes(std::span<const uint8_t> content)
    {
        razuvez::ByteArrayObject* made = newByteArray(toplevel);
        made->byteArray().setLength(uint32_t(content.size()));
        std::copy(content.begin(), content.end(), made->byteArray().dataPointer());
        return made;
    }

    razuvez::DoubleVectorObject* numbers(uint32_t length)
    {
        auto* numberClass =
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
        auto* made = static_cast<razuvez::DoubleVectorObject*>(
            razuvez::VectorClass::of(toplevel)->newVector(numberClass, 0));
        made->setLength(length);
        return made;
    }

    razuvez::Atom bitmapData(int32_t width, int32_t height, uint32_t fill = 0)
    {
        return construct(classes::zephyl_display_BitmapData,
                         {razuvez::intAtom(width), razuvez::intAtom(height), razuvez::trueAtom,
                          core->atomFromDouble(fill)});
    }

    // A Shader made from the byte code.
    razuvez::Atom shader(std::span<const uint8_t> byteCode)
    {
        return construct(classes::zephyl_display_Shader, {bytes(byteCode)->toAtom()});
    }

    void supplyPrograms(ShaderService::ProgramSupplier supplier)
    {
        core->player()->shaderService().testProgramSupplier = supplier;
    }

    std::optional<MessageTexts> messageTexts;
};

} // namespace coreplayer::api

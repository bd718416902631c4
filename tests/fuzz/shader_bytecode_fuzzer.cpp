// Arbitrary shader byte code handed to everything script gives it to: a
// Shader and a ShaderData made from it, a ShaderFilter, a display object's
// blendShader and a shape's shader fill (and its drawing copied) over the
// shader, and ShaderJobs into each kind of target. The player reads no byte code, so each consumer refuses; when the
// first byte's bit 0 is set, a program supplier stands in for the reader
// and takes the rest as a program (refused unless it checks), so that jobs
// run it over their targets on the job threads, with 1 to 4 output
// channels (bits 1-2). Nothing may crash or leak.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzedApiCore.h"
#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/render/raster/shader/ShaderProgram.h"
#include "player/render/raster/shader/ShaderService.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace {

using razuvez::Atom;

int32_t g_channels = 4;

coreplayer::ShaderBuild programOfByteCode(std::span<const uint8_t> byteCode, coreplayer::ShaderUse)
{
    return {coreplayer::ShaderProgram::make(byteCode), g_channels};
}

struct Calls {
    coreplayer::PlayerToplevel* toplevel;
    razuvez::VmCore* core;

    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[5] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return classObject->construct(int32_t(arguments.size()), argv);
    }
    Atom get(Atom object, const char* name) { return toplevel->getPublicProperty(object, core->internCString(name)); }
    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }
    void call(Atom object, const char* name, Atom argument)
    {
        Atom argv[2] = {object, argument};
        razuvez::atomObject(get(object, name))->call(1, argv);
    }
    // Each step catches its own refusal, so every consumer sees the code.
    template <typename Body>
    void step(Body body)
    {
        Atom thrown = razuvez::undefinedAtom;
        coreplayer::api::runCatching(core, body, thrown);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        namespace classes = coreplayer::api::classes;
        coreplayer::ShaderService& service = started.player->shaderService();
        service.testProgramSupplier = (data[0] & 1) ? &programOfByteCode : nullptr;
        g_channels = 1 + ((data[0] >> 1) & 3);
        Calls calls{started.toplevel, started.core};
        razuvez::ByteArrayObject* code = coreplayer::api::newByteArray(started.toplevel);
        code->byteArray().setLength(uint32_t(size - 1));
        std::copy(data + 1, data + size, code->byteArray().dataPointer());

        Atom shader = razuvez::nullObjectAtom;
        calls.step([&] { shader = calls.construct(classes::zephyl_display_Shader, {code->toAtom()}); });
        calls.step([&] { calls.construct(classes::zephyl_display_ShaderData, {code->toAtom()}); });
        calls.step([&] { calls.set(shader, "precisionHint", started.core->internCString("fast")->toAtom()); });
        calls.step([&] {
            const Atom filter = calls.construct(classes::zephyl_filters_ShaderFilter, {shader});
            calls.call(filter, "clone", razuvez::undefinedAtom);
        });
        calls.step([&] {
            const Atom shape = calls.construct(classes::zephyl_display_Shape, {});
            calls.set(shape, "blendShader", shader);
        });
        calls.step([&] {
            const Atom graphics = calls.get(calls.construct(classes::zephyl_display_Shape, {}), "graphics");
            calls.call(graphics, "beginShaderFill", shader);
            calls.call(calls.get(calls.construct(classes::zephyl_display_Shape, {}), "graphics"), "copyFrom", graphics);
        });

        auto* numberClass = static_cast<razuvez::ClassClosure*>(
            started.toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
        const Atom targets[] = {
            razuvez::nullObjectAtom,
            coreplayer::api::newByteArray(started.toplevel)->toAtom(),
            razuvez::VectorClass::of(started.toplevel)->newVector(numberClass, 0)->toAtom(),
        };
        calls.step([&] {
            // The first target is a bitmap, made here as it may refuse.
            const Atom bitmap = calls.construct(classes::zephyl_display_BitmapData,
                                                {razuvez::intAtom(5), razuvez::intAtom(3)});
            calls.call(calls.construct(classes::zephyl_display_ShaderJob, {shader, bitmap}), "start",
                       razuvez::trueAtom);
        });
        for (size_t i = 1; i < std::size(targets); ++i) {
            calls.step([&] {
                const Atom job = calls.construct(classes::zephyl_display_ShaderJob,
                                                 {shader, targets[i], razuvez::intAtom(6), razuvez::intAtom(2)});
                calls.call(job, "start", razuvez::trueAtom);
            });
        }
        service.testProgramSupplier = nullptr;
    });
    return 0;
}

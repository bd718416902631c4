/*
 * Builds a small scene through the virtual machine's property and call interface and tries one
 * shader in four uses on it, tracing how each step went. The constructor makes three squares, then
 * runs the steps in order: the first stores the shader on the document object and the later ones
 * read it back from there. Each step runs inside its own try guard, so an Error raised in one is
 * traced and the next still runs. bindShadersDemo() has to fill the method table before the record
 * is used.
 */
#include "platform/ios/ShadersDemo.h"

#include <csetjmp>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/ShadersIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/CompiledTry.h"

namespace vyr::shaders {
extern const ::razuvez::CompiledAbcRecord kShadersAbcRecord;
extern const void* kShadersAbcRecordMethods[];
} // namespace vyr::shaders

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using demoscript::text;

// Any bytes: the player keeps byte code without reading it.
constexpr uint32_t kByteCode[] = {0xa5010000, 0x00000001, 0xa40b0000, 0x53686164};

Atom number(CompiledFrame& frame, double value) { return frame.toAtom(value); }

Atom packageClass(CompiledFrame& frame, const char* package, const char* name)
{
    return frame.getLex(frame.packageName(package, name));
}

// A square of the colour at left of the row, drawn by a new object of the
// class; a Shape's or Sprite's graphics keep the fill open for more.
Atom square(CompiledFrame& frame, Atom demo, const char* className, int32_t index)
{
    const Atom object = frame.construct(packageClass(frame, "zephyl.display", className));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), object);
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(kShadersDemoColours[index]));
    // The place is given by the drawing alone, as the object's x and y are not set: index 1 gives
    // left 60, top 10, side 40.
    frame.callProperty(frame.publicName("drawRect"), graphics, number(frame, kShadersDemoLefts[index]),
                       number(frame, kShadersDemoTop), number(frame, kShadersDemoSide),
                       number(frame, kShadersDemoSide));
    frame.callProperty(frame.publicName("endFill"), graphics);
    frame.callProperty(frame.publicName("addChild"), demo, object);
    return object;
}

// The steps, each on its own so that one that raises leaves the others to
// run. Each answers nothing; what it made it keeps on the document object.
enum class Step { kShader, kBlendShader, kFilters, kShaderFill, kShaderJob };

const char* stepName(Step step)
{
    switch (step) {
    case Step::kShader: return "new Shader(byteCode)";
    case Step::kBlendShader: return "blendShader";
    case Step::kFilters: return "filters = [new ShaderFilter(shader)]";
    case Step::kShaderFill: return "beginShaderFill";
    case Step::kShaderJob: return "new ShaderJob(shader, bitmapData).start(true)";
    }
    return "";
}

void runStep(CompiledFrame& frame, Atom demo, Step step, Atom blended, Atom filtered, Atom framed)
{
    // Read afresh for every step, kShader included, where the value goes unused. If making the
    // shader raised, the property was not set by that step, and the later ones pass on whatever it
    // then holds.
    const Atom shader = frame.getProperty(frame.publicName("shader"), demo);
    switch (step) {
    case Step::kShader: {
        const Atom bytes = frame.construct(packageClass(frame, "zephyl.utils", "ByteArray"));
        // Each word goes in as a double: 0xa5010000 is above the int32_t range and would turn
        // negative as a signed integer.
        for (uint32_t word : kByteCode)
            frame.callProperty(frame.publicName("writeUnsignedInt"), bytes, number(frame, word));
        frame.setProperty(frame.publicName("shader"), demo,
                          frame.construct(packageClass(frame, "zephyl.display", "Shader"), bytes));
        break;
    }
    case Step::kBlendShader:
        frame.setProperty(frame.publicName("blendShader"), blended, shader);
        break;
    case Step::kFilters: {
        const Atom filter = frame.construct(packageClass(frame, "zephyl.filters", "ShaderFilter"), shader);
        const Atom filters = frame.construct(frame.getLex(frame.publicName("Array")));
        frame.callProperty(frame.publicName("push"), filters, filter);
        frame.setProperty(frame.publicName("filters"), filtered, filters);
        break;
    }
    case Step::kShaderFill: {
        const Atom graphics = frame.getProperty(frame.publicName("graphics"), framed);
        frame.callProperty(frame.publicName("beginShaderFill"), graphics, shader);
        // framed is the grey square at left 110: the shader's rectangle starts at 115, 15 and is
        // 40 - 2 * 5 = 30 wide and high, which leaves a grey border of 5 pixels.
        const double inset = kShadersDemoFillInset;
        frame.callProperty(frame.publicName("drawRect"), graphics, number(frame, kShadersDemoLefts[2] + inset),
                           number(frame, kShadersDemoTop + inset), number(frame, kShadersDemoSide - 2 * inset),
                           number(frame, kShadersDemoSide - 2 * inset));
        frame.callProperty(frame.publicName("endFill"), graphics);
        break;
    }
    case Step::kShaderJob: {
        // The fill colour gets a full alpha byte above its RGB ones: 0xff000000 | 0x20a040 is
        // 0xff20a040. That exceeds int32_t, so it too is passed as a double.
        const Atom target = frame.construct(packageClass(frame, "zephyl.display", "BitmapData"),
                                            number(frame, kShadersDemoSide), number(frame, kShadersDemoSide),
                                            frame.toAtom(false), number(frame, 0xff000000u | kShadersDemoColours[3]));
        const Atom shown = frame.construct(packageClass(frame, "zephyl.display", "Bitmap"), target);
        frame.setProperty(frame.publicName("x"), shown, number(frame, kShadersDemoLefts[3]));
        frame.setProperty(frame.publicName("y"), shown, number(frame, kShadersDemoTop));
        frame.callProperty(frame.publicName("addChild"), demo, shown);
        // The bitmap is already a child of demo and the job is stored on demo before it starts, so
        // both outlast the step even when start raises.
        const Atom job = frame.construct(packageClass(frame, "zephyl.display", "ShaderJob"), shader, target);
        frame.setProperty(frame.publicName("job"), demo, job);
        frame.callProperty(frame.publicName("start"), job, frame.toAtom(true));
        break;
    }
    }
}

razuvez::Traits* errorTraits(CompiledFrame& frame)
{
    return static_cast<razuvez::ClassClosure*>(frame.toplevel()->builtinClass(razuvez::builtin::classes::Error))
        ->instanceTraits();
}

// Runs the step and traces "<step>: done", or the step and the error it
// raised, whose text names its id.
void tracedStep(CompiledFrame& frame, Atom demo, Step step, Atom blended, Atom filtered, Atom framed)
{
    static constexpr razuvez::AotHandlerRecord kErrorHandler[] = {{0, 2, 0, 0, 0}};
    razuvez::Traits* const types[] = {errorTraits(frame)};
    razuvez::VmCore* core = frame.core();
    // name and core are set before _setjmp and not changed after it, so they can be read after the
    // jump; a plain local changed in between would be indeterminate there.
    const std::string name = std::string(stepName(step)) + ": ";
    razuvez::CompiledTry guard(frame, kErrorHandler, types);
    // _setjmp returns 0 on the direct pass, which runs the step; an error raised in it comes back
    // here with a non-zero value and goes on below the block. The call has to stand in this
    // function, whose stack frame must still be live at the jump.
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(1);
        runStep(frame, demo, step, blended, filtered, framed);
        guard.leave();
        demoscript::trace(frame, text(frame, (name + "done").c_str()));
        return;
    }
    guard.matchHandler();
    demoscript::trace(frame, core->concatStrings(core->internCString(name.c_str()), frame.toString(guard.caught()))
                                 ->toAtom());
    guard.leave();
}

// public function Shaders(): the squares, then the shader handed to each
// of its uses in turn.
Atom shadersConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    coreplayer::api::constructSuper(env, demo, {});
    const Atom blended = square(frame, demo, "Sprite", 0);
    const Atom filtered = square(frame, demo, "Sprite", 1);
    const Atom framed = square(frame, demo, "Shape", 2);
    // kShader has to come first, as it stores what the other four read. Those four do not use one
    // another's results.
    for (Step step : {Step::kShader, Step::kBlendShader, Step::kFilters, Step::kShaderFill, Step::kShaderJob})
        tracedStep(frame, demo, step, blended, filtered, framed);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindShadersDemo()
{
    using namespace shaders;
    const void** code = kShadersAbcRecordMethods;
    // The table is filled in place, one slot for each method index, so a second call writes the
    // same pointers again.
    code[methods::Shaders_iinit] = reinterpret_cast<const void*>(&shadersConstruct);
    code[methods::Shaders_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::shaders_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::Shaders>);
    return &kShadersAbcRecord;
}

} // namespace vyr

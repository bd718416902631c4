/*
 * Loads a small compiled block into a child of the builtin domain, calls three of its functions by
 * name and prints the results. Binding comes first: it puts the functions into the record's method
 * table, and the stub built later names the block only by the record's identity. Calls go through
 * the script's global object and its bindings, as script code would make them. An error raised on
 * the way lands in the try frame of runDemoProgram(), which prints it and returns false.
 */
#include "platform/ios/DemoProgram.h"

#include <csetjmp>
#include <cstdio>

#include "platform/ios/DemoIndices.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"

namespace vyr::demo {
extern const ::razuvez::CompiledAbcRecord kDemoAbcRecord;
extern const void* kDemoAbcRecordMethods[];
} // namespace vyr::demo

namespace vyr {

namespace {

using namespace razuvez;

// A public property of the builtin library's global object.
Atom builtinGlobal(CompiledFrame& frame, const char* name)
{
    VmCore* core = frame.core();
    const Atom global = frame.toplevel()->scriptEnv()->global()->toAtom();
    return frame.getProperty(Multiname(core->publicNamespaces(), core->internCString(name)), global);
}

// text.toUpperCase(), through the String class's AS3 method.
String* shout(VmObject*, String* text, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom as3 = builtinGlobal(frame, "AS3");
    // The method is named in the AS3 namespace, so the multiname is built from that namespace
    // value and not from the public ones.
    const Multiname toUpperCase(atomNamespace(as3), frame.core()->internCString("toUpperCase"));
    return frame.toString(frame.callProperty(toUpperCase, text->toAtom()));
}

// parseInt(text), the builtin global function.
double answer(VmObject*, String* text, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom parseInt = builtinGlobal(frame, "parseInt");
    // No radix is passed, so parseInt goes by the prefix: "0x2A" is read as hexadecimal and gives
    // 42.
    return frame.toNumber(frame.call(parseInt, nullObjectAtom, text->toAtom()));
}

// a holds the current number and b the next one: for n = 5, a runs 0, 1, 1, 2, 3, 5. Zero or a
// negative n returns 0. As b is one ahead, the sums fit 32 bits up to n = 45.
int32_t fibonacci(VmObject*, int32_t n, MethodEnv*)
{
    int32_t a = 0;
    int32_t b = 1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t next = a + b;
        a = b;
        b = next;
    }
    return a;
}

// The script initialiser has nothing to set up, but its slot in the table still needs a function.
Atom demoInit(VmObject*, MethodEnv*) { return undefinedAtom; }

// The public namespace of package "demo" as the block names it.
Namespace* demoNamespace(PoolObject* pool)
{
    // Entry 0 of an ABC constant pool is reserved, so the search starts at 1.
    for (int32_t i = 1; i < pool->namespaceCount(); ++i) {
        Namespace* ns = pool->namespaceAt(i);
        if (ns && ns->kind() == Namespace::kPublic && StringUtf8View(ns->uri()).c_str() == std::string_view("demo"))
            return ns;
    }
    return nullptr;
}

// Finds the function among the global object's traits and calls it. argv[0] is the receiver and is
// not counted, hence a count of 1 for two atoms.
Atom callDemo(Toplevel* toplevel, ScriptEnv* entry, const char* name, Atom argument)
{
    VmObject* global = entry->global();
    const Multiname multiname(demoNamespace(entry->method()->pool()), toplevel->core()->internCString(name));
    Atom argv[2] = {global->toAtom(), argument};
    const Binding binding = toplevel->getBinding(global->dispatchTable()->traits(), multiname);
    return toplevel->callByBinding(global->toAtom(), &multiname, 1, argv, global->dispatchTable(), binding);
}

std::string textOf(VmCore* core, Atom value) { return StringUtf8View(core->convertToString(value)).c_str(); }

void run(VmCore* core, Toplevel* toplevel)
{
    // A movie's DoABC data: version word 0, then the block's identity.
    static uint8_t stub[24] = {};
    // Four version bytes and twenty identity bytes fill the 24 of the stub exactly.
    std::copy(demo::kDemoAbcRecord.identity, demo::kDemoAbcRecord.identity + 20, stub + 4);
    AbcByteSource* source = AbcByteSource::create(core->gc(), stub, sizeof stub);
    DomainEnv* builtinEnv = toplevel->abcEnv()->domainEnv();
    DomainEnv* domainEnv = DomainEnv::create(core, Domain::create(core, core->builtinDomain()), builtinEnv);
    // At the API version the builtin library declares its names in.
    ScriptEnv* entry = core->loadAbcAndInitEntryScript(source, toplevel, domainEnv, PoolObject::kNativeApiVersion);
    // The global object is initialised before the first call looks up a function on it.
    entry->initGlobal();
    std::printf("demo block loaded from its stub: %d methods, all compiled code\n", entry->method()->pool()->methodCount());

    const Atom shouted = callDemo(toplevel, entry, "shout", core->internCString("hello, builtin library")->toAtom());
    std::printf("shout(\"hello, builtin library\") = %s\n", textOf(core, shouted).c_str());
    const Atom parsed = callDemo(toplevel, entry, "answer", core->internCString("0x2A")->toAtom());
    std::printf("answer(\"0x2A\") = %s\n", textOf(core, parsed).c_str());
    // Prints 832040.
    const Atom fib = callDemo(toplevel, entry, "fibonacci", intAtom(30));
    std::printf("fibonacci(30) = %s\n", textOf(core, fib).c_str());
}

} // namespace

const razuvez::CompiledAbcRecord* bindDemoProgram()
{
    // The casts hide the signatures: shout returns a String pointer, answer a double and fibonacci
    // an int32_t, and each must agree with what the block declares.
    demo::kDemoAbcRecordMethods[demo::methods::demo_shout] = reinterpret_cast<const void*>(&shout);
    demo::kDemoAbcRecordMethods[demo::methods::demo_answer] = reinterpret_cast<const void*>(&answer);
    demo::kDemoAbcRecordMethods[demo::methods::demo_fibonacci] = reinterpret_cast<const void*>(&fibonacci);
    demo::kDemoAbcRecordMethods[demo::methods::demo_init] = reinterpret_cast<const void*>(&demoInit);
    return &demo::kDemoAbcRecord;
}

bool runDemoProgram(VmCore* core, Toplevel* toplevel)
{
    TryFrame frame;
    frame.enter(core);
    // setjmp returns 0 on the first pass; a raised error comes back here with another value and
    // falls through to the handler below.
    if (setjmp(frame.jmpbuf()) == 0) {
        run(core, toplevel);
        frame.leave();
        return true;
    }
    // The frame is left on this path too, and before the error is turned into text, so that
    // conversion runs outside this handler.
    ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    std::printf("the demo program raised %s\n", textOf(core, record->value()).c_str());
    return false;
}

} // namespace vyr

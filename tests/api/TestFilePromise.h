/*
 * Gives tests a script class whose methods are native functions, so a test can steer what a file
 * promise answers without any file. newPromise loads the declaration the first time it is called,
 * binds its methods to the native functions by name and constructs an instance. A test writes the
 * shared filePromisePlan and the methods read it when they are called, so a change made after
 * construction still takes effect. The plan is one global, so all promises of a test share its
 * answers and its count of closes.
 */
#pragma once

// A file promise of the tests' own: class TestPromise of a small block, an
// EventDispatcher (an asynchronous promise's loader hears its events) whose
// answers come from the running test's plan, and whose closes are counted.

#include <map>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "tests/vm/builtins/CompiledBlock.h"

namespace coreplayer::api {

struct FilePromisePlan {
    // Null answers a null path.
    const char* relativePath = "p.bin";
    bool isAsync = false;
    // Handed back by open as it stands, so with this default open answers null.
    razuvez::Atom source = razuvez::nullObjectAtom;
    int32_t closes = 0;
};
// The running test's plan; a fresh one for every test.
inline FilePromisePlan filePromisePlan;

inline razuvez::Atom testPromiseConstructor(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

inline razuvez::String* testPromiseRelativePath(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return filePromisePlan.relativePath ? env->core()->internCString(filePromisePlan.relativePath) : nullptr;
}

inline bool testPromiseIsAsync(razuvez::VmObject*, razuvez::MethodEnv*) { return filePromisePlan.isAsync; }

inline razuvez::Atom testPromiseOpen(razuvez::VmObject*, razuvez::MethodEnv*) { return filePromisePlan.source; }

inline razuvez::Atom testPromiseClose(razuvez::VmObject*, razuvez::MethodEnv*)
{
    ++filePromisePlan.closes;
    return razuvez::undefinedAtom;
}

// Drops the error without recording it, so a test cannot tell from the plan that it was called.
inline razuvez::Atom testPromiseReportError(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*)
{
    return razuvez::undefinedAtom;
}

inline razuvez::Atom testPromiseScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    // The base has to be resolved first: it is pushed as a scope, so the class is made with global
    // and EventDispatcher in scope, and it is also the superclass given to newClass.
    const razuvez::Atom base = frame.getLex(frame.packageName("zephyl.events", "EventDispatcher"));
    frame.pushScope(base);
    frame.initProperty(frame.publicName("TestPromise"), global->toAtom(), frame.newClass(0, base));
    return razuvez::undefinedAtom;
}

inline constexpr const char* kTestPromiseBlock = R"(
package {
    import zephyl.desktop.IFilePromise;
    import zephyl.events.ErrorEvent;
    import zephyl.events.EventDispatcher;
    import zephyl.utils.IDataInput;

    public class TestPromise extends EventDispatcher implements IFilePromise {
        public function TestPromise();
        public function get relativePath():String;
        public function get isAsync():Boolean;
        public function open():IDataInput;
        public function close():void;
        public function reportError(e:ErrorEvent):void;
    }
}
)";

// A fixture that makes TestPromises; its class is loaded once per test.
template <typename Base>
class FilePromiseFixture : public Base {
protected:
    // The plan outlives the fixture; without this reset the next test would start with this one's
    // answers and closes.
    ~FilePromiseFixture() override { filePromisePlan = FilePromisePlan(); }

    razuvez::Atom newPromise()
    {
        if (!m_promiseClass) {
            // The keys tie the declaration to the functions: class name, then method name, with
            // _get for getters and init, cinit and iinit for the script, class and instance
            // initializers.
            const std::map<std::string, const void*> code = {
                {"TestPromise_init", reinterpret_cast<const void*>(&testPromiseScript)},
                {"TestPromise_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
                {"TestPromise_iinit", reinterpret_cast<const void*>(&testPromiseConstructor)},
                {"TestPromise_relativePath_get", reinterpret_cast<const void*>(&testPromiseRelativePath)},
                {"TestPromise_isAsync_get", reinterpret_cast<const void*>(&testPromiseIsAsync)},
                {"TestPromise_open", reinterpret_cast<const void*>(&testPromiseOpen)},
                {"TestPromise_close", reinterpret_cast<const void*>(&testPromiseClose)},
                {"TestPromise_reportError", reinterpret_cast<const void*>(&testPromiseReportError)},
            };
            // Declared outside the closure so that it stays null when the load raises; newPromise
            // then answers null instead of looking for the class.
            razuvez::VmObject* global = nullptr;
            const auto loaded = this->raised([&] {
                global = m_promiseBlock.load(this->toplevel, "TestPromise.decl", kTestPromiseBlock, code, 0,
                                             this->core->apiDomainEnv());
            });
            EXPECT_FALSE(loaded.raised) << loaded.text;
            if (!global)
                return razuvez::nullObjectAtom;
            m_promiseClass = this->hold(razuvez::atomObject(this->get(this->hold(global)->toAtom(), "TestPromise")));
        }
        // Slot 0 carries the class as receiver and is not counted, hence the argument count of 0.
        razuvez::Atom argv[1] = {m_promiseClass->toAtom()};
        return this->hold(razuvez::atomObject(m_promiseClass->construct(0, argv)))->toAtom();
    }

private:
    razuvez::CompiledBlock m_promiseBlock;
    razuvez::VmObject* m_promiseClass = nullptr;
};

} // namespace coreplayer::api

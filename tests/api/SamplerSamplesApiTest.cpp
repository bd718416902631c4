// The sampler package's samples and its functions with script bodies: the
// answers without a sampler or for untrusted code, the sample classes as
// script makes them, the records of a sampler as samples, and the wrapped
// buffer-full callback.

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Sampler.h"
#include "vm/core/String.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class SamplerSamplesApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
        remote = sandbox("http://a.example/a.swf", kSandboxRemote);
    }

    void TearDown() override
    {
        if (sampler)
            sampler->setBufferFullCallback(razuvez::undefinedAtom);
        core->setSampler(nullptr);
        sampler.reset();
        SandboxCallerFixture::TearDown();
    }

    void attachSampler()
    {
        sampler.emplace(core);
        core->setSampler(&*sampler);
    }

    Atom samplerFunction(const char* name)
    {
        razuvez::CompiledFrame frame(
            ownMethodEnv(toplevel, classes::zephyl_events_Event, methods::zephyl_events_Event_clone));
        return frame.getLex(frame.packageName("zephyl.sampler", name));
    }

    // The function called as the caller's code, with its answer kept.
    std::string callSampler(SecurityContext* caller, const char* name, std::initializer_list<Atom> arguments,
                            Atom* answer = nullptr)
    {
        Atom argv[4] = {razuvez::nullObjectAtom};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        const Atom function = samplerFunction(name);
        return asCallerIn(caller, [&] {
            const Atom result = razuvez::atomObject(function)->call(argc, argv);
            if (answer)
                *answer = result;
            return result;
        });
    }

    Atom qname(const char* localName) { return qnameIn("", localName); }

    Atom qnameIn(const char* uri, const char* localName)
    {
        Atom argv[3] = {razuvez::nullObjectAtom, str(uri), str(localName)};
        return razuvez::atomObject(toplevel->builtinClass(razuvez::Toplevel::kQNameClassId)->toAtom())
            ->construct(2, argv);
    }

    Atom samplerPackageFunction(const char* package, const char* name)
    {
        razuvez::CompiledFrame frame(
            ownMethodEnv(toplevel, classes::zephyl_events_Event, methods::zephyl_events_Event_clone));
        return frame.getLex(frame.packageName(package, name));
    }

    // The samples the application's code reads, held.
    std::vector<Atom> samples()
    {
        Atom list = razuvez::undefinedAtom;
        callSampler(application, "getSamples", {}, &list);
        if (!razuvez::isObjectAtom(list))
            return {};
        hold(razuvez::atomObject(list));
        std::vector<Atom> read;
        const uint32_t length = uint32_t(std::stoul(text(get(list, "length"))));
        for (uint32_t i = 0; i < length; ++i)
            read.push_back(razuvez::atomObject(list)->getByIndex(i));
        return read;
    }

    bool isOf(Atom value, uint32_t classId) { return isApiInstance(value, classId, toplevel); }

    SecurityContext* application = nullptr;
    SecurityContext* remote = nullptr;
    std::optional<razuvez::Sampler> sampler;
};

TEST_F(SamplerSamplesApiTest, WithoutASamplerOrForRemoteCodeTheSamplesAndCountsAreAbsent)
{
    const Atom event = constructAs(application, classes::zephyl_events_Event, {str("open")});
    const struct {
        const char* name;
        bool withName;
        const char* answer;
    } cases[] = {
        {"getSamples", false, "undefined"},
        {"getSampleCount", false, "-1"},
        {"getInvocationCount", true, "-1"},
        {"getGetterInvocationCount", true, "-1"},
        {"getSetterInvocationCount", true, "-1"},
    };
    for (const bool withSampler : {false, true}) {
        if (withSampler) {
            attachSampler();
            sampler->startSampling();
            constructAs(application, classes::zephyl_events_Event, {str("made")});
        }
        for (const auto& c : cases) {
            const std::string answer = c.withName ? callSampler(remote, c.name, {event, qname("type")})
                                                  : callSampler(remote, c.name, {});
            EXPECT_EQ(answer, c.answer) << c.name << (withSampler ? " for remote code" : " without a sampler");
            if (!withSampler) {
                const std::string trusted = c.withName ? callSampler(application, c.name, {event, qname("type")})
                                                       : callSampler(application, c.name, {});
                EXPECT_EQ(trusted, c.answer) << c.name << " without a sampler, for trusted code";
            }
        }
    }
}

// Under the VM's debugger each entry into a method is counted: a method's,
// each accessor half's, a class's constructor, a function held in a
// dynamic property and a package function; a name that stands for no
// method, or for the other half, answers -1.
TEST_F(SamplerSamplesApiTest, EntriesAreCountedPerMethodAccessorHalfAndConstructor)
{
    ASSERT_NE(core->debugger(), nullptr);
    attachSampler();
    const Atom event = constructAs(application, classes::zephyl_events_Event, {str("open")});
    const Atom eventClass = apiClassAtom(classes::zephyl_events_Event);
    auto* byteArrayClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
    Atom argv[1] = {byteArrayClass->toAtom()};
    const Atom bytes = hold(razuvez::atomObject(byteArrayClass->construct(0, argv)))->toAtom();
    Atom objectArgv[1] = {toplevel->builtinClass(razuvez::Toplevel::kObjectClassId)->toAtom()};
    const Atom holder = hold(razuvez::atomObject(razuvez::atomObject(objectArgv[0])->construct(0, objectArgv)))->toAtom();
    toplevel->setPublicProperty(holder, core->internCString("f"), get(event, "clone"));

    // Each case's action runs three times between two readings; -1: the
    // name stands for no method and answers -1.
    const auto setPosition = [&] {
        toplevel->setPublicProperty(bytes, core->internCString("position"), razuvez::intAtom(1));
    };
    const auto cloneEvent = [&] { call(event, "clone", {}); };
    const struct {
        const char* what;
        const char* function;
        Atom object;
        Atom name;
        std::function<void()> action;
        int32_t counted;
    } cases[] = {
        {"a method", "getInvocationCount", event, qname("clone"), cloneEvent, 3},
        {"the same method in a dynamic property", "getInvocationCount", holder, qname("f"), cloneEvent, 3},
        {"a getter", "getGetterInvocationCount", event, qname("type"), [&] { get(event, "type"); }, 3},
        {"a setter", "getSetterInvocationCount", bytes, qname("position"), setPosition, 3},
        {"the getter of a setter used", "getGetterInvocationCount", bytes, qname("position"), setPosition, 0},
        {"a constructor", "getInvocationCount", eventClass, razuvez::nullObjectAtom,
         [&] { constructAs(application, classes::zephyl_events_Event, {str("made")}); }, 3},
        {"a package function", "getInvocationCount", razuvez::nullObjectAtom, qnameIn("zephyl.utils", "getTimer"),
         [&] {
             Atom none[1] = {razuvez::nullObjectAtom};
             razuvez::atomObject(samplerPackageFunction("zephyl.utils", "getTimer"))->call(0, none);
         },
         3},
        {"an accessor asked as a method", "getInvocationCount", event, qname("type"), cloneEvent, -1},
        {"a getter without a setter", "getSetterInvocationCount", event, qname("type"), cloneEvent, -1},
        {"a name bound to nothing", "getInvocationCount", event, qname("nothing"), cloneEvent, -1},
        {"a property that holds no function", "getInvocationCount", holder, qname("missing"), cloneEvent, -1},
    };
    for (const auto& c : cases) {
        const std::string before = callSampler(application, c.function, {c.object, c.name});
        for (int i = 0; i < 3; ++i)
            c.action();
        const std::string after = callSampler(application, c.function, {c.object, c.name});
        if (c.counted < 0) {
            EXPECT_EQ(before, "-1") << c.what;
            EXPECT_EQ(after, "-1") << c.what;
            continue;
        }
        ASSERT_NE(before, "-1") << c.what;
        EXPECT_EQ(std::stod(after) - std::stod(before), c.counted) << c.what << ": " << before << " then " << after;
    }
}

TEST_F(SamplerSamplesApiTest, SampleClassesMadeByScriptHoldNothingAndTheFactoryNamesThem)
{
    const Atom frame = constructAs(application, classes::zephyl_sampler_StackFrame, {});
    EXPECT_EQ(text(get(frame, "name")), "null");
    EXPECT_EQ(text(get(frame, "file")), "null");
    EXPECT_EQ(text(get(frame, "line")), "0");
    EXPECT_EQ(text(get(frame, "scriptID")), "NaN");
    EXPECT_EQ(callAs(application, frame, "toString", {}), "null()");

    const Atom made = constructAs(application, classes::zephyl_sampler_NewObjectSample, {});
    for (const char* field : {"time", "id"})
        EXPECT_EQ(text(get(made, field)), "NaN") << field;
    for (const char* field : {"stack", "type"})
        EXPECT_EQ(text(get(made, field)), "null") << field;
    EXPECT_EQ(text(get(made, "object")), "undefined");
    const Atom freed = constructAs(application, classes::zephyl_sampler_DeleteObjectSample, {});
    EXPECT_EQ(text(get(freed, "size")), "NaN");

    const Atom factory = apiClassAtom(classes::zephyl_sampler_ClassFactory);
    const std::pair<const char*, uint32_t> constants[] = {
        {"StackFrameClass", classes::zephyl_sampler_StackFrame},
        {"SampleClass", classes::zephyl_sampler_Sample},
        {"NewObjectSampleClass", classes::zephyl_sampler_NewObjectSample},
        {"DeleteObjectSampleClass", classes::zephyl_sampler_DeleteObjectSample},
    };
    for (const auto& [name, classId] : constants)
        EXPECT_EQ(get(factory, name), apiClassAtom(classId)) << name;
}

TEST_F(SamplerSamplesApiTest, AFramesTextNamesItsFileAndLineOnlyWhenItHasAFile)
{
    const struct {
        const char* name; // null: the null string
        const char* file; // null: the null string
        uint32_t line;
        const char* text;
    } cases[] = {
        {"update", "Main", 42, "update()[Main:42]"},
        {"update", "", 42, "update()"},
        {"update", nullptr, 42, "update()"},
        {nullptr, "Main", 4294967295u, "null()[Main:4294967295]"},
    };
    for (const auto& c : cases) {
        const Atom frame = constructAs(application, classes::zephyl_sampler_StackFrame, {});
        razuvez::CompiledFrame compiled(
            ownMethodEnv(toplevel, classes::zephyl_events_Event, methods::zephyl_events_Event_clone));
        const ScriptSlots slots(compiled, classes::zephyl_sampler_StackFrame, 4);
        slots.write(razuvez::atomObject(frame), 0, c.name ? str(c.name) : razuvez::nullObjectAtom);
        slots.write(razuvez::atomObject(frame), 1, c.file ? str(c.file) : razuvez::nullObjectAtom);
        slots.write(razuvez::atomObject(frame), 2, core->atomFromDouble(double(c.line)));
        EXPECT_EQ(callAs(application, frame, "toString", {}), c.text) << c.text;
    }
}

// An object made while sampling is a NewObjectSample of its class that reads
// the object back while it lives; an internal allocation freed again is a
// NewObjectSample without type or object and a DeleteObjectSample of the
// same identifier and size.
TEST_F(SamplerSamplesApiTest, TheSamplersRecordsBecomeSamplesOfTheirKind)
{
    attachSampler();
    callSampler(application, "startSampling", {});
    const Atom event = constructAs(application, classes::zephyl_events_Event, {str("open")});
    callSampler(application, "sampleInternalAllocs", {razuvez::trueAtom});
    void* internal = gc->allocate(40, 0);
    const size_t internalSize = TVgc::GC::sizeOf(internal);
    TVgc::GC::freeObject(internal);
    callSampler(application, "pauseSampling", {});

    const std::string count = callSampler(application, "getSampleCount", {});
    const std::vector<Atom> read = samples();
    EXPECT_EQ(std::to_string(read.size()), count) << "one sample for each record";
    const Atom eventClass = apiClassAtom(classes::zephyl_events_Event);
    std::optional<Atom> eventSample;
    std::vector<Atom> internalSamples, freedSamples;
    for (const Atom sample : read) {
        if (isOf(sample, classes::zephyl_sampler_NewObjectSample) && get(sample, "object") == event)
            eventSample = sample;
        if (isOf(sample, classes::zephyl_sampler_NewObjectSample) && text(get(sample, "type")) == "null" &&
            text(get(sample, "size")) == std::to_string(internalSize))
            internalSamples.push_back(sample);
        if (isOf(sample, classes::zephyl_sampler_DeleteObjectSample))
            freedSamples.push_back(sample);
    }
    ASSERT_TRUE(eventSample);
    EXPECT_EQ(get(*eventSample, "type"), eventClass);
    EXPECT_EQ(text(get(*eventSample, "size")), callSampler(application, "getSize", {event}))
        << "a script object typed in a record of size 0 measures itself";
    EXPECT_GT(std::stod(text(get(*eventSample, "time"))), 0);
    // Other internal allocations of that size may have been made meanwhile:
    // one of them is freed under its identifier.
    bool paired = false;
    for (const Atom made : internalSamples) {
        EXPECT_EQ(text(get(made, "object")), "undefined");
        for (const Atom freed : freedSamples) {
            if (text(get(freed, "id")) != text(get(made, "id")))
                continue;
            paired = true;
            EXPECT_EQ(text(get(freed, "size")), std::to_string(internalSize));
            EXPECT_EQ(text(get(freed, "stack")), "null") << "a free carries no stack";
        }
    }
    EXPECT_TRUE(paired);
}

TEST_F(SamplerSamplesApiTest, ASampleDoesNotKeepItsObjectAlive)
{
    attachSampler();
    callSampler(application, "startSampling", {});
    const Atom eventClass = apiClassAtom(classes::zephyl_events_Event);
    // Made and dropped: only the sample refers to it, weakly.
    asCallerIn(application, [&] {
        Atom argv[2] = {eventClass, str("dropped")};
        razuvez::atomObject(eventClass)->construct(1, argv);
        return razuvez::undefinedAtom;
    });
    callSampler(application, "pauseSampling", {});
    std::optional<Atom> dropped;
    for (const Atom sample : samples()) {
        if (isOf(sample, classes::zephyl_sampler_NewObjectSample) && get(sample, "type") == eventClass)
            dropped = sample;
    }
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(isOf(get(*dropped, "object"), classes::zephyl_events_Event));
    gc->collect(false);
    EXPECT_EQ(text(get(*dropped, "object")), "undefined");
    EXPECT_EQ(text(get(*dropped, "type")), text(eventClass)) << "the type outlives the object";
}

TEST_F(SamplerSamplesApiTest, TheCallbackIsHandedOverWrappedSoThatItNeverRaises)
{
    attachSampler();
    const Atom event = constructAs(application, classes::zephyl_events_Event, {str("open")});
    const struct {
        const char* what;
        Atom function;
        const char* answer;
    } cases[] = {
        {"a callback that returns", get(event, "clone"), "true"},
        {"a callback that raises", get(event, "formatToString"), "false"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(callSampler(application, "setSamplerCallback", {c.function}), "undefined") << c.what;
        const Atom wrapper = sampler->bufferFullCallback();
        ASSERT_TRUE(razuvez::isObjectAtom(wrapper)) << c.what;
        EXPECT_NE(wrapper, c.function) << c.what;
        Atom argv[1] = {razuvez::nullObjectAtom};
        EXPECT_EQ(asCallerIn(application, [&] { return razuvez::atomObject(wrapper)->call(0, argv); }), c.answer)
            << c.what;
    }
    callSampler(application, "setSamplerCallback", {razuvez::nullObjectAtom});
    EXPECT_EQ(sampler->bufferFullCallback(), razuvez::undefinedAtom) << "null clears the callback";
    callSampler(remote, "setSamplerCallback", {get(event, "clone")});
    EXPECT_EQ(sampler->bufferFullCallback(), razuvez::undefinedAtom) << "remote code sets none";
}

} // namespace
} // namespace coreplayer::api

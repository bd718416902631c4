// The sampler package's introspection natives: member names, accessor
// tests, captured scopes, saved receivers and master strings, for trusted
// and remote callers, with and without the core's sampler.

#include <gmock/gmock.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Sampler.h"
#include "vm/core/String.h"
#include "vm/exec/ScopeChain.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class SamplerIntrospectionApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
        remote = sandbox("http://a.example/a.swf", kSandboxRemote);
        event = constructAtom(classes::zephyl_events_Event, {str("open")});
    }

    void TearDown() override
    {
        core->setSampler(nullptr);
        sampler.reset();
        SandboxCallerFixture::TearDown();
    }

    void attachSampler()
    {
        sampler.emplace(core);
        core->setSampler(&*sampler);
    }

    Atom constructAtom(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        return constructAs(application, classId, arguments);
    }

    Atom samplerFunction(const char* name)
    {
        razuvez::CompiledFrame frame(ownMethodEnv(toplevel, classes::zephyl_events_Event, methods::zephyl_events_Event_clone));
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

    Atom qname(const char* localName)
    {
        Atom argv[3] = {razuvez::nullObjectAtom, str(""), str(localName)};
        return razuvez::atomObject(toplevel->builtinClass(razuvez::Toplevel::kQNameClassId)->toAtom())
            ->construct(2, argv);
    }

    // What a for-each over the iterator yields, as local names.
    std::vector<std::string> namesOf(Atom iterator)
    {
        std::vector<std::string> names;
        razuvez::VmObject* walked = razuvez::atomObject(iterator);
        for (int32_t index = walked->nextIndex(0); index != 0; index = walked->nextIndex(index))
            names.push_back(text(get(walked->valueAtIndex(index), "localName")));
        return names;
    }

    // A dependent string: a part of a longer one that shares its characters.
    Atom dependentPart(razuvez::String*& master)
    {
        master = core->newStringFromUtf8CString("a master string long enough to share its characters");
        return call(master->toAtom(), "substring", {razuvez::intAtom(2), razuvez::intAtom(40)});
    }

    SecurityContext* application = nullptr;
    SecurityContext* remote = nullptr;
    Atom event = razuvez::undefinedAtom;
    std::optional<razuvez::Sampler> sampler;
};

TEST_F(SamplerIntrospectionApiTest, WithoutASamplerOrForRemoteCodeEachAnswerIsNeutral)
{
    const Atom method = get(event, "clone");
    razuvez::String* master = nullptr;
    const Atom part = dependentPart(master);
    const struct {
        const char* name;
        std::vector<Atom> arguments;
        const char* remoteAnswer;
    } cases[] = {
        {"getMemberNames", {event}, "undefined"},
        {"getLexicalScopes", {method}, "null"},
        {"getSavedThis", {method}, "undefined"},
        {"getMasterString", {part}, "null"},
        {"isGetterSetter", {event, qname("type")}, "true"},
    };
    for (const auto& c : cases) {
        auto arguments = [&](SecurityContext* caller) {
            switch (c.arguments.size()) {
            case 1: return callSampler(caller, c.name, {c.arguments[0]});
            default: return callSampler(caller, c.name, {c.arguments[0], c.arguments[1]});
            }
        };
        const std::string absent = std::string(c.name) == "isGetterSetter" ? "false" : c.remoteAnswer;
        EXPECT_EQ(arguments(application), absent) << c.name << " without a sampler";
        attachSampler();
        EXPECT_EQ(arguments(remote), c.remoteAnswer) << c.name << " for remote code";
        core->setSampler(nullptr);
        sampler.reset();
    }
}

TEST_F(SamplerIntrospectionApiTest, AccessorsAreToldFromOtherBindings)
{
    attachSampler();
    const struct {
        Atom object;
        const char* name;
        const char* answer;
    } cases[] = {
        {event, "type", "true"},
        {event, "clone", "false"},
        {event, "noSuchMember", "false"},
        {razuvez::intAtom(5), "type", "ArgumentError: Error #1508: The value specified for argument object is invalid."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callSampler(remote, "isGetterSetter", {c.object, qname(c.name)}), c.answer) << c.name;
    EXPECT_THAT(callSampler(remote, "isGetterSetter", {event, razuvez::nullObjectAtom}),
                testing::HasSubstr("Error #1508"));
}

TEST_F(SamplerIntrospectionApiTest, MemberNamesWalkTheTraitsAndTheirBasesAsQNames)
{
    attachSampler();
    Atom iterator = razuvez::undefinedAtom;
    callSampler(application, "getMemberNames", {event}, &iterator);
    const razuvez::Traits* iteratorTraits = razuvez::atomObject(iterator)->traits();
    const std::vector<std::string> names = namesOf(iterator);
    EXPECT_THAT(names, testing::IsSupersetOf({"type", "bubbles", "clone", "toString"}));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each binding once";

    const Atom eventClass = apiClassAtom(classes::zephyl_events_Event);
    callSampler(application, "getMemberNames", {eventClass, razuvez::trueAtom}, &iterator);
    EXPECT_EQ(namesOf(iterator), names) << "a class's instance names";
    callSampler(application, "getMemberNames", {eventClass, razuvez::falseAtom}, &iterator);
    EXPECT_THAT(namesOf(iterator), testing::Contains("COMPLETE")) << "the class's own names";

    // A for-in: one undefined name, then nothing.
    callSampler(application, "getMemberNames", {event}, &iterator);
    razuvez::VmObject* walked = razuvez::atomObject(iterator);
    const int32_t first = walked->nextIndex(0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(walked->nameAtIndex(first), razuvez::undefinedAtom);
    EXPECT_EQ(walked->nextIndex(first), 0);
    EXPECT_EQ(walked->traits(), iteratorTraits) << "every iterator is of the one class made for the first";
    EXPECT_EQ(callSampler(application, "getMemberNames", {razuvez::intAtom(5)}), "undefined");
}

TEST_F(SamplerIntrospectionApiTest, ClosuresAnswerTheirReceiverAndScopesInnermostFirst)
{
    attachSampler();
    const Atom method = get(event, "clone");
    Atom answer = razuvez::undefinedAtom;
    callSampler(application, "getSavedThis", {method}, &answer);
    EXPECT_EQ(answer, event);

    callSampler(application, "getLexicalScopes", {method}, &answer);
    const razuvez::ScopeChain* chain = razuvez::atomObject(method)->callEnvironment()->scope();
    ASSERT_GT(chain->size(), 0);
    ASSERT_TRUE(razuvez::isObjectAtom(answer));
    EXPECT_EQ(text(get(answer, "length")), std::to_string(chain->size()));
    EXPECT_EQ(razuvez::atomObject(answer)->getByIndex(0), chain->value(chain->size() - 1));
    EXPECT_EQ(razuvez::atomObject(answer)->getByIndex(uint32_t(chain->size() - 1)), chain->value(0));

    // A plain function saved no receiver.
    const Atom objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId)->toAtom();
    const Atom plain = get(get(objectClass, "prototype"), "hasOwnProperty");
    ASSERT_EQ(razuvez::atomObject(plain)->asMethodClosure(), nullptr);
    EXPECT_EQ(callSampler(application, "getSavedThis", {plain}), "undefined");
}

TEST_F(SamplerIntrospectionApiTest, ADependentStringAnswersItsMaster)
{
    attachSampler();
    razuvez::String* master = nullptr;
    const Atom part = dependentPart(master);
    ASSERT_TRUE(razuvez::atomString(part)->isDependent());
    Atom answer = razuvez::undefinedAtom;
    callSampler(application, "getMasterString", {part}, &answer);
    EXPECT_EQ(answer, master->toAtom());
    EXPECT_EQ(callSampler(application, "getMasterString", {str("plain")}), "null");
}

} // namespace
} // namespace coreplayer::api

/*
 * Checks that a QName object used as a run-time key supplies both the name and the namespace of
 * the lookup. The fixture loads an ABC file in which two slots share a local name, enters a frame
 * on an empty method and then builds by hand the class closure that QName objects need. The tests
 * wrap multinames in such objects, pass them with a run-time name template to the helpers, and
 * look at the slot reached or at the completed name.
 */
#include <gtest/gtest.h>

#include <optional>

#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/Multiname.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledCodeFixture.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

// Run-time names given as QName objects. Holder declares the slot x twice:
// once in the namespace "urn:a", once in the public namespace.
class AotRuntimeQNameTest : public CompiledCodeFixture {
protected:
    // The order is fixed: classes and methods have to be declared before loadCompiled, the frame
    // needs the environment of a loaded method, and makeQNameClass works on loaded traits.
    void SetUp() override
    {
        CompiledCodeFixture::SetUp();
        otherX = abc.qname(abc.ns(abcasm::NamespaceKind::Namespace, "urn:a"), "x");
        addClass("Holder", "Object", {Trait::slot(otherX, 0), Trait::slot(name("x"), 0)});
        // This has to remain the last class added, because makeQNameClass finds its class traits
        // at the last class index of the pool.
        addClass("QName", "Object", {}, abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final);
        compiledMethod("noop", {}, "", &noop);
        loadCompiled();
        frame.emplace(envFor("noop"));
        makeQNameClass();
    }

    void TearDown() override
    {
        // The frame is left first, while the environment and core it runs on still exist.
        frame.reset();
        CompiledCodeFixture::TearDown();
    }

    Atom qname(const Multiname& name) { return hold(new (gc) QNameObject(qnameClass, name))->toAtom(); }

    Multiname runtimeName(bool attribute)
    {
        // Name and namespace both come from the QName object later. Only the flags of this
        // template matter, above all the attribute flag.
        Multiname name = frame->publicName("unused");
        name.setFlags(name.flags() | Multiname::kRuntimeName | (attribute ? Multiname::kAttribute : 0));
        return name;
    }

    uint32_t otherX = 0;
    // Optional because it can be built only after loading, when the method's environment exists.
    std::optional<CompiledFrame> frame;
    ClassClosure* qnameClass = nullptr;

private:
    // Its body is never of interest. It gives the fixture a method whose environment the frame can
    // run under.
    static Atom noop(Atom, MethodEnv*) { return undefinedAtom; }

    void makeQNameClass()
    {
        // Marks the test's own class as the builtin QName, so that its instances are recognised as
        // run-time names.
        Traits* instanceTraits = resolved("QName");
        instanceTraits->setBuiltinType(BuiltinType::QName);
        Traits* classTraits = instanceTraits->pool()->classAt(int32_t(instanceTraits->pool()->classCount() - 1));
        classTraits->resolveTraitsSignatures(toplevel);
        DispatchTable* classes = hold(DispatchTable::create(core, classTraits, nullptr, toplevel));
        classes->setInstanceTable(hold(DispatchTable::create(core, instanceTraits, nullptr, toplevel)));
        const size_t total = classTraits->totalSize();
        // Bytes needed beyond the C++ object. The check guards the unsigned subtraction, which
        // would wrap to a huge size if the total were smaller than ClassClosure.
        const size_t extra = total > sizeof(ClassClosure) ? total - sizeof(ClassClosure) : 0;
        qnameClass = hold(new (gc, extra) ClassClosure(classes, &ClassClosure::plainObjectFactory));
    }
};

TEST_F(AotRuntimeQNameTest, AQNameReachesThePropertyOfItsOwnNamespace)
{
    const Atom holder = objectOf("Holder")->toAtom();
    const Multiname name = runtimeName(false);
    const Atom inOther = qname(frame->name(otherX));
    const Atom inPublic = qname(frame->publicName("x"));
    // Both writes come before both reads. If the namespace were ignored, the second write would
    // replace the first and the read through inOther would give 2.
    aotSetPropertyRuntimeName(frame->link(), &name, inOther, holder, intAtom(1));
    aotSetPropertyRuntimeName(frame->link(), &name, inPublic, holder, intAtom(2));
    EXPECT_EQ(aotGetPropertyRuntimeName(frame->link(), &name, inOther, holder), intAtom(1));
    EXPECT_EQ(aotGetPropertyRuntimeName(frame->link(), &name, inPublic, holder), intAtom(2));
}

TEST_F(AotRuntimeQNameTest, TheCompletedNameIsTheQNamesWithTheTemplatesAttributeFlag)
{
    const Multiname& own = frame->name(otherX);
    // The completed name keeps the QName's own flags and gains only the attribute flag of the
    // template. The template's run-time flag must not carry over, as the exact comparison of flags
    // shows.
    for (bool attribute : {false, true}) {
        const Multiname name = runtimeName(attribute);
        Multiname out;
        aotMakeRuntimeMultiname(core, &name, qname(own), &out);
        EXPECT_EQ(out.name(), own.name()) << attribute;
        EXPECT_EQ(out.singleNamespace(), own.singleNamespace()) << attribute;
        EXPECT_EQ(out.flags(), own.flags() | (attribute ? Multiname::kAttribute : 0)) << attribute;
    }
}

} // namespace
} // namespace razuvez

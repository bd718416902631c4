#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AbcLoadFixture.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/VmCoreFixture.h"

namespace razuvez {

// Blocks of classes in the public namespace over a dynamic Object class,
// loaded with a toplevel that reports refusals as VerifyErrors.
class TraitsFixture : public AbcLoadFixture {
protected:
    using Trait = abcasm::Trait;

    void SetUp() override
    {
        AbcLoadFixture::SetUp();
        core->setConsoleStream(CapturingSink::create(gc));
        CapturingSink::captured().clear();
        publicNs = abc.ns(abcasm::NamespaceKind::Package, "");
        addClass("Object", "", {}, 0);
        poolRoot.emplace(gc, &heldPool, sizeof heldPool);
    }

    void TearDown() override
    {
        poolRoot.reset();
        AbcLoadFixture::TearDown();
    }

    uint32_t name(std::string_view text) { return abc.qname(publicNs, text); }
    uint32_t method(abcasm::MethodSpec spec = {}) { return abc.addMethod(spec); }
    // A method of the parameter types (0 for "*") and result type.
    uint32_t method(std::vector<abcasm::Parameter> params, uint32_t returnType = 0)
    {
        abcasm::MethodSpec spec;
        spec.params = std::move(params);
        spec.returnType = returnType;
        return abc.addMethod(spec);
    }
    uint32_t setterMethod() { return method({abcasm::Parameter{}}); }

    // A class whose instance record has the traits; superName "" for none.
    uint32_t addClass(std::string_view className, std::string_view superName, std::vector<Trait> traits,
                      uint8_t flags = abcasm::InstanceFlag::Sealed, std::vector<uint32_t> interfaces = {})
    {
        abcasm::InstanceInfo instance;
        instance.name = name(className);
        instance.superName = superName.empty() ? 0 : name(superName);
        instance.flags = flags;
        instance.interfaces = std::move(interfaces);
        instance.iinit = method();
        instance.traits = std::move(traits);
        abcasm::ClassInfo classInfo;
        classInfo.cinit = method();
        return abc.addClass(std::move(instance), std::move(classInfo));
    }

    // Classes that stand for the builtin types of slots and parameters; their
    // codes are given after the load, as the builtin block's load does.
    void addBuiltinTypeClasses()
    {
        for (const char* typeName : {"int", "uint", "Boolean", "Number", "String"})
            addClass(typeName, "Object", {}, abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final);
    }

    void applyBuiltinTypes()
    {
        instance("int")->setBuiltinType(BuiltinType::Int);
        instance("uint")->setBuiltinType(BuiltinType::Uint);
        instance("Boolean")->setBuiltinType(BuiltinType::Boolean);
        instance("Number")->setBuiltinType(BuiltinType::Number);
        instance("String")->setBuiltinType(BuiltinType::String);
    }

    uint32_t addInterface(std::string_view interfaceName, std::vector<Trait> traits,
                          std::vector<uint32_t> extended = {})
    {
        return addClass(interfaceName, "", std::move(traits), abcasm::InstanceFlag::Interface, std::move(extended));
    }

    PoolObject* loadBlock()
    {
        pool = heldPool = load(abc.bytes());
        return pool;
    }

    // The bytes are made before the load, whose refusal skips the destructors
    // of its frames.
    int32_t loadBlockError()
    {
        const Bytes bytes = abc.bytes();
        return verifyErrorOf([&] { pool = heldPool = load(bytes); });
    }

    // The instance traits of a class of the loaded pool.
    Traits* instance(std::string_view className) const
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            Traits* t = pool->classAt(i)->instanceTraits();
            if (text(t->name()) == className)
                return t;
        }
        return nullptr;
    }

    Traits* resolved(std::string_view className)
    {
        Traits* t = instance(className);
        t->resolveTraitsSignatures(toplevel);
        return t;
    }

    int32_t resolveError(std::string_view className)
    {
        return verifyErrorOf([&] { resolved(className); });
    }

    // The binding of a public name in the class's bindings.
    Binding bindingOf(std::string_view className, std::string_view member)
    {
        Traits* t = instance(className);
        return t->getBindings()->findBinding(intern(member), publicNamespace());
    }

    void verboseTraits() { core->config().verboseFlags |= VmCore::kVerboseTraits; }

    String* intern(std::string_view text) { return core->internLatin1(text.data(), int32_t(text.size())); }
    // The public namespace at the API version of the loaded blocks.
    Namespace* publicNamespace() const { return core->publicNamespaces()->at(PoolObject::kNativeApiVersion); }

    static const std::string& console() { return CapturingSink::captured(); }

    abcasm::AbcBuilder abc;
    uint32_t publicNs = 0;
    PoolObject* pool = nullptr;
    // The pool stays alive through collections that do not scan the stack.
    PoolObject* heldPool = nullptr;
    std::optional<TVgc::GCRoot> poolRoot;
};

} // namespace razuvez

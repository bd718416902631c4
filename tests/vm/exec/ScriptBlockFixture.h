#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/abc/AbcBuilder.h"
#include "tools/abc/AbcWriter.h"
#include "tools/abc/CodeBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {

// A movie's block on a started core: package functions whose bodies the test
// assembles (verified at their first call and interpreted) or whose compiled
// code it gives, loaded through its stub into a child domain, its script run.
// Functions are the script's methods, called through their closures on the
// global object as script code calls them.
class ScriptBlockFixture : public DebuggedBuiltinCoreFixture {
protected:
    using CodeBuilder = abcasm::CodeBuilder;
    using Label = abcasm::Label;

    void SetUp() override
    {
        DebuggedBuiltinCoreFixture::SetUp();
        publicNs = abc.ns(abcasm::NamespaceKind::Package, "");
        blockRoot.emplace(gc, &blockHeld, sizeof blockHeld);
    }

    void TearDown() override
    {
        kCompiledAbcRecords = {};
        blockRoot.reset();
        DebuggedBuiltinCoreFixture::TearDown();
    }

    uint32_t name(std::string_view text) { return abc.qname(publicNs, text); }
    uint32_t typeName(std::string_view type) { return type.empty() ? 0 : name(type); }

    abcasm::MethodSpec spec(std::string_view methodName, std::vector<std::string_view> params,
                            std::string_view result, uint8_t flags, std::vector<abcasm::ConstantValue> defaults)
    {
        abcasm::MethodSpec s;
        s.name = methodName;
        s.returnType = typeName(result);
        s.flags = flags;
        const size_t firstDefault = params.size() - defaults.size();
        for (size_t i = 0; i < params.size(); ++i) {
            abcasm::Parameter p;
            p.type = typeName(params[i]);
            if (i >= firstDefault)
                p.defaultValue = defaults[i - firstDefault];
            s.params.push_back(p);
        }
        return s;
    }

    // A package function run from its body; "" stands for "*".
    uint32_t function(std::string_view functionName, std::vector<std::string_view> params, std::string_view result,
                      const CodeBuilder& code, uint8_t flags = 0, std::vector<abcasm::ConstantValue> defaults = {},
                      abcasm::BodyLimits limits = {})
    {
        const uint32_t index = bodyMethod(functionName, params, result, code, flags, defaults, limits);
        traits.push_back(abcasm::Trait::method(name(functionName), index));
        return index;
    }

    // A method with a body and no trait: what newfunction makes closures of.
    uint32_t bodyMethod(std::string_view methodName, std::vector<std::string_view> params, std::string_view result,
                        const CodeBuilder& code, uint8_t flags = 0, std::vector<abcasm::ConstantValue> defaults = {},
                        abcasm::BodyLimits limits = {})
    {
        const uint32_t index = abc.addMethod(spec(methodName, params, result, flags, defaults));
        const bool arrayLocal = flags & (abcasm::MethodFlag::NeedRest | abcasm::MethodFlag::NeedArguments);
        limits.argumentLocals = uint32_t(1 + params.size() + (arrayLocal ? 1 : 0));
        abc.addBody(code.finish(index, limits));
        return index;
    }

    // A package function of compiled code.
    template <typename F>
    uint32_t compiledFunction(std::string_view functionName, std::vector<std::string_view> params,
                              std::string_view result, F* code)
    {
        const uint32_t index = abc.addMethod(spec(functionName, params, result, 0, {}));
        traits.push_back(abcasm::Trait::method(name(functionName), index));
        compiled.resize(index + 1, nullptr);
        compiled[index] = reinterpret_cast<const void*>(code);
        return index;
    }

    // Adds the script (its initialiser pushes the global object as its scope
    // and returns, unless the test gives its own code) and loads the block.
    void load(std::optional<CodeBuilder> scriptCode = std::nullopt) { ASSERT_EQ(tryLoad(scriptCode), ""); }

    // What the load raised, as text ("" when it loaded).
    std::string tryLoad(std::optional<CodeBuilder> scriptCode = std::nullopt)
    {
        CodeBuilder init;
        if (scriptCode)
            init = *scriptCode;
        else
            init.op(OP_getlocal0).op(OP_pushscope).op(OP_returnvoid);
        const uint32_t initIndex = bodyMethod("", {}, "", init);
        abc.addScript(initIndex, traits);
        bytes = abc.bytes();
        compiled.resize(abc.block().methods.size(), nullptr);
        const auto identity = abcasm::CompiledCodeStub::identityOf(bytes);
        std::copy(identity.begin(), identity.end(), record.identity);
        record.abcBytes = bytes.data();
        record.abcLength = bytes.size();
        record.compiledMethods = compiled.data();
        record.methodCount = compiled.size();
        recordList = &record;
        kCompiledAbcRecords = {&recordList, 1};
        const auto stubBytes = abcasm::CompiledCodeStub::forBlock(bytes);
        stub.assign(stubBytes.begin(), stubBytes.end());

        DomainEnv* parent = toplevel->abcEnv()->domainEnv();
        blockHeld.domainEnv = DomainEnv::create(core, Domain::create(core, parent->domain()), parent);
        blockHeld.domainEnv->setToplevel(toplevel);
        return raisedText([&] {
            AbcByteSource* source = AbcByteSource::create(gc, stub.data(), uint32_t(stub.size()));
            blockHeld.script =
                core->loadAbcAndInitEntryScript(source, toplevel, blockHeld.domainEnv, PoolObject::kNativeApiVersion);
            blockHeld.global = blockHeld.script->initGlobal();
        });
    }

    VmObject* blockGlobal() const { return blockHeld.global; }

    Atom functionValue(std::string_view functionName)
    {
        const Multiname multiname = publicName(functionName);
        return toplevel->readProperty(blockGlobal()->toAtom(), &multiname, blockGlobal()->dispatchTable());
    }

    // Calls the function with the global object as receiver.
    Atom call(std::string_view functionName, std::vector<Atom> args)
    {
        const Atom f = functionValue(functionName);
        args.insert(args.begin(), blockGlobal()->toAtom());
        return atomObject(f)->call(int32_t(args.size() - 1), args.data());
    }

    // What the call raised, as text ("" when it returned). The arguments
    // are laid out before the call, whose error skips the destructors of its
    // frames.
    std::string callError(std::string_view functionName, std::vector<Atom> args)
    {
        const Atom f = functionValue(functionName);
        args.insert(args.begin(), blockGlobal()->toAtom());
        return raisedText([&] { atomObject(f)->call(int32_t(args.size() - 1), args.data()); });
    }

    Atom str(const char* text) { return core->newStringFromUtf8CString(text)->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }
    std::string textOf(Atom value) { return text(core->convertToString(value)); }

    struct BlockHeld {
        DomainEnv* domainEnv = nullptr;
        ScriptEnv* script = nullptr;
        VmObject* global = nullptr;
    };

    abcasm::AbcBuilder abc;
    uint32_t publicNs = 0;
    std::vector<abcasm::Trait> traits;
    std::vector<const void*> compiled;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> stub;
    CompiledAbcRecord record{};
    const CompiledAbcRecord* recordList = nullptr;
    BlockHeld blockHeld;
    std::optional<TVgc::GCRoot> blockRoot;
};

} // namespace razuvez

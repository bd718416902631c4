#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/NativeMethodBinding.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/core/FunctionEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/NativeCallThunks.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {

// A block of native methods whose handlers are C++ functions, bound through
// a binding table as the start-up loads bind theirs. Handlers take the
// receiver, the declared parameters, for a rest method the extra values and
// their count, and last the environment. TypeErrors and ArgumentErrors
// answer their ids. Array is declared and has its class object, so that the
// thunks can make rest and `arguments` arrays.
class NativeInvokeFixture : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addBuiltinTypeClasses();
        for (int32_t id : {Toplevel::kTypeErrorClass, Toplevel::kArgumentErrorClass})
            toplevel->builtinClasses()->setClass(uint32_t(id), new (gc) IdErrorClass());
        arrayClassIndex = addClass("Array", "Object", {}, 0);
    }

    uint32_t typeName(std::string_view type) { return type.empty() ? 0 : name(type); }

    // "" stands for "*"; the defaults are those of the last parameters.
    abcasm::MethodSpec methodSpec(std::string_view methodName, const std::vector<std::string_view>& params,
                                  std::string_view result, uint8_t flags,
                                  const std::vector<abcasm::ConstantValue>& defaults)
    {
        abcasm::MethodSpec spec;
        spec.name = methodName;
        spec.returnType = typeName(result);
        spec.flags = flags;
        const size_t firstDefault = params.size() - defaults.size();
        for (size_t i = 0; i < params.size(); ++i) {
            abcasm::Parameter p;
            p.type = typeName(params[i]);
            if (i >= firstDefault)
                p.defaultValue = defaults[i - firstDefault];
            spec.params.push_back(p);
        }
        return spec;
    }

    // A native method bound to the handler; "" stands for "*". Without a
    // thunk, the general one of the return type.
    uint32_t nativeMethod(std::string_view methodName, std::vector<std::string_view> params, std::string_view result,
                          void (*handler)(), uint8_t flags = 0, std::vector<abcasm::ConstantValue> defaults = {},
                          NativeThunk thunk = nullptr)
    {
        const uint32_t index =
            abc.addMethod(methodSpec(methodName, params, result, uint8_t(abcasm::MethodFlag::Native | flags), defaults));
        if (!thunk)
            thunk = result == "Number" ? reinterpret_cast<NativeThunk>(reinterpret_cast<void (*)()>(&aotInvokeFpr)) : &aotInvokeGpr;
        bindings.push_back({handler, 0, thunk, int32_t(index), 0});
        methodIndex[std::string(methodName)] = index;
        return index;
    }

    // A method run from its body, which this VM never runs.
    uint32_t bytecodeMethod(std::string_view methodName)
    {
        abcasm::MethodSpec spec;
        spec.name = methodName;
        const uint32_t index = abc.addMethod(spec);
        methodIndex[std::string(methodName)] = index;
        return index;
    }

    void loadNative() { loadWithCode({}); }

    // code[i]: the compiled code of method i, or null.
    void loadWithCode(std::vector<const void*> code)
    {
        const Bytes bytes = abc.bytes();
        code.resize(abc.block().methods.size());
        CompiledAbcRecord& record = recordFor(bytes, code);
        bindings.push_back({nullptr, 0, nullptr, NativeMethodBinding::kEndOfTable, 0});
        classBindings = {
            {nullptr, int32_t(arrayClassIndex), uint16_t(sizeof(ArrayClass)), uint16_t(sizeof(ArrayClass)),
             uint16_t(sizeof(ArrayObject)), uint16_t(sizeof(ArrayObject)), 0, 0, 0, 0},
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, uint32_t(abc.block().methods.size()),
                               uint32_t(abc.block().classes.size()));
        loader.addMethodBindings(bindings.data());
        loader.addClassBindings(classBindings.data());
        pool = heldPool = load(bytes, &loader);
        applyBuiltinTypes();
        makeArrayClass();
    }

    MethodInfo* methodNamed(std::string_view methodName) { return pool->methodAt(int32_t(methodIndex.at(std::string(methodName)))); }

    MethodEnv* envFor(std::string_view methodName)
    {
        Traits* objectTraits = resolved("Object");
        DispatchTable* table = hold(DispatchTable::create(core, objectTraits, nullptr, toplevel));
        ScopeTypes* types = hold(ScopeTypes::create(gc, objectTraits, nullptr, nullptr, 0, nullptr, nullptr));
        ScopeChain* chain = hold(ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr));
        MethodInfo* method = methodNamed(methodName);
        // A method run from its body is a function of this scope, as a
        // closure made by newfunction would be.
        if (!method->isNative() && !method->declaringTraits())
            method->makeFunction(toplevel, types);
        if (method->flags() & MethodInfo::kIsFunction)
            return hold(FunctionEnv::create(gc, method, chain));
        return hold(MethodEnv::create(gc, method, chain));
    }

    VmObject* instanceOf(std::string_view className)
    {
        DispatchTable* table = hold(DispatchTable::create(core, resolved(className), nullptr, toplevel));
        return hold(VmObject::create(gc, table, nullptr));
    }

    // Calls through the method's invoker as a call by name does.
    Atom invoke(MethodEnv* env, std::vector<Atom> args, Atom receiver = nullObjectAtom)
    {
        args.insert(args.begin(), receiver);
        return env->method()->invoker()(env, int32_t(args.size() - 1), args.data());
    }

    // The id of the error the call raises, or 0 when it returns.
    // The arguments are laid out before the call, whose error skips the
    // destructors of its frames.
    int32_t errorOf(MethodEnv* env, std::vector<Atom> args)
    {
        args.insert(args.begin(), nullObjectAtom);
        MethodInvoker invoker = env->method()->invoker();
        return verifyErrorOf([&] { invoker(env, int32_t(args.size() - 1), args.data()); });
    }

    Atom stringAtom(const char* s) { return core->newStringFromUtf8CString(s)->toAtom(); }

    uint32_t arrayClassIndex = 0;
    ArrayClass* arrayClass = nullptr;
    std::vector<NativeMethodBinding> bindings;
    std::vector<NativeClassBinding> classBindings;
    std::map<std::string, uint32_t> methodIndex;

private:
    void makeArrayClass()
    {
        Traits* arrayTraits = resolved("Array");
        arrayTraits->setBuiltinType(BuiltinType::Array);
        core->builtinTraits().setInstanceTraits(BuiltinType::Array, arrayTraits);
        Traits* ct = pool->classAt(int32_t(arrayClassIndex));
        ct->resolveTraitsSignatures(toplevel);
        DispatchTable* instances = hold(DispatchTable::create(core, arrayTraits, nullptr, toplevel));
        DispatchTable* classes = hold(DispatchTable::create(core, ct, nullptr, toplevel));
        classes->setInstanceTable(instances);
        arrayClass = hold(static_cast<ArrayClass*>(ArrayClass::createClass(classes)));
        toplevel->builtinClasses()->setClass(ArrayClass::kArrayClassId, arrayClass);
    }
};

} // namespace razuvez

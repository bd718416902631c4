#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/abc/CodeBuilder.h"
#include "vm/exec/CompiledCodeFixture.h"

namespace razuvez {

// A block whose methods may run from bytecode the test assembles, next to
// compiled and native ones: each is verified at its first call and then
// interpreted.
class InterpreterFixture : public CompiledCodeFixture {
protected:
    using CodeBuilder = abcasm::CodeBuilder;
    using Label = abcasm::Label;

    // "" stands for "*".
    uint32_t interpretedMethod(std::string_view methodName, std::vector<std::string_view> params,
                               std::string_view result, const CodeBuilder& code, uint8_t flags = 0,
                               std::vector<abcasm::ConstantValue> defaults = {}, abcasm::BodyLimits limits = {})
    {
        const uint32_t index = abc.addMethod(methodSpec(methodName, params, result, flags, defaults));
        const bool arrayLocal = flags & (abcasm::MethodFlag::NeedRest | abcasm::MethodFlag::NeedArguments);
        limits.argumentLocals = uint32_t(1 + params.size() + (arrayLocal ? 1 : 0));
        abc.addBody(code.finish(index, limits));
        methodIndex[std::string(methodName)] = index;
        return index;
    }

    // The method's value for the arguments, the receiver null.
    Atom run(std::string_view methodName, std::vector<Atom> args) { return invoke(envFor(methodName), std::move(args)); }

    // The id of the error a call raises, or 0.
    int32_t runError(std::string_view methodName, std::vector<Atom> args) { return errorOf(envFor(methodName), std::move(args)); }

    Atom number(double value) { return core->atomFromDouble(value); }
};

} // namespace razuvez

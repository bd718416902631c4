#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vm/exec/NativeInvokeFixture.h"

namespace razuvez {

// A block whose methods are compiled code: C++ functions of the test that
// follow the compiled-code convention (receiver, declared parameters in
// their machine form, the extra values and their count for a method with a
// rest parameter or `arguments`, the environment last), bound through the
// block's compiled-code record.
class CompiledCodeFixture : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        for (int32_t id : {Toplevel::kRangeErrorClass, Toplevel::kReferenceErrorClass})
            toplevel->builtinClasses()->setClass(uint32_t(id), new (gc) IdErrorClass());
    }

    // A compiled method; "" stands for "*".
    template <typename F>
    uint32_t compiledMethod(std::string_view methodName, std::vector<std::string_view> params,
                            std::string_view result, F* code, uint8_t flags = 0,
                            std::vector<abcasm::ConstantValue> defaults = {})
    {
        const uint32_t index = abc.addMethod(methodSpec(methodName, params, result, flags, defaults));
        if (m_code.size() <= index)
            m_code.resize(index + 1);
        m_code[index] = reinterpret_cast<const void*>(code);
        methodIndex[std::string(methodName)] = index;
        return index;
    }

    void loadCompiled()
    {
        loadWithCode(m_code);
        pool->initPrecomputedMultinames();
    }

    VmObject* objectOf(std::string_view className) { return instanceOf(className); }

private:
    std::vector<const void*> m_code;
};

} // namespace razuvez

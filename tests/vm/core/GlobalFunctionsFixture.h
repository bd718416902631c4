#pragma once

#include <optional>
#include <string>

#include "ExceptionTestSupport.h"
#include "VmObjectFixture.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {

// A toplevel whose URI and argument errors read "<class>: <message>", on a
// core whose content version a test may choose before the first question.
class GlobalFunctionsFixture : public ExceptionFixture {
protected:
    void SetUp() override
    {
        ExceptionFixture::SetUp();
        attachDebugger();
        held.toplevel = Toplevel::create(core);
        root.emplace(gc, &held, sizeof held);
        toplevel = held.toplevel;
        toplevel->builtinClasses()->setClass(Toplevel::kURIErrorClass, new (gc) NamedErrorClass("URIError"));
    }

    void TearDown() override
    {
        root.reset();
        core->setDebugger(nullptr);
        ExceptionFixture::TearDown();
    }

    String* u16(const std::u16string& units) { return core->newStringFromUtf16(units.data(), int32_t(units.size())); }
    static std::u16string unitsOf(String* s)
    {
        StringUtf16View view(s);
        return std::u16string(view.c_str(), size_t(view.length()));
    }

    // The text of the value the body raised, or "" when it returned.
    template <typename Body>
    std::string raised(Body body)
    {
        ExceptionRecord* record = catchIn(core, TryFrame::kCatchesAll, body);
        return record ? text(core->convertToString(record->value())) : "";
    }

    struct Held {
        Toplevel* toplevel = nullptr;
    };
    Held held;
    std::optional<TVgc::GCRoot> root;
    Toplevel* toplevel = nullptr;
};

} // namespace razuvez

#pragma once

#include <csetjmp>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vm/core/RaisedText.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/BuiltinLibrary.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCoreFixture.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/VmDebugger.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {

// A core with the builtin library loaded and its toplevel made, the entry
// script run: what the player has once it has started. A failure of the
// start-up fails the test at SetUp with the error's text.
class BuiltinCoreFixture : public VmCoreFixture {
protected:
    void SetUp() override
    {
        VmCoreFixture::SetUp();
        root.emplace(gc, &held, sizeof held);
        configure();
        const std::string failure = raisedText([&] {
            held.pool = loadBuiltinAbc(core);
            held.toplevel = core->initBuiltinToplevel();
        });
        ASSERT_EQ(failure, "") << "the builtin start-up raised an error";
        pool = held.pool;
        toplevel = held.toplevel;
    }

    void TearDown() override
    {
        root.reset();
        VmCoreFixture::TearDown();
    }

    // Runs before the start-up: settings of the core.
    virtual void configure() {}

    VmObject* global() const { return toplevel->scriptEnv()->global(); }
    ClassClosure* builtinClass(uint32_t classId) const
    {
        return static_cast<ClassClosure*>(toplevel->builtinClasses()->getOrCreateClass(classId));
    }

    // In any API version.
    Multiname publicName(std::string_view name) const
    {
        return Multiname(core->publicNamespaces(), core->internLatin1(name.data(), int32_t(name.size())));
    }
    // The public property of the entry script's global object.
    Atom globalProperty(std::string_view name)
    {
        const Multiname multiname = publicName(name);
        return toplevel->readProperty(global()->toAtom(), &multiname, global()->dispatchTable());
    }
    Atom property(Atom object, std::string_view name)
    {
        const Multiname multiname = publicName(name);
        return toplevel->readProperty(object, &multiname, toplevel->toDispatchTable(object));
    }

    // The string form of what the body raised ("" when it returned): an
    // error object's text, or the value's string conversion.
    template <typename Body>
    std::string raisedText(Body body)
    {
        return razuvez::raisedText(core, body);
    }

    static std::string text(String* s) { return s ? StringUtf8View(s).c_str() : "(null)"; }

    struct Held {
        PoolObject* pool = nullptr;
        Toplevel* toplevel = nullptr;
    };

    Held held;
    std::optional<TVgc::GCRoot> root;
    PoolObject* pool = nullptr;
    Toplevel* toplevel = nullptr;
};

// With a debugger attached, error messages carry their texts.
class QuietDebugger : public VmDebugger {
public:
    using VmDebugger::VmDebugger;
    bool filterException(ExceptionRecord*, bool) override { return false; }
};

// A started core with a debugger attached, so that errors read in full.
class DebuggedBuiltinCoreFixture : public BuiltinCoreFixture {
protected:
    void SetUp() override
    {
        BuiltinCoreFixture::SetUp();
        debugger.emplace(core);
        core->setDebugger(&*debugger);
    }

    void TearDown() override
    {
        core->setDebugger(nullptr);
        debugger.reset();
        BuiltinCoreFixture::TearDown();
    }

    // Made with the core and gone before it.
    std::optional<QuietDebugger> debugger;
};

} // namespace razuvez

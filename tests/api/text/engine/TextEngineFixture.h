#pragma once

// A movie whose code reaches the text engine's classes: FreeSans embedded
// as a DefineFont4 font "Free Sans", the device's fonts installed, and a
// script class extending ContentElement. Values are built and read the way
// script does, errors read as their full texts.

#include <initializer_list>
#include <csetjmp>
#include <functional>
#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/core/NativeClassTable.h"

namespace coreplayer::api {

inline constexpr const char* kEngineFreeSans = "/usr/share/fonts/opentype/freefont/FreeSans.otf";

inline razuvez::Atom g_customElementClass = razuvez::undefinedAtom;

inline razuvez::Atom textEngineTestScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    g_customElementClass = defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

class TextEngineFixture : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        vyr::installDeviceFonts();
        ASSERT_NO_FATAL_FAILURE(loadMovie(std::string("font4 4 name \"Free Sans\" file \"") + kEngineFreeSans + "\"\n"));
        list->setRootMovie(movie);
        player->setMainDisplayList(list);
        texts.emplace(core);
    }

    void TearDown() override
    {
        texts.reset();
        BlockMovieFixture::TearDown();
    }

    // The body's answer as text, or its error's, run as the movie's code.
    // The errors package's classes print as Error, so an
    // IllegalOperationError is named here.
    std::string asMovie(const std::function<razuvez::Atom()>& body)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) != 0) {
            const razuvez::Atom error = core->currentException()->value();
            frame.resumeInCatch();
            frame.leave();
            const std::string raisedText = text(error);
            const razuvez::Atom illegal =
                toplevel->builtinClasses()
                    ->getOrCreateClass(uint32_t(razuvez::Toplevel::kIllegalOperationErrorClass))
                    ->toAtom();
            if (toplevel->instanceOf(error, illegal) == razuvez::trueAtom && raisedText.starts_with("Error: "))
                return "IllegalOperationError" + raisedText.substr(5);
            return raisedText;
        }
        {
            CodeContextScope scope(core, env()->codeContext());
            answer = body();
        }
        frame.leave();
        return text(answer);
    }

    // The error's first line stops at its message; the rest is a stack.
    std::string outcomeOf(const std::function<razuvez::Atom()>& body)
    {
        const std::string all = asMovie(body);
        return all.substr(0, all.find('\n'));
    }

    razuvez::Atom classAtom(uint32_t classId) { return PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom(); }

    // The arguments live in a plain array: a raising constructor leaves by
    // a long jump, which runs no destructor.
    razuvez::Atom constructAtom(razuvez::Atom classValue, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom argv[20] = {classValue};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(classValue)->construct(argc, argv);
    }
    razuvez::Atom construct(uint32_t classId, std::initializer_list<razuvez::Atom> arguments = {})
    {
        return constructAtom(classAtom(classId), arguments);
    }
    // A new object that the test keeps alive; a failure to construct fails the test.
    razuvez::Atom make(uint32_t classId, std::initializer_list<razuvez::Atom> arguments = {})
    {
        razuvez::Atom made = razuvez::nullObjectAtom;
        const std::string failure = outcomeOf([&] { return made = construct(classId, arguments); });
        EXPECT_NE(failure.find("[object"), std::string::npos) << failure;
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }
    // The property's text after the assignment, or the assignment's error.
    std::string assigned(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        return outcomeOf([&] {
            set(object, name, value);
            return get(object, name);
        });
    }

    razuvez::Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    razuvez::Atom num(double value) { return core->atomFromDouble(value); }
    double number(razuvez::Atom value) { return core->convertToNumber(value); }

    test::DeclaredBlock block{R"(
        script movie {
            import zephyl.text.engine.ContentElement;
            package {
                public class CustomElement extends ContentElement { public function CustomElement(); }
            }
        })",
                              &textEngineTestScript};
    std::optional<MessageTexts> texts;
};

} // namespace coreplayer::api

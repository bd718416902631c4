#pragma once

// The game's block with helpers for the tween library's classes: making
// instances by qualified name, reading and writing their properties, and
// running their methods, each failing the test when the VM raises.

#include <string>

#include "tests/game/tween/GameBlockFixture.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"

namespace vyr::game::test {

inline constexpr const char* kFullTween = "com.glidekit::FullTween";
inline constexpr const char* kBasicTimeline = "com.glidekit::BasicTimeline";
inline constexpr const char* kLinear = "com.glidekit.easing::Linear";

class TweenLibraryFixture : public GameBlockFixture {
protected:
    razuvez::Atom make(const char* className, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom made = razuvez::undefinedAtom;
        const coreplayer::RaisedError error = raised([&] {
            razuvez::VmObject* classObject = razuvez::atomObject(definition(className));
            razuvez::Atom argv[8] = {classObject->toAtom()};
            int32_t argc = 0;
            for (razuvez::Atom argument : arguments)
                argv[++argc] = argument;
            made = classObject->construct(argc, argv);
        });
        EXPECT_FALSE(error.raised) << className << ": " << error.text;
        if (!razuvez::isObjectAtom(made))
            return razuvez::undefinedAtom;
        return hold(razuvez::atomObject(made))->toAtom();
    }

    std::string field(razuvez::Atom object, const char* name) { return text(get(object, name)); }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        const coreplayer::RaisedError error =
            raised([&] { toplevel->setPublicProperty(object, core->internLatin1(name), value); });
        EXPECT_FALSE(error.raised) << name << ": " << error.text;
    }

    razuvez::Atom run(razuvez::Atom object, const char* method, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        const coreplayer::RaisedError error = raised([&] { answer = call(object, method, arguments); });
        EXPECT_FALSE(error.raised) << method << ": " << error.text;
        return answer;
    }

    void frame(uint64_t milliseconds)
    {
        const coreplayer::RaisedError error = frameAfter(milliseconds);
        ASSERT_FALSE(error.raised) << error.text;
    }

    // A protected field of the class that declares it.
    razuvez::Atom guarded(razuvez::Atom object, const char* className, const char* name)
    {
        auto* type = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(definition(className)));
        const razuvez::Multiname field(type->instanceTraits()->protectedNamespace(), core->internLatin1(name));
        return toplevel->readProperty(object, &field, toplevel->toDispatchTable(object));
    }

    // A function of the game's block that adds the label to the journal at
    // each call, whatever its arguments (the dispatcher calls listeners in
    // their own code context, which functions of no block lack): a group's
    // completion function whose tween is killed at once.
    razuvez::Atom noting(const char* label)
    {
        const razuvez::Atom group = tweenCall(kFullTween, "allTo",
                                              {array({plain({})}), number(1000), plain({}), number(0), recorder(),
                                               array({string(label)})});
        const razuvez::Atom tween = get(group, "0");
        run(tween, "kill", {});
        return hold(razuvez::atomObject(get(get(tween, "vars"), "onComplete")))->toAtom();
    }

    razuvez::Atom linear() { return get(definition(kLinear), "easeNone"); }

    razuvez::Atom fullTween(razuvez::Atom target, double duration, razuvez::Atom vars)
    {
        return tweenCall(kFullTween, "to", {target, number(duration), vars});
    }

    // Renders the node at the local time, its start moved so that its
    // parent's time falls there.
    void seek(razuvez::Atom node, double time) { set(node, "totalTime", number(time)); }
};

} // namespace vyr::game::test

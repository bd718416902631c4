#pragma once

// A started player core whose tests reach the API classes the way script
// does: properties read by public name, methods called through them, and
// values turned into text.

#include <functional>
#include <initializer_list>
#include <string>

#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {

class ApiCallFixture : public PlayerVmCoreFixture {
protected:
    razuvez::Atom get(razuvez::Atom object, const char* name)
    {
        return toplevel->getPublicProperty(object, core->internLatin1(name));
    }

    // The method of the object called with at most seven arguments.
    razuvez::Atom call(razuvez::Atom object, const char* name, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom argv[8] = {object};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(get(object, name))->call(argc, argv);
    }

    // A new Array of the values, in order.
    razuvez::Atom array(std::initializer_list<razuvez::Atom> values)
    {
        razuvez::ArrayObject* made = razuvez::ArrayClass::of(toplevel)->newArray(0);
        uint32_t i = 0;
        for (const razuvez::Atom value : values)
            made->setByIndex(i++, value);
        return made->toAtom();
    }

    std::string text(razuvez::Atom value) { return razuvez::StringUtf8View(core->convertToString(value)).c_str(); }

    // The text of what the body answers, or the error it raised.
    std::string outcome(const std::function<razuvez::Atom()>& body)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { answer = body(); });
        return error.raised ? error.text : text(answer);
    }
};

} // namespace coreplayer::api

/*
 * Lets tests construct an API class from its id with a list of argument atoms, and gives them
 * short ways to make String and Number atoms.
 */
#pragma once

// A started player core whose tests make the SQL classes as script does.

#include <initializer_list>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

class SqlApiFixture : public ApiCallFixture {
protected:
    razuvez::Atom classOf(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    razuvez::Atom make(uint32_t classId, std::initializer_list<razuvez::Atom> arguments)
    {
        // Slot 0 is the class, which leaves room for seven arguments; argc counts only those.
        razuvez::Atom argv[8] = {classOf(classId)};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(argv[0])->construct(argc, argv);
    }

    razuvez::Atom str(const char* text) { return core->newStringFromUtf8(text, -1)->toAtom(); }
    razuvez::Atom number(double value) { return core->atomFromDouble(value); }
};

} // namespace coreplayer::api

#pragma once

// Classes under the older global's "zephyl", as a movie's own class
// definitions make them: native constructors with a prototype that, unless
// told otherwise, keep their arguments as "a0", "a1", ... and their count
// as "count" on the object they make. What is made is kept by the test.

#include <string>

#include <gtest/gtest.h>

#include "../KeptValues.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

inline void recordConstructorArguments(NativeCallInfo* call)
{
    ScriptObject* self = call->thisValue.asObject();
    if (!self)
        return;
    for (int32_t i = 0; i < call->argc; ++i)
        self->setVariable(call->player->internAtom(("a" + std::to_string(i)).c_str()), call->args[i], 0);
    self->setNumberVariable("count", call->argc);
}

// zephyl.package.name on the current global object.
inline ScriptObject* installOlderClass(CorePlayer& player, KeptValues& kept, const char* package, const char* name,
                                       NativeDispatcher constructor = recordConstructorArguments)
{
    const auto member = [&](ScriptObject* holder, const char* named) {
        ScriptVariable* record = holder ? holder->findVariableByMovie(player.internAtom(named)) : nullptr;
        return record ? record->value.seen().asObject() : nullptr;
    };
    const auto fresh = [&] { return kept.keep(ScriptAtom::newObject(player)).asObject(); };
    ScriptObject* global = LegacyGlobalObject::current(player);
    EXPECT_NE(global, nullptr);
    if (!global)
        return nullptr;
    ScriptObject* zephyl = member(global, "zephyl");
    if (!zephyl) {
        zephyl = fresh();
        global->setVariable(player.internAtom("zephyl"), zephyl->toAtom(), 0);
    }
    ScriptObject* folder = member(zephyl, package);
    if (!folder) {
        folder = fresh();
        zephyl->setVariable(player.internAtom(package), folder->toAtom(), 0);
    }
    ScriptObject* classObject = fresh();
    classObject->setCallHandler(constructor);
    classObject->setVariable(player.internAtom("prototype"), fresh()->toAtom(), 0);
    folder->setVariable(player.internAtom(name), classObject->toAtom(), 0);
    return classObject;
}

inline void installOlderGeometry(CorePlayer& player, KeptValues& kept)
{
    for (const char* name : {"Rectangle", "Matrix", "ColorTransform", "Point", "Transform"})
        installOlderClass(player, kept, "geom", name);
}

} // namespace coreplayer

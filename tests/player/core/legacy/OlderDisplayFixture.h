/*
 * Gives tests of the older display natives a running sandbox, builders for script values and a way
 * to call a dispatcher directly. Builders pass what they make through keep(), so a value can sit
 * in a plain C++ vector between calls. A call goes from callRecord(), which fills the record,
 * through the dispatcher to call(), which keeps the result. The readers turn results back into
 * text or numbers for comparison.
 */
#pragma once

// A player without movies whose older global object holds the classes a
// test installs under "zephyl" (OlderClasses.h). Natives are called by
// dispatcher with a call record of the test's arguments; every value the
// test keeps is counted and rooted.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../KeptValues.h"
#include "../PlayerFixture.h"
#include "OlderClasses.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/net/security/SecurityContext.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

// Derive from this and use the helpers only between SetUp and TearDown, since nearly all of them
// need the player or the kept values.
class OlderDisplayFixture : public PlayerFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the collector handed to the kept values and the player used below are
        // ready only after the base has set up.
        PlayerFixture::SetUp();
        kept.emplace(gc);
        // The global object is the running sandbox's.
        player->security().currentContext = player->defaultSecurityContext();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The kept values let go while the collector still exists, and
        // the player's context is cleared before the base takes the player down.
        kept.reset();
        player->security().currentContext = nullptr;
        PlayerFixture::TearDown();
    }

    ScriptAtom keep(ScriptAtom value) { return kept->keep(value); }
    ScriptObject* newObject() { return keep(ScriptAtom::newObject(*player)).asObject(); }
    // Null covers a null holder, a missing name and a value that is no object, so lookups can be
    // chained without checks in between.
    ScriptObject* member(ScriptObject* holder, const char* name)
    {
        ScriptVariable* record = holder ? holder->findVariableByMovie(player->internAtom(name)) : nullptr;
        return record ? record->value.seen().asObject() : nullptr;
    }
    // A missing member and a member holding undefined give the same answer here.
    ScriptAtom value(ScriptAtom holder, const char* name)
    {
        ScriptObject* object = holder.asObject();
        ScriptVariable* record = object ? object->findVariableByMovie(player->internAtom(name)) : nullptr;
        return record ? record->value.seen() : ScriptAtom::undefined();
    }
    double number(ScriptAtom holder, const char* name) { return value(holder, name).toNumber(*player); }
    // The constructor arguments an installed class kept, as text.
    std::string arguments(ScriptAtom made)
    {
        std::string out;
        // Written by recordConstructorArguments, so this works for objects made through a class
        // installed with the default constructor. A Rectangle made with 0, 0, 4, 3 has count 4 and
        // reads "0 0 4 3".
        const int32_t count = int32_t(number(made, "count"));
        for (int32_t i = 0; i < count; ++i)
            out += (i ? " " : "") + shown(value(made, ("a" + std::to_string(i)).c_str()));
        return out;
    }
    std::string shown(ScriptAtom atom)
    {
        // Parenthesised so that a missing value stands out from converted text in a failed
        // comparison.
        if (atom.isUndefined())
            return "(undefined)";
        // The conversion returns a buffer that the caller owns. Its characters are copied into the
        // string before systemFree releases it, and a null buffer becomes empty text.
        char* copy = LegacyConversions::valueToCString(*player, atom);
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }
    ScriptAtom numberAtom(double x) { return keep(ScriptAtom::fromDouble(*player, x)); }
    ScriptAtom text(const char* chars) { return keep(ScriptAtom::fromUtf8(*player, chars, 8)); }
    ScriptAtom array(const std::vector<ScriptAtom>& elements)
    {
        const ScriptAtom made = keep(ScriptAtom::newArray(*player));
        for (const ScriptAtom& element : elements)
            made.asObject()->push(element, 0);
        return made;
    }
    ScriptAtom numbers(const std::vector<double>& elements)
    {
        const ScriptAtom made = keep(ScriptAtom::newArray(*player));
        // These numbers are not kept one by one as numberAtom() would do; the array, kept before
        // the loop, holds them.
        for (double element : elements)
            made.asObject()->push(ScriptAtom::fromDouble(*player, element), 0);
        return made;
    }
    std::vector<double> elements(ScriptAtom list)
    {
        std::vector<double> out;
        ScriptObject* holder = list.asObject();
        // Anything but an object yields an empty list, because the holder is tested before its
        // length is asked for.
        for (int32_t i = 0; holder && i < holder->getLength(); ++i)
            out.push_back(holder->getAt(i).toNumber(*player));
        return out;
    }

    ScriptObject* installClass(const char* package, const char* name,
                               NativeDispatcher constructor = recordConstructorArguments)
    {
        return installOlderClass(*player, *kept, package, name, constructor);
    }
    void installGeometry() { installOlderGeometry(*player, *kept); }

    // Takes the vector by reference because the record stores a pointer to its elements. The
    // caller's vector must outlive the record and must not grow while it is in use.
    NativeCallInfo callRecord(std::vector<ScriptAtom>& arguments, ScriptAtom self, uint64_t method,
                              bool construct = false)
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        // A native that writes no result therefore reads as undefined, not as leftover data.
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        return info;
    }
    // The dispatcher's result, kept.
    ScriptAtom call(NativeDispatcher dispatcher, ScriptAtom self, uint64_t method,
                    std::vector<ScriptAtom> arguments = {}, bool construct = false)
    {
        // The by-value parameter lives until this function returns, so the pointer in the record
        // stays good during the dispatch.
        NativeCallInfo info = callRecord(arguments, self, method, construct);
        dispatcher(&info);
        return keep(info.result);
    }

    // Optional because the collector it is built on is not ready when the fixture is constructed;
    // it is filled in SetUp and emptied in TearDown.
    std::optional<KeptValues> kept;
};

} // namespace coreplayer

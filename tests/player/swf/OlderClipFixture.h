#pragma once

// Older-engine natives on clips a movie's timeline placed: a display list
// whose movies the test starts, the movie's own geometry classes on the
// global (OlderClasses.h), natives called as from the movie's code, and
// every value the test keeps counted and rooted.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "tests/player/core/KeptValues.h"
#include "tests/player/core/legacy/OlderClasses.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::test {

class OlderClipFixture : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        kept.emplace(gc);
        list = hold(DisplayList::create(player));
        player->security().currentContext = player->defaultSecurityContext();
        installOlderGeometry(*player, *kept);
    }
    void TearDown() override
    {
        kept.reset();
        player->security().currentContext = nullptr;
        TagFixture::TearDown();
    }

    // The movie of the description, its first frame built.
    ScriptPlayer* startMovie(int32_t version, const std::string& body)
    {
        movie = startOn(list, "movie version " + std::to_string(version) + "\n" + body, false);
        return movie;
    }
    ScriptAtom clipOf(SObject* node) { return kept->keep(ScriptAtom::fromScriptThread(*player, *node->thread())); }
    ScriptObject* newObject() { return kept->keep(ScriptAtom::newObject(*player)).asObject(); }
    ScriptAtom number(double x) { return kept->keep(ScriptAtom::fromDouble(*player, x)); }
    ScriptAtom text(const char* chars) { return kept->keep(ScriptAtom::fromUtf8(*player, chars, 8)); }
    ScriptObject* numbersObject(std::initializer_list<std::pair<const char*, double>> members)
    {
        ScriptObject* object = newObject();
        for (const auto& [name, value] : members)
            object->setNumberVariable(name, value);
        return object;
    }

    // The native run as a call from the movie's code; thisAfter receives
    // the this value as the native left it.
    ScriptAtom call(NativeDispatcher dispatcher, ScriptAtom self, uint64_t method,
                    std::vector<ScriptAtom> arguments = {}, bool construct = false, ScriptAtom* thisAfter = nullptr)
    {
        NativeCallInfo info{};
        info.player = player;
        info.movie = movie;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        dispatcher(&info);
        if (thisAfter)
            *thisAfter = info.thisValue;
        return kept->keep(info.result);
    }

    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(undefined)";
        char* copy = LegacyConversions::valueToCString(*player, value);
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }
    ScriptAtom member(ScriptAtom holder, const char* name)
    {
        ScriptObject* object = holder.asObject();
        ScriptVariable* record = object ? object->findVariableByMovie(player->internAtom(name)) : nullptr;
        return record ? kept->keep(record->value.seen()) : ScriptAtom::undefined();
    }
    double numberOf(ScriptAtom holder, const char* name)
    {
        const ScriptAtom value = member(holder, name);
        return value.isUndefined() ? -999 : value.toNumber(*player);
    }
    // What an installed class was constructed with, as text.
    std::string arguments(ScriptAtom made)
    {
        if (!made.asObject())
            return "(none)";
        std::string out;
        const int32_t count = int32_t(numberOf(made, "count"));
        for (int32_t i = 0; i < count; ++i)
            out += (i ? " " : "") + shown(member(made, ("a" + std::to_string(i)).c_str()));
        return out;
    }

    DisplayList* list = nullptr;
    ScriptPlayer* movie = nullptr;
    std::optional<KeptValues> kept;
};

} // namespace coreplayer::test

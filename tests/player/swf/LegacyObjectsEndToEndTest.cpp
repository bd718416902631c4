// Movies of SWF 6 and SWF 7 made by the movie tools, their root timelines'
// objects, and natives made by ASnative that set and read variables on
// them: names compare without case in the SWF 6 movie and with it in the
// SWF 7 one, a watch changes the value that is stored, and a Date kept in a
// variable answers in the fixture's time zone.

#include <gtest/gtest.h>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/player/ObjectAccess.h"
#include "player/swf/TagTestSupport.h"
#include "tests/vm/builtins/date/TimeZoneScope.h"

namespace coreplayer::test {
namespace {

// The script of one movie runs: its version governs names and values.
class MovieScope : public ExecutionScope {
public:
    explicit MovieScope(int32_t version) : m_version(version) {}
    int32_t actionSwfVersion() const override { return m_version; }
    const AccessContext* currentContext() const override { return nullptr; }

private:
    int32_t m_version;
};

// A watch that stores ten times the value being set.
void tenfold(NativeCallInfo* call)
{
    call->result = ScriptAtom::fromInt(call->args[2].asInt() * 10);
}

class LegacyObjectsEndToEndTest : public TagFixture {
protected:
    ScriptAtom call(ScriptObject* function, ScriptAtom self, std::vector<ScriptAtom> arguments)
    {
        return function->call(self, arguments.data(), int32_t(arguments.size()), false);
    }
    // What script gets from ASnative(classId, method).
    ScriptObject* asNative(uint32_t classId, uint32_t method)
    {
        NativeCallInfo info{};
        ScriptAtom arguments[2] = {ScriptAtom::fromInt(int32_t(classId)), ScriptAtom::fromInt(int32_t(method))};
        info.player = player;
        info.argc = 2;
        info.args = arguments;
        info.result = ScriptAtom::undefined();
        NativeClassIdTable::asNativeDispatcher(&info);
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(info.result.asObject());
        return info.result.asObject();
    }
    void TearDown() override
    {
        player->setExecutionScope(nullptr);
        for (ScriptAtom& slot : keep)
            slot.clear();
        TagFixture::TearDown();
    }
    std::vector<ScriptAtom> keep;
};

TEST_F(LegacyObjectsEndToEndTest, TheCaseRuleAndWatchesFollowEachMovie)
{
    const razuvez::TimeZoneScope zone("Europe/Berlin");
    for (const int32_t version : {6, 7}) {
        ScriptPlayer* movie = arrive("movie version " + std::to_string(version) + " size 40px 30px\nframe\n");
        dispatchAll(*movie);
        ASSERT_EQ(movie->swfVersion(), version);
        MovieScope scope(movie->swfVersion());
        player->setExecutionScope(&scope);

        ScriptClipObject* root = ScriptClipObject::forThread(*player, *movie);
        EXPECT_EQ(ScriptClipObject::forThread(*player, *movie), root) << "one object per timeline";
        EXPECT_EQ(root->scriptThread(), movie);
        const ScriptAtom self = ScriptAtom::fromObject(root);

        ScriptObject* watch = asNative(101, 0);
        ScriptObject* addProperty = asNative(101, 2);
        ASSERT_NE(watch, nullptr);
        ASSERT_NE(addProperty, nullptr);

        root->setVariable(player->internAtom("Score"), ScriptAtom::fromInt(1), 0);
        EXPECT_EQ(root->getVariableByName("score") != nullptr, version == 6) << version;

        ScriptObject* callback = ScriptObject::create(*player, 0);
        callback->setCallHandler(tenfold);
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(callback);
        const ScriptAtom name = ScriptAtom::fromUtf8(*player, "level", version);
        EXPECT_EQ(call(watch, self, {name, ScriptAtom::fromObject(callback)}), ScriptAtom::fromBool(true));
        root->setVariable(player->internAtom("level"), ScriptAtom::fromInt(4), 0);
        EXPECT_EQ(root->getVariableByName("level")->value, ScriptAtom::fromInt(40)) << version;

        ScriptObject* getter = ScriptObject::create(*player, 0);
        getter->setCallHandler(tenfold);
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(getter);
        EXPECT_EQ(call(addProperty, self, {ScriptAtom::fromUtf8(*player, "shown", version), ScriptAtom::fromObject(getter),
                                           ScriptAtom::null()}),
                  ScriptAtom::fromBool(true));
        EXPECT_TRUE(root->getVariableByName("shown")->flags() & ScriptVariable::kHasAccessor);
        EXPECT_EQ(call(addProperty, self, {ScriptAtom::fromUtf8(*player, "broken", version), ScriptAtom::fromInt(1),
                                           ScriptAtom::null()}),
                  ScriptAtom::fromBool(false));

        // new Date(2014, 2, 4, 9, 5), kept in a variable and read back.
        ScriptObject* dateConstructor = asNative(103, 256);
        const ScriptAtom date = ScriptAtom::newObject(*player);
        root->setVariable(player->internAtom("born"), date, 0);
        const auto number = [this](double x) { return ScriptAtom::fromDouble(*player, x); };
        dateConstructor->call(date, std::vector{number(2014), number(2), number(4), number(9), number(5)}.data(), 5, true);
        const ScriptAtom born = root->getVariableByName("born")->value;
        EXPECT_EQ(call(asNative(103, 5), born, {}), ScriptAtom::fromInt(9)) << "hours in Berlin";
        double time = 0;
        ASSERT_TRUE(static_cast<CoreObject*>(born.asObject())->dateValue(time));
        EXPECT_EQ(time, 1393920300000.0) << "the value bridge reads the Date's time value";
        player->setExecutionScope(nullptr);
    }
}

} // namespace
} // namespace coreplayer::test

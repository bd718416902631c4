/*
 * Checks a LegacyObjectModel laid over a live player, looking at the same objects from both sides,
 * as CoreObject and as ScriptObject. The fixture installs the model in CoreObjectModel for the
 * length of each test. The tests then go through it to make objects, read variables, survive a
 * collection and call natives by class id.
 */
#include "../PlayerFixture.h"

#include "player/core/legacy/LegacyObjectModel.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/StringRep16.h"

namespace coreplayer {
namespace {

class LegacyObjectModelTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The model is built on *player, so the base SetUp has to run first. install then takes
        // the address of the value inside the optional, which must stay in place until TearDown.
        model.emplace(*player);
        CoreObjectModel::install(&*model);
    }
    void TearDown() override
    {
        // Uninstalled before reset, or CoreObjectModel would be left pointing at a destroyed
        // model; the player under the model goes last.
        CoreObjectModel::install(nullptr);
        model.reset();
        PlayerFixture::TearDown();
    }
    std::optional<LegacyObjectModel> model;
};

TEST_F(LegacyObjectModelTest, TheBridgeSeesTheRealObjects)
{
    CoreObject* made = model->newObject();
    ASSERT_NE(made, nullptr);
    const ScriptAtom atom = made->toAtom();
    EXPECT_EQ(CoreObject::fromAtom(atom), made);
    ScriptObject* object = atom.asObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<CoreObject*>(object), made);
    EXPECT_EQ(CoreObject::fromAtom(ScriptAtom::fromInt(3)), nullptr);

    made->setVariable(player->internAtom("a").asText(), ScriptAtom::fromInt(1));
    made->setVariable(player->internAtom("b").asText(), ScriptAtom::fromInt(2));
    object->setVariable(player->internAtom("hidden"), ScriptAtom::fromInt(3), ScriptVariable::kDontEnum);
    object->deleteVariable(player->internAtom("a"));
    // Of three variables "a" was deleted, so index 0 is "b" with 2 and index 1 is "hidden", whose
    // kDontEnum reads as kNotEnumerable on this side.
    ASSERT_EQ(made->variableCount(), 2);
    EXPECT_EQ(made->variableAt(0).value, ScriptAtom::fromInt(2)) << "holes are passed over";
    EXPECT_EQ(made->variableAt(1).flags & CoreObject::kNotEnumerable, CoreObject::kNotEnumerable);
    EXPECT_EQ(made->nativeKind(), CoreObject::kPlainObject);
    double time = 0;
    EXPECT_FALSE(made->dateValue(time));
    EXPECT_FALSE(made->isAttached());

    // A whole double becomes an integer atom, while 0.5 has to be boxed.
    EXPECT_EQ(model->newNumber(3.0), ScriptAtom::fromInt(3));
    EXPECT_EQ(model->newNumber(0.5).kind(), ScriptAtom::kBoxedDouble);
}

TEST_F(LegacyObjectModelTest, HandedOutObjectsSurviveACollection)
{
    CoreObject* made = model->newObject();
    made->setVariable(player->internAtom("kept").asText(), ScriptAtom::fromInt(7));
    // The object is found again by its raw bits, so the collection must neither free it nor change
    // its address.
    const uintptr_t address = uintptr_t(made->toAtom().bits);
    collectNow();
    EXPECT_EQ(ScriptAtom{address}.asObject()->getVariableByName("kept")->value, ScriptAtom::fromInt(7));
}

TEST_F(LegacyObjectModelTest, NativeCallsOfClassesStillToComeAnswerUndefined)
{
    CoreObject* receiver = model->newObject();
    const ScriptAtom argument = ScriptAtom::fromInt(1);
    for (const int32_t id : {2100, 2101, 2106, 2108})
        EXPECT_EQ(model->callNative(receiver, id, 0, &argument, 1), ScriptAtom::undefined()) << id;
    EXPECT_EQ(model->callNative(receiver, 7, 0, &argument, 1), ScriptAtom::undefined()) << "no such class";
    EXPECT_EQ(model->callNative(nullptr, 2100, 0, &argument, 1), ScriptAtom::undefined()) << "no core object";
    EXPECT_EQ(player->actionLists().contexts.values().used(), 0) << "the arguments left the stack";
}

} // namespace
} // namespace coreplayer

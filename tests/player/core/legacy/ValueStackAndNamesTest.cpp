/*
 * Covers two separate things: how the script value stack grows and empties, and which class name
 * an object reports. The naming tests build small object graphs by hand, since a name can come
 * from the kind number, from a call handler, or from the path by which the constructor is reached
 * through its parents. Objects they create are kept in counted slots until TearDown.
 */
#include "../PlayerFixture.h"

#include "player/core/legacy/ScriptClassNames.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/StringRep16.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

class ValueStackAndNamesTest : public PlayerFixture {
protected:
    std::string text(ScriptAtom value)
    {
        char* copy = value.toUtf8Copy();
        std::string result(copy);
        TVgc::systemFree(copy);
        return result;
    }
    // Puts the object into a counted slot and hands it back, so that a test can use the bare
    // pointer without the object's count falling to zero.
    ScriptObject* held(ScriptObject* object)
    {
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(object);
        return object;
    }
    void TearDown() override
    {
        // The slots give up their counts while the player and its heap still exist.
        for (ScriptAtom& slot : keep)
            slot.clear();
        PlayerFixture::TearDown();
    }
    std::vector<ScriptAtom> keep;
};

TEST_F(ValueStackAndNamesTest, StackGrowsFrom128AndDoubles)
{
    struct Case {
        int32_t used;
        int64_t asked;
        int32_t capacity;
    };
    // A full stack doubles, from 128 to 256, unless that is too little: 128 used plus 300 asked
    // needs 428, and exactly that is taken. 10 + 5 fits the first 128.
    const Case cases[] = {{0, 1, 128}, {128, 1, 256}, {128, 300, 428}, {10, 5, 128}};
    for (const Case& c : cases) {
        ScriptValueStack stack(gc);
        stack.reserve(c.used);
        stack.ensureSpace(c.asked);
        EXPECT_EQ(stack.capacity(), c.capacity) << c.used << " + " << c.asked;
    }
    ScriptValueStack stack(gc);
    stack.push(ScriptAtom::fromInt(1));
    stack.push(ScriptAtom::fromInt(2));
    EXPECT_EQ(stack.pop(), ScriptAtom::fromInt(2));
    // Popping wipes the cell, so the stack does not go on holding on to a value it has given away.
    EXPECT_EQ(stack.at(1), ScriptAtom::undefined()) << "a popped cell reads undefined";
    EXPECT_EQ(stack.pop(), ScriptAtom::fromInt(1));
    // Popping an empty stack is allowed and gives undefined.
    EXPECT_EQ(stack.pop(), ScriptAtom::undefined());
}

TEST_F(ValueStackAndNamesTest, ClassNamesByKind)
{
    struct Case {
        uint8_t kind;
        const char* name;
    };
    // Kinds without a name of their own, here 21, 39 and 99, fall back to Object.
    const Case cases[] = {{7, "Array"}, {8, "Date"}, {21, "Object"}, {39, "Object"}, {41, "NetGroup"}, {99, "Object"}};
    for (const Case& c : cases) {
        ScriptObject* object = held(ScriptObject::create(*player, 0));
        object->setKind(c.kind);
        EXPECT_EQ(text(ScriptClassNames::classNameOf(*player, object)), c.name) << int(c.kind);
    }
}

TEST_F(ValueStackAndNamesTest, PlainObjectsAreNamedByTheirConstructorsPath)
{
    ScriptObject* root = held(ScriptObject::create(*player, 0));
    ScriptObject* ui = held(ScriptObject::create(*player, 0));
    ScriptObject* widget = held(ScriptObject::create(*player, 0));
    root->setVariable(player->internAtom("ui"), ScriptAtom::fromObject(ui), 0);
    ui->setParentObject(root);
    ui->setVariable(player->internAtom("Widget"), ScriptAtom::fromObject(widget), 0);
    widget->setParentObject(ui);
    ScriptObject* instance = held(ScriptObject::create(*player, 0));
    // The name is found backwards: widget is stored as Widget in its parent ui, and ui as ui in
    // its parent root. root has no parent and adds nothing, which leaves ui.Widget.
    instance->setVariable(player->internAtom("__constructor__"), ScriptAtom::fromObject(widget), 0);
    EXPECT_EQ(text(instance->typeName()), "ui.Widget");

    // A path that leads back to an earlier object stops there.
    root->setParentObject(widget);
    ScriptObject* looping = held(ScriptObject::create(*player, 0));
    looping->setVariable(player->internAtom("__constructor__"), ScriptAtom::fromObject(widget), 0);
    EXPECT_EQ(text(ScriptClassNames::classNameOf(*player, looping)), "ui.Widget");

    ScriptObject* plain = held(ScriptObject::create(*player, 0));
    EXPECT_EQ(text(plain->typeName()), "Object");
    ScriptObject* function = held(ScriptObject::create(*player, 0));
    // A call handler alone makes an object a Function; it needs no constructor variable.
    function->setCallHandler([](NativeCallInfo*) {});
    EXPECT_EQ(text(function->typeName()), "Function");
}

} // namespace
} // namespace coreplayer

// The classes naming the stage's settings and a movie's versions read
// their exact values; a Scene reports what it was given, its labels the
// very Array; a FrameLabel keeps its name and frame, takes "frameLabel"
// listeners and hears the event when its clip stands on its frame.

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/FrameLabelObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "tests/api/EventTestSupport.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class DisplayValuesApiTest : public EventApiFixture {
protected:
    Atom classAtom(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    Atom construct(uint32_t classId, std::vector<Atom> arguments)
    {
        arguments.insert(arguments.begin(), classAtom(classId));
        return razuvez::atomObject(arguments[0])->construct(int32_t(arguments.size() - 1), arguments.data());
    }

    Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }

    // A label of the clip's timeline as the clip's scene list makes one.
    Atom timelineLabel(const char* name, int32_t labelFrame, int32_t sceneOffset, SObject* clip)
    {
        Atom made = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            made = FrameLabelObject::construct(toplevel, core->internCString(name), labelFrame, sceneOffset, clip)
                       ->toAtom();
        });
        EXPECT_FALSE(error.raised) << error.text;
        names[hold(razuvez::atomObject(made))] = name;
        return made;
    }
};

TEST_F(DisplayValuesApiTest, TheValueNamesAreExactTexts)
{
    struct Case {
        uint32_t classId;
        const char* constant;
        const char* text;
    };
    const Case cases[] = {
        {classes::zephyl_display_StageAlign, "TOP", "T"},
        {classes::zephyl_display_StageAlign, "TOP_LEFT", "TL"},
        {classes::zephyl_display_StageAlign, "BOTTOM_RIGHT", "BR"},
        {classes::zephyl_display_StageScaleMode, "SHOW_ALL", "showAll"},
        {classes::zephyl_display_StageScaleMode, "NO_SCALE", "noScale"},
        {classes::zephyl_display_StageQuality, "BEST", "best"},
        {classes::zephyl_display_StageQuality, "HIGH_8X8", "8x8"},
        {classes::zephyl_display_StageQuality, "HIGH_16X16_LINEAR", "16x16linear"},
        {classes::zephyl_display_StageOrientation, "ROTATED_RIGHT", "rotatedRight"},
        {classes::zephyl_display_StageOrientation, "UPSIDE_DOWN", "upsideDown"},
        {classes::zephyl_display_StageAspectRatio, "ANY", "any"},
        {classes::zephyl_display_StageDisplayState, "FULL_SCREEN_INTERACTIVE", "fullScreenInteractive"},
        {classes::zephyl_display_ColorCorrection, "DEFAULT", "default"},
        {classes::zephyl_display_ColorCorrectionSupport, "DEFAULT_OFF", "defaultOff"},
        {classes::zephyl_display_ScriptVersion, "SCRIPT2", "2"},
        {classes::zephyl_display_ScriptVersion, "SCRIPT3", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(get(classAtom(c.classId), c.constant)), c.text) << c.constant;
}

TEST_F(DisplayValuesApiTest, EachSwfVersionIsItsNumberUpToTwelve)
{
    const Atom versions = classAtom(classes::zephyl_display_SWFVersion);
    for (int32_t version = 1; version <= 12; ++version) {
        const std::string name = "ZEPHYL" + std::to_string(version);
        const Atom value = get(versions, name.c_str());
        EXPECT_TRUE(razuvez::isNumberAtom(value)) << name;
        EXPECT_EQ(text(value), std::to_string(version)) << name;
    }
    EXPECT_EQ(text(get(versions, "ZEPHYL13")), "undefined");
    EXPECT_EQ(text(get(versions, "ZEPHYL0")), "undefined");
}

TEST_F(DisplayValuesApiTest, AValueClassMadeWithNewHasNoMembers)
{
    Atom mode = razuvez::undefinedAtom;
    EXPECT_EQ(outcome([&] { return mode = construct(classes::zephyl_display_StageScaleMode, {}); }), "[object StageScaleMode]");
    EXPECT_EQ(outcome([&] { return call(mode, "hasOwnProperty", {str("SHOW_ALL")}); }), "false");
}

TEST_F(DisplayValuesApiTest, ASceneReportsItsValuesAndTheVeryArrayOfLabels)
{
    razuvez::ArrayObject* labels = hold(razuvez::ArrayClass::of(toplevel)->newArray(0));
    const Atom scene = construct(classes::zephyl_display_Scene, {str("Intro"), labels->toAtom(), razuvez::intAtom(12)});
    EXPECT_EQ(text(get(scene, "name")), "Intro");
    EXPECT_EQ(text(get(scene, "numFrames")), "12");
    EXPECT_EQ(get(scene, "labels"), labels->toAtom());
    const Atom label = construct(classes::zephyl_display_FrameLabel, {str("start"), razuvez::intAtom(1)});
    labels->push(&label, 1);
    EXPECT_EQ(text(get(get(scene, "labels"), "length")), "1") << "the Scene shows the change made to its Array";

    const Atom unnamed = construct(classes::zephyl_display_Scene, {razuvez::nullObjectAtom, razuvez::nullObjectAtom,
                                                                   razuvez::intAtom(-3)});
    EXPECT_EQ(text(get(unnamed, "name")), "null");
    EXPECT_EQ(text(get(unnamed, "labels")), "null");
    EXPECT_EQ(text(get(unnamed, "numFrames")), "-3");
}

TEST_F(DisplayValuesApiTest, AFrameLabelKeepsItsNameAndFrame)
{
    const Atom label = construct(classes::zephyl_display_FrameLabel, {str("loop"), razuvez::intAtom(7)});
    EXPECT_EQ(text(get(label, "name")), "loop");
    EXPECT_EQ(text(get(label, "frame")), "7");
    EXPECT_EQ(toplevel->instanceOf(label, classAtom(classes::zephyl_events_EventDispatcher)), razuvez::trueAtom);
    auto* native = static_cast<FrameLabelObject*>(razuvez::atomObject(label));
    EXPECT_EQ(native->sceneOffset(), 0);
    EXPECT_EQ(native->ownerNode(), nullptr);
    EXPECT_EQ(native->clipCurrentFrame(), 1) << "a label without a clip counts its clip's frame as 1";
}

TEST_F(DisplayValuesApiTest, DisplayObjectsCanBeDrawnIntoBitmaps)
{
    showTree();
    auto* drawable = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_display_IBitmapDrawable));
    EXPECT_TRUE(objectOf(a)->traits()->isSubtypeOf(drawable->instanceTraits()));
}

// The root timeline stands on its second frame: frame 2 counted from 1.
TEST_F(DisplayValuesApiTest, LabelsHearFrameLabelWhenTheirClipStandsOnTheirFrame)
{
    showTree();
    const Atom plain = timelineLabel("plain", 2, 0, root);
    const Atom inScene = timelineLabel("in scene", 1, 1, root);
    const Atom ahead = timelineLabel("ahead", 3, 0, root);
    const Atom clipless = timelineLabel("clipless", 1, 0, nullptr);
    const Atom heard = listener("heard");
    for (Atom label : {plain, inScene, ahead, clipless})
        add(label, "frameLabel", heard);
    EXPECT_TRUE(has(plain, "hasEventListener", "frameLabel"));
    BroadcastRegistry& labels = player->broadcasts().registry(BroadcastType::FrameLabel);
    EXPECT_EQ(labels.count(), 4);

    player->queuedActions().executeQueuedActions();
    EXPECT_EQ(journal, (std::vector<std::string>{"heard:2@plain", "heard:2@in scene", "heard:2@clipless"}));

    journal.clear();
    remove(plain, "frameLabel", heard);
    static_cast<EventDispatcherObject*>(razuvez::atomObject(inScene))->removeAllListeners();
    EXPECT_EQ(labels.count(), 2) << "a label leaves the list with its last listener";
    player->queuedActions().executeQueuedActions();
    EXPECT_EQ(journal, (std::vector<std::string>{"heard:2@clipless"}));
}

// A label collected while it listens leaves the player's list.
TEST_F(DisplayValuesApiTest, ACollectedLabelLeavesTheList)
{
    SKIP_UNDER_COLLECTOR_STRESS("counts the labels a collection leaves");
    showTree();
    {
        razuvez::VmObject* labelClass = toplevel->apiClass(classes::zephyl_display_FrameLabel);
        Atom argv[3] = {labelClass->toAtom(), str("gone"), razuvez::intAtom(1)};
        const Atom label = labelClass->construct(2, argv);
        add(label, "frameLabel", listener("heard"));
    }
    EXPECT_EQ(player->broadcasts().registry(BroadcastType::FrameLabel).count(), 1);
    collectNow();
    EXPECT_EQ(player->broadcasts().registry(BroadcastType::FrameLabel).count(), 0);
    player->queuedActions().executeQueuedActions();
    EXPECT_TRUE(journal.empty());
}

} // namespace
} // namespace coreplayer::api

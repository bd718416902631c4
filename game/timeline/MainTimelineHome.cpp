// The home screen's frame script: it lays the screen out from the frame's
// placements, remembers where the animated parts rest, picks this visit's
// pictures and message, counts the visit and hands over to the home menu.

#include <cmath>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Both bounds are inclusive. They serve as frame numbers in the two slide clips, so widening the
// range needs matching frames in both clips.
constexpr int32_t kFirstSlideSet = 1;
constexpr int32_t kLastSlideSet = 3;
constexpr double kBackgroundFadeSeconds = 1;
constexpr const char* kPopUps[] = {"rateAll", "crossPromoteMarrowAll", "crossPromoteSarvik1All",
                                   "crossPromoteSarvik2All"};
// The message clip's frames that advertise the other editions and the
// other game; the visit's message is never one of them.
constexpr const char* kPromotionLabels[] = {"vuv", "tsarvik1", "tsarvik2", "marrow"};

// The store pages and the maker's pages; the home menu opens them.
struct Link {
    // Name of the main timeline field that receives the address; setLinks writes one field per
    // row.
    const char* field;
    const char* address;
};
constexpr const char* kOwnStorePage = "https://apps.trelbow.example/curiova";
constexpr Link kLinks[] = {
    {"crossSellLink", kOwnStorePage},
    {"rateLink", kOwnStorePage},
    {"trelbowSarvik1Link", "https://apps.trelbow.example/sarvik-one"},
    {"trelbowSarvik2Link", "https://apps.trelbow.example/sarvik-two"},
    {"trelbowMarrowLink", "https://apps.trelbow.example/marrow"},
    {"faceBookLink", "https://friends.trelbow.example/"},
    {"twitterLink", "https://news.trelbow.example/"},
};

// Where each animated part rests: a field of the main timeline, the
// instance and the coordinate read.
struct RestPosition {
    // Field of the main timeline that receives the value, while instance names the child it is
    // read from.
    const char* field;
    const char* instance;
    const char* coordinate;
};
// Some rows read the same coordinate into two fields, such as homeFaceBookX and facebookX. Both
// names are read from the main timeline, so a moved instance needs no change here, but a renamed
// one needs every row that mentions it changed.
constexpr RestPosition kRestPositions[] = {
    {"homeFaceBookX", "homeFacebook", "x"},  {"facebookX", "homeFacebook", "x"},
    {"homeTwitterX", "homeTwitter", "x"},    {"twitterX", "homeTwitter", "x"},
    {"homeRateX", "homeRate", "x"},          {"rateX", "homeRate", "x"},
    {"facebookTypeX", "homeFacebookType", "x"}, {"facebookTypeY", "homeFacebookType", "y"},
    {"twitterTypeX", "homeTwitterType", "x"}, {"rateTypeX", "homeRateType", "x"},
    {"homeBarX", "homeBarBlack01", "x"},     {"gearStagingX", "gear_Settings", "x"},
    {"soundStagingX", "sound_Settings", "x"}, {"quitBtnStagingX", "home_Quit", "x"},
};
// Held apart from kRestPositions because frame3 records these in a second pass, after the slide
// show is prepared.
constexpr RestPosition kRedBars[] = {
    {"redLine01X", "homeBarRed01", "x"},
    {"redLine01Y", "homeBarRed01", "y"},
    {"redLine02X", "homeBarRed02", "x"},
    {"redLine02Y", "homeBarRed02", "y"},
};

// Each call builds a fresh array holding one plugin class and hands it to TweenPlugin's activate.
// frame3 calls it once per plugin, before the first tween is made.
void activatePlugin(CompiledFrame& frame, const char* plugin)
{
    const Atom plugins = frame.construct(definition(frame, "", "Array"));
    frame.callProperty(frame.publicName("push"), plugins, definition(frame, "com.glidekit.plugins", plugin));
    frame.callProperty(frame.publicName("activate"), definition(frame, "com.glidekit.plugins", "TweenPlugin"),
                       plugins);
}

void setUpStage(CompiledFrame& frame, Atom self)
{
    const Atom stage = field(frame, self, "stage");
    const Atom aspectRatios = definition(frame, "zephyl.display", "StageAspectRatio");
    frame.callProperty(frame.publicName("setAspectRatio"), stage, field(frame, aspectRatios, "LANDSCAPE"));
    // The rate comes from the timeline's own maxFPSLimit field, which must hold its value before
    // this frame runs.
    setField(frame, stage, "frameRate", field(frame, self, "maxFPSLimit"));
    setField(frame, definition(frame, "zephyl.ui", "Multitouch"), "inputMode",
             field(frame, definition(frame, "zephyl.ui", "MultitouchInputMode"), "TOUCH_POINT"));
}

// The black-out and the pop-ups wait hidden; the borders never take a tap.
void hideWhatWaits(CompiledFrame& frame, Atom self)
{
    setField(frame, field(frame, self, "homeBlackOut"), "visible", razuvez::falseAtom);
    for (const char* border : {"homeBorderTop", "homeBorderBottom"}) {
        // Both flags are needed: mouseEnabled covers the border itself, while its children would
        // still take taps if mouseChildren stayed on.
        setField(frame, field(frame, self, border), "mouseChildren", razuvez::falseAtom);
        setField(frame, field(frame, self, border), "mouseEnabled", razuvez::falseAtom);
    }
    for (const char* popUp : kPopUps)
        setField(frame, field(frame, self, popUp), "visible", razuvez::falseAtom);
}

void setLinks(CompiledFrame& frame, Atom self)
{
    for (const Link& link : kLinks)
        setField(frame, self, link.field, text(frame, link.address));
    // Links start out locked on each run of this frame script, whatever the flag held before.
    setField(frame, self, "linksClickable", razuvez::falseAtom);
}

// Must run before pickMessage, which draws its random frame from the maxFrameLength set here.
void setMenuState(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "maxFrameLength", field(frame, field(frame, self, "homeMsg01"), "totalFrames"));
    setField(frame, self, "canExecuteFunctionsHome", razuvez::trueAtom);
    setField(frame, self, "closeAnimationSpeed", frame.toAtom(0.25));
    setField(frame, self, "lastAnimationSpeed", frame.toAtom(0.3));
    setField(frame, self, "moveToThisFrameFromHome", text(frame, "weaponSelect"));
}

// The array's length is deduced from the argument, so tables of different sizes share this
// function and a new row needs no count to be updated.
template <size_t kCount>
void recordPositions(CompiledFrame& frame, Atom self, const RestPosition (&positions)[kCount])
{
    // The coordinates are read as they stand at this moment. The call therefore has to come before
    // anything that moves these instances, or a position in mid-flight would be kept as the
    // resting place.
    for (const RestPosition& rest : positions)
        setField(frame, self, rest.field, field(frame, field(frame, self, rest.instance), rest.coordinate));
}

// Calls the virtual machine's own Math.random, which gives a number from 0 up to but not including
// 1. The slide pick depends on that open upper end: a result of 1 would give set 4, past the last
// one.
double random(CompiledFrame& frame)
{
    return frame.toNumber(frame.callProperty(frame.publicName("random"), definition(frame, "", "Math")));
}

// The pan runs from the first picture's place until its right edge meets
// the stage's; both slides show the same, randomly picked, picture set.
void prepareSlideShow(CompiledFrame& frame, Atom self)
{
    const Atom slides = field(frame, self, "homeScreenSlideShowAll");
    const Atom first = field(frame, slides, "homeScreenSlideShow01");
    const double initialX = frame.toNumber(field(frame, first, "x"));
    // How much wider the picture is than the stage. With x at 0, a width of 1500 and a stage of
    // 1000, the overhang is 500 and the pan ends at x = -500.
    const double overhang =
        frame.toNumber(field(frame, first, "width")) - frame.toNumber(field(frame, field(frame, self, "stage"), "stageWidth"));
    setField(frame, self, "slideInitialX", frame.toAtom(initialX));
    setField(frame, self, "slideEndX", frame.toAtom(initialX - overhang));
    setField(frame, self, "beginHomeSlideShowFrame", razuvez::intAtom(kFirstSlideSet));
    setField(frame, self, "endHomeSlideShowFrame", razuvez::intAtom(kLastSlideSet));
    // Flooring gives the three sets equal shares: a random 0.2 gives 1.6 and set 1, 0.5 gives 2.5
    // and set 2, 0.9 gives 3.7 and set 3.
    const int32_t set = int32_t(std::floor(kFirstSlideSet + random(frame) * (kLastSlideSet - kFirstSlideSet + 1)));
    setField(frame, self, "randomHomeSlideShowNumber", razuvez::intAtom(set));
    for (const char* slide : {"homeScreenSlideShow01", "homeScreenSlideShow02"})
        frame.callProperty(frame.publicName("gotoAndStop"), field(frame, slides, slide), razuvez::intAtom(set));
}

Atom storeData(CompiledFrame& frame, Atom self) { return field(frame, field(frame, self, "mySharedObject"), "data"); }

// visitCount receives the number of earlier visits, and the store receives that number plus one.
// On a first visit the stored value is missing, so visitCount is 0 and 1 is saved; the next visit
// sees 1 and saves 2.
void countVisit(CompiledFrame& frame, Atom self)
{
    const Atom stored = field(frame, storeData(frame, self), "visitCounter");
    // A missing counter and a stored zero are both false here and both count as no earlier visit.
    const Atom visits = frame.toBoolean(stored) ? stored : razuvez::intAtom(0);
    setField(frame, self, "visitCount", visits);
    setField(frame, storeData(frame, self), "visitCounter", razuvez::intAtom(frame.toInt32(visits) + 1));
    // Flushing writes the new count out now instead of leaving it until the shared object is
    // closed.
    frame.callProperty(frame.publicName("flush"), field(frame, self, "mySharedObject"));
}

// Compares the label with each promotion in turn and stops at the first match; pickMessage passes
// the label of the frame on show.
bool isPromotion(CompiledFrame& frame, Atom label)
{
    for (const char* promotion : kPromotionLabels)
        if (equalsText(frame, label, promotion))
            return true;
    return false;
}

// Math.round: halves go up, so the last frame comes half as often as each
// other; a promotion gives way to the message before it.
void pickMessage(CompiledFrame& frame, Atom self)
{
    const double frames = frame.toNumber(field(frame, self, "maxFrameLength"));
    // With 10 frames the spread runs from 0.5 up to just under 10. Adding 0.5 and flooring gives 1
    // to 10, where 10 needs a spread of at least 9.5, a range half as wide as that of the other
    // frames.
    const double spread = random(frame) * (frames - 0.5) + 0.5;
    setField(frame, self, "randomFrame", frame.toAtom(std::floor(spread + 0.5)));
    const Atom message = field(frame, self, "homeMsg01");
    // The jump comes before the label is read, because currentFrameLabel describes the frame the
    // clip is on. randomFrame keeps the number drawn even when the clip then steps back.
    frame.callProperty(frame.publicName("gotoAndStop"), message, field(frame, self, "randomFrame"));
    if (isPromotion(frame, field(frame, message, "currentFrameLabel")))
        frame.callProperty(frame.publicName("prevFrame"), message);
}

// Tweens the alpha from whatever it is now up to 1, so the background has to start below 1 for the
// fade to be seen.
void fadeInBackground(CompiledFrame& frame, Atom self)
{
    frame.callProperty(frame.publicName("to"), definition(frame, "com.glidekit", "BasicTween"),
                       field(frame, self, "homeBkgd"), frame.toAtom(kBackgroundFadeSeconds),
                       frame.newObject({{"alpha", razuvez::intAtom(1)}}));
}

// The order matters: plugins before tweens, resting places before the settings menu is built, and
// setMenuState before pickMessage.
Atom frame3(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Holds the playhead on this frame; otherwise the timeline would run on past the home screen.
    frame.callProperty(frame.publicName("stop"), self);
    activatePlugin(frame, "TransformMatrixPlugin");
    activatePlugin(frame, "VolumePlugin");
    setUpStage(frame, self);
    hideWhatWaits(frame, self);
    frame.callProperty(frame.publicName("checkIfHintIsNeeded"), self);
    setLinks(frame, self);
    setMenuState(frame, self);
    recordPositions(frame, self, kRestPositions);
    prepareSlideShow(frame, self);
    recordPositions(frame, self, kRedBars);
    countVisit(frame, self);
    pickMessage(frame, self);
    fadeInBackground(frame, self);
    frame.callProperty(frame.publicName("buildHomeSettingsMenu"), self);
    return razuvez::undefinedAtom;
}

// Ties the compiled function to the index of the script method it stands for.
const GameBindings kHomeScreen{
    compiled<&frame3>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame3),
};

} // namespace

} // namespace vyr::game

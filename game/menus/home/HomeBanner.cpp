// What keeps the home screen alive: the message banner, which a timer
// fades to its next frame (a promotion frame stays longer and the link
// buttons make way for it), and the slideshow behind everything, which pans
// and cross-fades its two slides without end.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/home/HomeMenu.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game::home {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Used for the fade down and again for the fade up, so a change of message takes one second with
// the frame switch in its middle.
constexpr double kMessageFadeSeconds = 0.5;
// This and the promotion's time are in milliseconds because they go into the timer's delay; the
// other times here are tween seconds.
constexpr int32_t kMessageMilliseconds = 4500;
constexpr int32_t kPromotionMilliseconds = 10000;
constexpr double kControlSeconds = 0.2;
// Promotions are passed over while visitCount is below this: counts 0 to 2 skip one, a count of 3
// shows it.
constexpr int32_t kFewVisits = 3;
constexpr double kPanSeconds = 6;
// The cross-fade starts with one second of the six-second pan left, so 5 + 1 brings the slide to
// its end just as it has faded out.
constexpr double kPanBeforeFade = 5;
constexpr double kCrossFadeSeconds = 1;
// The next step's pan tweens only x, so the incoming slide keeps this alpha until its own fade
// out.
constexpr double kIncomingAlpha = 0.5;
// One second of cross-fade and six of pan make seven equal parts. With slideInitialX 0 and
// slideEndX -700, the fade covers 100 and the pan the other 600, so the slide keeps a steady 100 a
// second.
constexpr double kIncomingShare = 7;

// Labels that get the long delay and send the controls away. "marrow" opens a page too but is not
// listed, so it counts as an ordinary message.
constexpr const char* kPromotionLabels[] = {"vuv", "tsarvik1", "tsarvik2", "marrowBanner"};

// The pages the banner's frames open, in the order their labels are tried;
// null: the frame opens nothing.
constexpr struct {
    // Compared with the label of the frame on show; the first match ends the search.
    const char* label;
    // Tried before the address, and read from the timeline at the moment of the click.
    const char* link;     // a field of the main timeline
    const char* address;  // or a fixed address
} kBannerPages[] = {
    {"upgrade", "crossSellLink", nullptr},
    {"facebook", "faceBookLink", nullptr},
    {"rate", "rateLink", nullptr},
    {"twitter", "twitterLink", nullptr},
    {"vuv", nullptr, "https://retail.trelbow.example/old-machines"},
    {"tsarvik1", "trelbowSarvik1Link", nullptr},
    {"tsarvik2", "trelbowSarvik2Link", nullptr},
    {"marrowBanner", "trelbowMarrowLink", nullptr},
    {"marrow", "trelbowMarrowLink", nullptr},
    {"firstMessage", nullptr, nullptr},
    {"lastMessage", nullptr, nullptr},
};

Atom message(HomeMenu& menu) { return menu.member("homeMsg01"); }
// Read afresh on each call, so after a nextFrame it gives the new frame's label.
Atom messageLabel(HomeMenu& menu) { return field(menu.frame(), message(menu), "currentFrameLabel"); }
// Each step of the fade chain asks this again, because the flag can change during the half second
// a fade takes. A step that finds it false does nothing, and the chain stops there.
bool mayAct(HomeMenu& menu) { return menu.frame().toBoolean(menu.member("canExecuteFunctionsHome")); }

bool isPromotion(HomeMenu& menu, Atom label)
{
    for (const char* promotion : kPromotionLabels)
        if (equalsText(menu.frame(), label, promotion))
            return true;
    return false;
}

Atom onTick(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.run("fadeDown");
    return razuvez::undefinedAtom;
}

// The frame must change only when the message is invisible, so moveToNextFrame hangs on the
// tween's completion instead of being called here.
Atom fadeDown(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    if (mayAct(menu))
        menu.to(message(menu), kMessageFadeSeconds,
                {{"alpha", razuvez::intAtom(0)}, {"onComplete", menu.operation("moveToNextFrame")}});
    return razuvez::undefinedAtom;
}

Atom fadeUp(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    if (mayAct(menu))
        menu.to(message(menu), kMessageFadeSeconds, {{"alpha", razuvez::intAtom(1)}});
    return razuvez::undefinedAtom;
}

// Runs on each ordinary frame change, not only when a promotion starts or ends; between two plain
// messages it tweens the controls to where they already are.
void slideControls(HomeMenu& menu, bool away)
{
    const Atom gone = razuvez::intAtom(0);
    const Atom shown = razuvez::intAtom(1);
    // The x that puts a clip wholly off the left edge, taken from its own width: a clip 120 wide
    // goes to -120.
    const auto left = [&](const char* clip) { return menu.number(menu.beforeLeft(menu.member(clip))); };
    const Atom blackBar = menu.member("homeBarBlack01");
    const Atom redBar = menu.member("homeBarRed02");
    if (away) {
        menu.to(blackBar, kControlSeconds, {{"x", left("homeBarBlack01")}, {"alpha", gone}});
        menu.to(redBar, kControlSeconds, {{"x", menu.number(menu.pastRight(redBar))}, {"alpha", gone}});
        for (const char* link : {"homeFacebook", "homeTwitter", "homeRate"})
            menu.to(menu.member(link), kControlSeconds, {{"x", left(link)}, {"alpha", gone}});
        // The captions drop below the stage one after another: rate at once, Twitter after 0.1
        // seconds, Facebook after 0.2, so the last is gone after 0.4.
        const struct {
            const char* clip;
            double delay;
        } labels[] = {{"homeFacebookType", 0.2}, {"homeTwitterType", 0.1}, {"homeRateType", 0}};
        for (const auto& label : labels) {
            const Atom clip = menu.member(label.clip);
            // On a stage 600 high, a caption 20 high goes to y 620.
            const Atom below = menu.number(menu.stageHeight() + menu.numberOf(clip, "height"));
            if (label.delay > 0)
                menu.to(clip, kControlSeconds, {{"y", below}, {"alpha", gone}, {"delay", menu.number(label.delay)}});
            else
                menu.to(clip, kControlSeconds, {{"y", below}, {"alpha", gone}});
        }
        return;
    }
    // The way back uses resting places kept on the main timeline, since the clips' own positions
    // may be off the stage or halfway through a tween.
    menu.to(blackBar, kControlSeconds, {{"x", menu.member("homeBarX")}, {"alpha", shown}});
    menu.to(redBar, kControlSeconds, {{"x", menu.member("redLine02X")}, {"alpha", shown}});
    const struct {
        const char* clip;
        const char* rest;
    } links[] = {{"homeFacebook", "homeFaceBookX"}, {"homeTwitter", "homeTwitterX"}, {"homeRate", "homeRateX"}};
    for (const auto& link : links)
        menu.to(menu.member(link.clip), kControlSeconds, {{"x", menu.member(link.rest)}, {"alpha", shown}});
    // The three captions share one resting y and return together, without the stagger.
    for (const char* label : {"homeFacebookType", "homeTwitterType", "homeRateType"})
        menu.to(menu.member(label), kControlSeconds, {{"y", menu.member("facebookTypeY")}, {"alpha", shown}});
}

Atom moveToNextFrame(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    if (!mayAct(menu))
        return razuvez::undefinedAtom;
    const Atom banner = message(menu);
    // The wrap leaves the timer and controls alone. "lastMessage" is no promotion, so the step
    // that reached it has already set the short delay and brought the controls back.
    if (equalsText(frame, messageLabel(menu), "lastMessage")) {
        menu.showFrame(banner, text(frame, "firstMessage"));
        menu.run("fadeUp");
        return razuvez::undefinedAtom;
    }
    menu.callOn(banner, "nextFrame");
    // Too early a visit steps past the promotion while the banner is still faded out, so the
    // player never sees it flash by.
    if (isPromotion(menu, messageLabel(menu)) && frame.toNumber(menu.member("visitCount")) < kFewVisits)
        menu.callOn(banner, "nextFrame");
    // The label is read again because the skip may have moved the banner on; delay and controls
    // must follow the frame that will really be shown.
    const bool promotion = isPromotion(menu, messageLabel(menu));
    setField(frame, menu.get("messageTimer"), "delay",
             razuvez::intAtom(promotion ? kPromotionMilliseconds : kMessageMilliseconds));
    slideControls(menu, promotion);
    menu.run("fadeUp");
    return razuvez::undefinedAtom;
}

// One click handler serves the whole banner, and the frame on show decides the page. On "tsarvik1"
// it opens the address held in trelbowSarvik1Link; a label missing from the table opens nothing.
Atom homeUpgradeLink(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const Atom label = messageLabel(menu);
    for (const auto& page : kBannerPages) {
        if (!equalsText(frame, label, page.label))
            continue;
        if (page.link)
            menu.openPage(menu.member(page.link));
        else if (page.address)
            menu.openPage(text(frame, page.address));
        break;
    }
    return razuvez::undefinedAtom;
}

// The two slides; the first is the one the odd steps pan.
struct Slides {
    // Both slide names are instances inside homeScreenSlideShowAll, not on the main timeline.
    const char* panned;
    const char* incoming;
    // This and the next two are operations of the menu, looked up by name when they are scheduled.
    const char* finish;
    const char* nextStep;
    const char* afterFade;
    // Called on the slides' container, unlike the other operations.
    const char* toTop;
};

// Each set names the other's step as its next, which closes the loop: step 1, finish 1, step 2,
// finish 2, step 1. The sets are template arguments, so they must stay constants with static
// storage.
constexpr Slides kFirstSlide{"homeScreenSlideShow01", "homeScreenSlideShow02", "finishSlideShowStep1Tween",
                             "homeSlideshowStep2", "nextFrameForSlide01", "moveSlidehomeScreenSlideShow01toTop"};
constexpr Slides kSecondSlide{"homeScreenSlideShow02", "homeScreenSlideShow01", "finishSlideShowStep2Tween",
                              "homeSlideshowStep1", "nextFrameForSlide02", "moveSlidehomeScreenSlideShow02toTop"};

Atom slide(HomeMenu& menu, const char* name) { return field(menu.frame(), menu.member("homeScreenSlideShowAll"), name); }

// The transform's x offset moves a slide exactly as its x does; the pans
// tween that, evenly.
void pan(HomeMenu& menu, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    CompiledFrame& frame = menu.frame();
    const Atom tweenVars = frame.newObject(vars);
    // Even speed lets one tween take over from another without a visible jerk; an eased tween
    // would slow down at each join.
    setField(frame, tweenVars, "ease", field(frame, definition(frame, "com.glidekit.easing", "Linear"), "easeNone"));
    frame.callProperty(frame.publicName("to"), definition(frame, "com.glidekit", "FullTween"), target,
                       frame.toAtom(seconds), tweenVars);
}

// Starts the pan and books the finish for five seconds later, while the pan is still moving.
template <const Slides* kSlides>
Atom slideshowStep(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    pan(menu, slide(menu, kSlides->panned), kPanSeconds, {{"x", menu.member("slideEndX")}});
    menu.delayedCall(kPanBeforeFade, kSlides->finish);
    return razuvez::undefinedAtom;
}

template <const Slides* kSlides>
Atom finishStep(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    // Heads for the same slideEndX as the running pan, with the fade added. Its completion changes
    // the slide's picture once nothing of it shows.
    pan(menu, slide(menu, kSlides->panned), kCrossFadeSeconds,
        {{"x", menu.member("slideEndX")}, {"alpha", razuvez::intAtom(0)}, {"onComplete", menu.operation(kSlides->afterFade)}});
    menu.callOn(menu.member("homeScreenSlideShowAll"), kSlides->toTop);
    const Atom incoming = slide(menu, kSlides->incoming);
    // The tween below starts from the slide's present values, so visibility, alpha and x must be
    // reset before it. The slide was left hidden at its old end position by its last turn.
    menu.setVisible(incoming, true);
    menu.setNumber(incoming, "alpha", 0);
    setField(frame, incoming, "x", menu.member("slideInitialX"));
    pan(menu, incoming, kCrossFadeSeconds,
        {{"x", menu.number(menu.memberNumber("slideEndX") / kIncomingShare)}, {"alpha", menu.number(kIncomingAlpha)}});
    // Falls due as the fade out completes. The two may run in either order, since the next step
    // pans the incoming slide and afterFade touches only the outgoing one.
    menu.delayedCall(kCrossFadeSeconds, kSlides->nextStep);
    return razuvez::undefinedAtom;
}

// Changes the picture only after the slide is hidden, so that it returns with a new one. A slide
// on "last" goes back to "first".
template <const Slides* kSlides>
Atom nextFrameForSlide(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const Atom faded = slide(menu, kSlides->panned);
    menu.setNumber(faded, "alpha", 0);
    menu.setVisible(faded, false);
    if (equalsText(frame, field(frame, faded, "currentFrameLabel"), "last"))
        menu.showFrame(faded, text(frame, "first"));
    else
        menu.callOn(faded, "nextFrame");
    return razuvez::undefinedAtom;
}

Atom killAllTweensSlideShow(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.killTweensOf(slide(menu, "homeScreenSlideShow01"));
    menu.killTweensOf(slide(menu, "homeScreenSlideShow02"));
    // Stopping the slides alone is not enough: a finish or step still waiting on its delay would
    // start new tweens. The operations are therefore killed as targets too.
    for (const char* operation : {"homeSlideshowStep1", "homeSlideshowStep2", "finishSlideShowStep1Tween",
                                  "finishSlideShowStep2Tween", "nextFrameForSlide01", "nextFrameForSlide02"})
        menu.killTweensOf(menu.operation(operation));
    return razuvez::undefinedAtom;
}

// Joins an operation's name to the class prefix to give its constant in methods.
#define VYR_HOME_METHOD(name) methods::TrelbowCuriovaApple_doc_HomeScreenMenu_##name

// Pairs each script method with its body. The bodies reach one another by name through the menu
// object, and the two slides share three templates, told apart by their set of names.
const GameBindings kHomeBanner{
    compiled<&onTick>(VYR_HOME_METHOD(onTick)),
    compiled<&fadeDown>(VYR_HOME_METHOD(fadeDown)),
    compiled<&moveToNextFrame>(VYR_HOME_METHOD(moveToNextFrame)),
    compiled<&fadeUp>(VYR_HOME_METHOD(fadeUp)),
    compiled<&homeUpgradeLink>(VYR_HOME_METHOD(zl_homeUpgradeLink)),
    compiled<&slideshowStep<&kFirstSlide>>(VYR_HOME_METHOD(homeSlideshowStep1)),
    compiled<&finishStep<&kFirstSlide>>(VYR_HOME_METHOD(finishSlideShowStep1Tween)),
    compiled<&nextFrameForSlide<&kFirstSlide>>(VYR_HOME_METHOD(nextFrameForSlide01)),
    compiled<&slideshowStep<&kSecondSlide>>(VYR_HOME_METHOD(homeSlideshowStep2)),
    compiled<&finishStep<&kSecondSlide>>(VYR_HOME_METHOD(finishSlideShowStep2Tween)),
    compiled<&nextFrameForSlide<&kSecondSlide>>(VYR_HOME_METHOD(nextFrameForSlide02)),
    compiled<&killAllTweensSlideShow>(VYR_HOME_METHOD(killAllTweensSlideShow)),
};

#undef VYR_HOME_METHOD

} // namespace

} // namespace vyr::game::home

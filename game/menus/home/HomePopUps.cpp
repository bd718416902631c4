// The home screen's pop-ups: on chosen visits one asks the player to rate
// the game or to look at a sibling edition. Yes keeps the answer in the
// store, so the pop-up does not come back, and opens the page; Later only
// closes it. The upgrade offer is wired but never shown.

#include <string>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/home/HomeMenu.h"
#include "game/menus/home/HomeScreenSteps.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game::home {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

constexpr double kGrowSeconds = 1;
constexpr double kLaterSeconds = 0.3;
constexpr double kYesSeconds = 0.5;
constexpr double kBlackOutAlpha = 0.7;

// Which trace lines show writes: All adds two about the flag to the blackout line, First writes
// the blackout line alone, None is silent.
enum class ShowLines { All, First, None };

// One row drives the four operations of a pop-up, which are templates over the row's index.
struct PopUp {
    const char* clip;
    // Yes checks this for null before saving, but copyFlag does not, so decidePopUp must not be
    // given a row without a key.
    const char* flagKey;   // null: no answer is kept
    const char* variable;  // the build's copy of the flag
    int32_t visits[3];     // 0 ends the list
    const char* link;
    const char* hide;
    ShowLines showLines;
    const char* laterLine;  // null: none
    // Yes reads the flag back from the store rather than setting it.
    bool yesRereads;
};

// The order is relied on elsewhere: by kRating and kUpgrade, the VYR_POP_UP numbers,
// kShowOperations and the offset into kPopUpListeners. Moving a row means changing them all.
constexpr PopUp kPopUps[] = {
    {"rateAll", "hasRatedData", "hasRated", {8, 25, 100}, "rateLink", "hidePopUpRating", ShowLines::All,
     "tweens homeBlackOut to 0 in rateAll.rateLater", false},
    {"crossPromoteMarrowAll", "hasClickedMarrowData", "hasClickedMarrow", {15, 40, 0}, "trelbowMarrowLink",
     "hidePopUpMarrow", ShowLines::None, "tweens homeBlackOut to 0 in crossPromoteMarrowAll.rateLater", true},
    {"crossPromoteSarvik1All", "hasClickedSarvik1Data", "hasClickedSarvik1", {30, 60, 0}, "trelbowSarvik1Link",
     "hidePopUpSarvik1", ShowLines::First, "tweens homeBlackOut to 0 in crossPromoteSarvik1All.rateLater", true},
    {"crossPromoteSarvik2All", "hasClickedSarvik2Data", "hasClickedSarvik2", {20, 50, 0}, "trelbowSarvik2Link",
     "hidePopUpSarvik2", ShowLines::First, "tweens homeBlackOut to 0 in crossPromoteSarvik2All.rateLater", true},
    {"upgradeCuriovaPopUp", nullptr, nullptr, {0, 0, 0}, "crossSellLink", "hidePopUpCuriovaUpgrade", ShowLines::None,
     nullptr, false},
};
constexpr int32_t kRating = 0;
constexpr int32_t kUpgrade = 4;

bool looselyEquals(CompiledFrame& frame, Atom value, bool expected)
{
    return razuvez::aotEquals(frame.link(), value, razuvez::booleanAtom(expected)) != 0;
}

// The count must equal a listed visit; passing it is not enough. Rating matches at 8, 25 and 100
// but not at 9. Zeros are skipped, or a count of 0 would match the unused places.
bool onItsVisit(HomeMenu& menu, const PopUp& popUp)
{
    const Atom visitCount = menu.member("visitCount");
    for (int32_t visit : popUp.visits)
        if (visit != 0 && razuvez::aotEquals(menu.frame().link(), visitCount, razuvez::intAtom(visit)) != 0)
            return true;
    return false;
}

// A key never saved reads as undefined, which in script does not equal false. Turning it into a
// real false lets decidePopUp's comparison succeed for a player who has not answered yet.
void copyFlag(HomeMenu& menu, const PopUp& popUp)
{
    const Atom stored = menu.stored(popUp.flagKey);
    menu.put(popUp.variable, menu.frame().toBoolean(stored) ? stored : razuvez::falseAtom);
}

template <int32_t kIndex>
Atom show(VmObject* self, MethodEnv* env)
{
    const PopUp& popUp = kPopUps[kIndex];
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const Atom blackOut = menu.member("homeBlackOut");
    menu.setVisible(blackOut, true);
    if (popUp.showLines != ShowLines::None)
        trace(frame, text(frame, "makes blackout visible in visitCount == 10 || visitCount == 25 || visitCount == 100"));
    if (popUp.showLines == ShowLines::All) {
        trace(frame, joined(frame, "showing pop up rating because hasRated = ", menu.get(popUp.variable)));
        trace(frame, joined(frame, "but mySharedObject.data.hasRatedData = ", menu.stored(popUp.flagKey)));
    }
    const Atom clip = menu.member(popUp.clip);
    menu.setVisible(clip, true);
    menu.setNumber(blackOut, "alpha", kBlackOutAlpha);
    menu.to(blackOut, kGrowSeconds, {{"alpha", menu.number(kBlackOutAlpha)}});
    const Atom nothing = razuvez::intAtom(0);
    // The clip grows from nothing to the size it has at this call, so that size must still be the
    // full one.
    menu.from(clip, kGrowSeconds, {{"alpha", nothing}, {"width", nothing}, {"height", nothing}});
    return razuvez::undefinedAtom;
}

// Runs when shrink's tween completes, and takes the blackout away together with the clip.
template <int32_t kIndex>
Atom hide(VmObject* self, MethodEnv* env)
{
    const PopUp& popUp = kPopUps[kIndex];
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.setVisible(menu.member("homeBlackOut"), false);
    if (kIndex != kUpgrade)
        trace(frame, text(frame, "hides blackout in hidePopUpRating"));
    menu.setVisible(menu.member(popUp.clip), false);
    if (kIndex != kUpgrade)
        trace(frame, joined(frame, "user selected to vote later = ", menu.get(popUp.variable)));
    return razuvez::undefinedAtom;
}

// The row's own hide is the completion callback, so the clip stays visible until it has shrunk to
// nothing.
void shrink(HomeMenu& menu, const PopUp& popUp, double seconds)
{
    const Atom nothing = razuvez::intAtom(0);
    menu.to(menu.member(popUp.clip), seconds,
            {{"alpha", nothing}, {"width", nothing}, {"height", nothing}, {"onComplete", menu.operation(popUp.hide)}});
}

// Saves nothing, so the flag stays false and the question can return: a player who puts off rating
// on visit 8 is asked again on visit 25.
template <int32_t kIndex>
Atom later(VmObject* self, VmObject*, MethodEnv* env)
{
    const PopUp& popUp = kPopUps[kIndex];
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    shrink(menu, popUp, kLaterSeconds);
    menu.to(menu.member("homeBlackOut"), kLaterSeconds, {{"alpha", razuvez::intAtom(0)}});
    if (popUp.laterLine)
        trace(frame, text(frame, popUp.laterLine));
    return razuvez::undefinedAtom;
}

// The answer is saved before the page opens, so that a page that cannot
// open leaves the pop-up answered and closing all the same.
template <int32_t kIndex>
Atom yes(VmObject* self, VmObject*, MethodEnv* env)
{
    const PopUp& popUp = kPopUps[kIndex];
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    if (popUp.flagKey) {
        menu.putStored(popUp.flagKey, razuvez::trueAtom);
        menu.flush();
        // Either way the build's copy ends up agreeing with the store, so the flag reads as
        // answered for the rest of this visit too.
        menu.put(popUp.variable, popUp.yesRereads ? menu.stored(popUp.flagKey) : razuvez::trueAtom);
    }
    // Unlike Later, Yes does not fade the blackout; it stays until hide removes it half a second
    // later.
    shrink(menu, popUp, kYesSeconds);
    menu.openPage(menu.member(popUp.link));
    if (kIndex == kRating)
        trace(frame, joined(frame, "user just hit the rate button = ", menu.get(popUp.variable)));
    return razuvez::undefinedAtom;
}

#define VYR_HOME_METHOD(name) methods::TrelbowCuriovaApple_doc_HomeScreenMenu_##name
// Expands to four table entries. The index picks the row for all four templates, so the names
// given must belong to that row.
#define VYR_POP_UP(index, showName, hideName, laterName, yesName)         \
    compiled<&show<index>>(VYR_HOME_METHOD(showName)),                    \
        compiled<&hide<index>>(VYR_HOME_METHOD(hideName)),                \
        compiled<&later<index>>(VYR_HOME_METHOD(laterName)),              \
        compiled<&yes<index>>(VYR_HOME_METHOD(yesName))

const GameBindings kHomePopUps{
    VYR_POP_UP(0, showPopUpRating, hidePopUpRating, zl_userIsNotRating, zl_userIsRating),
    VYR_POP_UP(1, showPopUpMarrow, hidePopUpMarrow, zl_userIsNotClickMarrow, zl_userClickMarrow),
    VYR_POP_UP(2, showPopUpSarvik1, hidePopUpSarvik1, zl_userIsNotClickSarvik1, zl_userClickSarvik1),
    VYR_POP_UP(3, showPopUpSarvik2, hidePopUpSarvik2, zl_userIsNotClickSarvik2, zl_userClickSarvik2),
    VYR_POP_UP(4, showPopUpCuriovaUpgrade, hidePopUpCuriovaUpgrade, zl_userIsNotClickCuriovaUpgrade,
               zl_userClickCuriovaUpgrade),
};

#undef VYR_POP_UP
#undef VYR_HOME_METHOD

// Indexed like kPopUps but one shorter, as the upgrade offer has no entry. An index given to
// decidePopUp must therefore be 0 to 3.
constexpr const char* kShowOperations[] = {"showPopUpRating", "showPopUpMarrow", "showPopUpSarvik1",
                                           "showPopUpSarvik2"};

} // namespace

// The flag is copied first because the test below reads the copy. On visit 25 an unanswered rating
// is shown, while one already answered returns early.
void decidePopUp(HomeMenu& menu, int32_t index)
{
    const PopUp& popUp = kPopUps[index];
    CompiledFrame& frame = menu.frame();
    copyFlag(menu, popUp);
    if (index == kRating)
        trace(frame, joined(frame, "has the user rated? ", menu.get(popUp.variable)));
    // Comes before the test, so the listeners are registered even on visits when the pop-up stays
    // hidden.
    registerListeners(menu, kPopUpListeners + index);
    if (index == kRating)
        trace(frame, joined(frame, "visit count = ", menu.stored("visitCounter")));
    if (!onItsVisit(menu, popUp) || !looselyEquals(frame, menu.get(popUp.variable), false))
        return;
    if (index == kRating)
        trace(frame, joined(frame, "here comes the pop up hasRated = ", menu.get(popUp.variable)));
    menu.run(kShowOperations[index]);
}

} // namespace vyr::game::home

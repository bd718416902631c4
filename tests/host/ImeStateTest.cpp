/*
 * Checks the input method's state: which client it serves, the clauses of a composition, and the
 * requests it hands to a soft keyboard controller. The state keeps a log of client changes and a
 * count of cancelled compositions, which the tests read back. The controller is an object of the
 * test's own, given to the state by pointer, and may be absent.
 */
#include <gtest/gtest.h>

#include "host/ime/ImeState.h"
#include "host/ime/SoftKeyboardController.h"

namespace host {
namespace {

TEST(ImeStateTest, AttachAndDetachAreRecordedWithTheClientTheyConcern)
{
    ImeState state;
    int first = 0;
    int second = 0;
    // Sets the client without an entry in the log, so the attach below is entry 0 and not entry 1.
    state.setClient(&first);
    EXPECT_TRUE(state.clientChanges().empty()) << "the platform's own choice is not an attach";
    state.attachClient(&second);
    state.detachClient();
    EXPECT_EQ(state.client(), nullptr);
    ASSERT_EQ(state.clientChanges().size(), 2u);
    EXPECT_EQ(state.clientChanges()[0].kind, ImeState::ClientChange::kAttach);
    EXPECT_EQ(state.clientChanges()[0].client, &second);
    EXPECT_EQ(state.clientChanges()[1].kind, ImeState::ClientChange::kDetach);
    // The log must take the client before it is cleared, since client() is already null by now.
    EXPECT_EQ(state.clientChanges()[1].client, &second) << "a detach names the client that left";
}

TEST(ImeStateTest, AClauseReadsSelectedFromItsLowByteAndConvertedFromItsHighByte)
{
    struct Case {
        uint16_t attributes;
        bool selected;
        bool converted;
    };
    // Any bit of a byte counts, not just its lowest: 0x00ff is selected but not converted, 0xff00
    // the reverse.
    const Case cases[] = {{0x0000, false, false}, {0x0001, true, false}, {0x00ff, true, false},
                          {0x0100, false, true},  {0x0101, true, true},  {0xff00, false, true}};
    for (const Case& c : cases) {
        const ImeClause clause{0, 1, c.attributes};
        EXPECT_EQ(clause.selected(), c.selected) << c.attributes;
        EXPECT_EQ(clause.converted(), c.converted) << c.attributes;
    }
}

TEST(ImeStateTest, CancellingACompositionDropsItsClauses)
{
    ImeState state;
    state.setClauses({{0, 2, 0x101}, {2, 5, 0}});
    state.cancelComposition();
    EXPECT_TRUE(state.clauses().empty());
    EXPECT_EQ(state.cancelledCompositions(), 1);
}

TEST(ImeStateTest, TheKeyboardComesUpOnlyWhereTheDeviceHasOne)
{
    struct Case {
        bool controller;
        bool supported;
        bool showAnswer;
        bool shown;
    };
    // The keyboard is shown when a controller is set, the device supports one and the controller
    // answers yes; each of the other rows lacks at least one of these.
    const Case cases[] = {{false, false, true, false},
                          {true, false, true, false},
                          {true, true, true, true},
                          {true, true, false, false}};
    for (const Case& c : cases) {
        ImeState state;
        SoftKeyboardController keyboard(c.supported);
        keyboard.setShowAnswer(c.showAnswer);
        if (c.controller)
            state.setKeyboardController(&keyboard);
        EXPECT_EQ(state.showSoftKeyboard(), c.shown) << c.controller << c.supported << c.showAnswer;
        // The request reaches the controller even when it will be turned down: the unsupported row
        // still counts 1, and the row without a controller counts 0.
        EXPECT_EQ(keyboard.showRequests(), c.controller ? 1 : 0);
    }
}

TEST(ImeStateTest, AKeyboardTypeReachesTheControllerWhenThereIsOne)
{
    ImeState state;
    // With no controller yet this type is dropped, not saved for later, which is why the
    // controller counts one update below and not two.
    state.updateSoftKeyboardType(3);
    SoftKeyboardController keyboard(true);
    state.setKeyboardController(&keyboard);
    state.updateSoftKeyboardType(5);
    EXPECT_EQ(keyboard.keyboardType(), 5);
    EXPECT_EQ(keyboard.typeUpdates(), 1);
}

} // namespace
} // namespace host

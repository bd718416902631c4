/*
 * Exercises a view without a screen: its pixel surface, its critical section and the choice of the
 * process's current view. Pixels are written through a lock that gives a pointer and a row length,
 * then read back by position once unlocked. The last test swaps in a view of its own and must put
 * the default back, because the current view is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/view/HeadlessView.h"

namespace host {
namespace {

TEST(HeadlessViewTest, SurfaceLocksOnceAndKeepsItsPixels)
{
    HeadlessView view;
    int32_t rowBytes = 0;
    EXPECT_EQ(view.lockSurface(rowBytes), nullptr) << "no pixels before a size";
    ASSERT_TRUE(view.resize(4, 3));
    uint8_t* pixels = view.lockSurface(rowBytes);
    ASSERT_NE(pixels, nullptr);
    // Four pixels of 4 bytes each.
    EXPECT_EQ(rowBytes, 16);
    EXPECT_EQ(view.lockSurface(rowBytes), nullptr) << "a second lock is refused";
    EXPECT_FALSE(view.resize(8, 8)) << "no new surface under a lock";
    // Two rows of 16 bytes, then the fourth pixel: byte 44, the last pixel of the 4 by 3 surface.
    reinterpret_cast<uint32_t*>(pixels + 2 * rowBytes)[3] = 0xff102030;
    view.unlockSurface();
    EXPECT_FALSE(view.surfaceLocked());
    EXPECT_EQ(view.pixel(3, 2), 0xff102030u);
    EXPECT_EQ(view.pixel(4, 2), 0u) << "outside";

    EXPECT_FALSE(view.resize(-1, 3));
    EXPECT_FALSE(view.resize(HeadlessView::kMaxSide + 1, 3));
    EXPECT_EQ(view.width(), 4) << "a refused size keeps the surface";
    ASSERT_TRUE(view.resize(2, 2));
    EXPECT_EQ(view.pixel(1, 1), 0u) << "a new surface starts transparent";
}

TEST(HeadlessViewTest, CriticalSectionNestsAndExcludesOtherThreads)
{
    HeadlessView view;
    view.enterCritical();
    view.enterCritical();
    EXPECT_EQ(view.criticalDepth(), 2);
    bool entered = false;
    std::thread other([&] {
        view.enterCritical();
        entered = true;
        view.leaveCritical();
    });
    view.leaveCritical();
    // The flag needs no lock of its own: the other thread writes it inside the section, which this
    // thread still holds here. Joining before the second leave would wait forever.
    EXPECT_FALSE(entered) << "still held once";
    view.leaveCritical();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(view.criticalDepth(), 0);
}

class SteeredView : public HeadlessView {
public:
    bool canDrawNow() const override { return false; }
};

TEST(HeadlessViewTest, TestsInstallTheirOwnView)
{
    HeadlessView& process = HeadlessView::current();
    SteeredView steered;
    HeadlessView::install(&steered);
    EXPECT_EQ(&HeadlessView::current(), &steered);
    EXPECT_FALSE(HeadlessView::current().canDrawNow());
    // Must come before steered goes out of scope, or the current view would be a destroyed object.
    HeadlessView::install(nullptr);
    EXPECT_EQ(&HeadlessView::current(), &process);
}

} // namespace
} // namespace host

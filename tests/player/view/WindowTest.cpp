/*
 * Checks how the base window turns single-value setters into whole rectangles, and how it decides
 * whether it may close. The setters work through the virtual bounds() and setBounds(), so a
 * subclass that merely stores a rectangle is enough to see their result. The close decision
 * depends on the script object, if one is set.
 */
#include <gtest/gtest.h>

#include "player/view/Window.h"

using namespace coreplayer;

namespace {

// A window whose bounds are what was last set.
class BoundsWindow : public Window {
public:
    BoundsWindow() : Window(nullptr, nullptr, nullptr) {}
    SRECT bounds() override { return m_bounds; }
    void setBounds(const SRECT& bounds) override { m_bounds = bounds; }

private:
    // The order is xmin, xmax, ymin, ymax, so the window starts 100 wide and 50 high.
    SRECT m_bounds{10, 110, 20, 70};
};

class ClosingObject : public WindowScriptObject {
public:
    void dispatchSimpleEvent(const char*) override {}
    // True means the close is refused, so mayClose() gives the opposite.
    bool dispatchClosing() override { return prevents; }
    void dispatchClose() override {}
    bool prevents = false;
};

} // namespace

TEST(Window, EdgeSettersMoveThroughTheBoundsAndMovingKeepsTheSize)
{
    struct Case {
        void (Window::*set)(int32_t);
        int32_t value;
        SRECT expected;
    };
    const Case cases[] = {
        {&Window::setX, -5, {-5, 95, 20, 70}},
        {&Window::setY, 300, {10, 110, 300, 350}},
        {&Window::setWidth, 40, {10, 50, 20, 70}},
        {&Window::setHeight, 0, {10, 110, 20, 20}},
    };
    for (const Case& c : cases) {
        // A fresh window per case keeps one setter's result out of the next: setX(-5) must carry
        // xmax to -5 + 100 = 95.
        BoundsWindow window;
        (window.*c.set)(c.value);
        const SRECT r = window.bounds();
        EXPECT_EQ(r.xmin, c.expected.xmin) << c.value;
        EXPECT_EQ(r.xmax, c.expected.xmax) << c.value;
        EXPECT_EQ(r.ymin, c.expected.ymin) << c.value;
        EXPECT_EQ(r.ymax, c.expected.ymax) << c.value;
    }
}

TEST(Window, MayCloseUnlessItsScriptObjectPreventsClosing)
{
    BoundsWindow window;
    EXPECT_TRUE(window.mayClose()) << "no script object";
    ClosingObject object;
    window.setScriptObject(&object);
    EXPECT_TRUE(window.mayClose());
    object.prevents = true;
    EXPECT_FALSE(window.mayClose());
}

// The dock's, the tray's and a window's icons: without a peer, as on this
// platform, and over a recording peer a platform with icons would attach.

#include <string>
#include <vector>

#include "api/desktop/IconObject.h"
#include "host/menu/Menu.h"
#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Stands in for a platform's dock and keeps a record of each call, so a test can see what was
// handed over and, from an empty list, that nothing was.
class RecordingDockPeer final : public DockIconPeer {
public:
    // Width and height differ, so a getter that swapped them would be noticed.
    int32_t width() const override { return 128; }
    int32_t height() const override { return 64; }
    // Only the number of bitmaps is kept; the pointers are not used after the call.
    void setBitmaps(const std::vector<BitmapDataCore*>& bitmaps) override { bitmapCounts.push_back(bitmaps.size()); }
    std::vector<BitmapDataCore*> bitmaps() const override { return {}; }
    void setMenu(host::Menu* menu) override { menus.push_back(menu); }
    void bounce(bool critical) override { bounces.push_back(critical); }

    std::vector<size_t> bitmapCounts;
    std::vector<host::Menu*> menus;
    std::vector<bool> bounces;
};

class DesktopIconApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
    }

    // Builds any of the icon classes with no arguments, as application code.
    Atom icon(uint32_t classId) { return constructAs(application, classId, {}); }

    SecurityContext* application = nullptr;
};

TEST_F(DesktopIconApiTest, WithoutAPeerTheDockAndTrayKeepNothingButTheTooltip)
{
    for (uint32_t iconClass : {classes::zephyl_desktop_DockIcon, classes::zephyl_desktop_SystemTrayIcon}) {
        const Atom made = icon(iconClass);
        // An array holding the number 5 is accepted here without a word. With a peer attached the
        // same value raises error 2005, so the check belongs to the handover.
        EXPECT_EQ(setAs(application, made, "bitmaps", array({razuvez::intAtom(5)})), "undefined") << iconClass;
        EXPECT_EQ(setAs(application, made, "bitmaps", razuvez::nullObjectAtom), "undefined") << "no check without a peer";
        // Reading gives an empty array, neither the one just set nor null.
        const Atom bitmaps = get(made, "bitmaps");
        EXPECT_EQ(getAs(application, bitmaps, "length"), "0");
        EXPECT_EQ(getAs(application, made, "width"), "0");
        EXPECT_EQ(getAs(application, made, "height"), "0");
        setAs(application, made, "menu", constructAs(application, classes::zephyl_display_NativeMenu, {}));
        EXPECT_EQ(getAs(application, made, "menu"), "null") << "not kept";
    }
    const Atom tray = icon(classes::zephyl_desktop_SystemTrayIcon);
    setAs(application, tray, "tooltip", str("Vyr is running"));
    // The tooltip needs no peer and reads back as it was set.
    EXPECT_EQ(getAs(application, tray, "tooltip"), "Vyr is running");
    // Without a peer there is nothing to bounce, and the call still returns normally.
    EXPECT_EQ(callAs(application, icon(classes::zephyl_desktop_DockIcon), "bounce", {str("critical")}), "undefined");
}

TEST_F(DesktopIconApiTest, AWindowIconKeepsItsArray)
{
    const Atom made = icon(classes::zephyl_desktop_NativeWindowIcon);
    // A string is no bitmap, which shows that this class does not look at the elements.
    const Atom images = array({str("not even a bitmap")});
    setAs(application, made, "bitmaps", images);
    EXPECT_EQ(get(made, "bitmaps"), images) << "the same Array, unchecked";
    EXPECT_EQ(getAs(application, made, "width"), "0");
    EXPECT_EQ(getAs(application, made, "height"), "0");
}

TEST_F(DesktopIconApiTest, APlainIconKeepsItsArrayInItsOwnSlot)
{
    const Atom made = icon(classes::zephyl_desktop_Icon);
    // Null before the first set, unlike the dock and tray icons, which answer an empty array.
    EXPECT_EQ(get(made, "bitmaps"), razuvez::nullObjectAtom) << "none before one is set";
    const Atom images = array({str("first"), str("second")});
    setAs(application, made, "bitmaps", images);
    EXPECT_EQ(get(made, "bitmaps"), images);
    EXPECT_EQ(getAs(application, get(made, "bitmaps"), "length"), "2");
    // Null is accepted and takes the place of the earlier array.
    setAs(application, made, "bitmaps", razuvez::nullObjectAtom);
    EXPECT_EQ(get(made, "bitmaps"), razuvez::nullObjectAtom);
}

TEST_F(DesktopIconApiTest, ADockPeerHearsBouncesImagesAndTheMenu)
{
    const Atom made = icon(classes::zephyl_desktop_DockIcon);
    auto* dock = static_cast<DockIconObject*>(razuvez::atomObject(made));
    auto owned = std::make_unique<RecordingDockPeer>();
    // The plain pointer is taken before the move, because the icon owns the peer from then on and
    // owned is left empty. It stays valid only as long as the icon keeps that peer.
    RecordingDockPeer* peer = owned.get();
    dock->attachPeer(std::move(owned));

    const struct {
        const char* priority;
        bool critical;
    } bounces[] = {{"critical", true}, {"informational", false}, {"CRITICAL", false}, {"", false}};
    // The priority is compared exactly: "critical" gives true, while "CRITICAL" and
    // "informational" give false without raising.
    for (const auto& b : bounces) {
        EXPECT_EQ(callAs(application, made, "bounce", {str(b.priority)}), "undefined");
        // Stops the test before back() is called on an empty vector.
        ASSERT_FALSE(peer->bounces.empty());
        EXPECT_EQ(peer->bounces.back(), b.critical) << b.priority;
    }
    // A null priority raises, whereas an unknown one only counts as not critical.
    EXPECT_EQ(callAs(application, made, "bounce", {razuvez::nullStringAtom}),
              "TypeError: Error #2007: Parameter value must be non-null.");

    EXPECT_EQ(getAs(application, made, "width"), "128");
    EXPECT_EQ(getAs(application, made, "height"), "64");
    EXPECT_EQ(setAs(application, made, "bitmaps", razuvez::nullObjectAtom),
              "TypeError: Error #2007: Parameter bitmaps must be non-null.");
    EXPECT_EQ(setAs(application, made, "bitmaps", array({razuvez::intAtom(5)})),
              "ArgumentError: Error #2005: Parameter 0 is of the incorrect type. Should be type BitmapData.");
    EXPECT_TRUE(peer->bitmapCounts.empty()) << "nothing handed over after a refusal";
    const Atom pixels = constructAs(application, classes::zephyl_display_BitmapData, {razuvez::intAtom(2), razuvez::intAtom(2)});
    const Atom shown = constructAs(application, classes::zephyl_display_Bitmap, {pixels});
    // The bad element is at index 1, yet the message still says "Parameter 0", so that number is
    // not the element's position.
    EXPECT_EQ(setAs(application, made, "bitmaps", array({pixels, razuvez::intAtom(5)})),
              "ArgumentError: Error #2005: Parameter 0 is of the incorrect type. Should be type BitmapData.");
    EXPECT_TRUE(peer->bitmapCounts.empty()) << "a refusal partway hands over none of the list";
    // A Bitmap is accepted beside a BitmapData, although the message above names only the latter.
    EXPECT_EQ(setAs(application, made, "bitmaps", array({pixels, shown})), "undefined");
    // The braces make a vector with one element of value 2: a single handover of two bitmaps.
    EXPECT_EQ(peer->bitmapCounts, std::vector<size_t>{2});

    const Atom menu = constructAs(application, classes::zephyl_display_NativeMenu, {});
    setAs(application, made, "menu", menu);
    EXPECT_EQ(get(made, "menu"), menu);
    ASSERT_EQ(peer->menus.size(), 1u);
    // Script gets back the menu object it set, while the peer is given the platform menu inside
    // it.
    EXPECT_EQ(peer->menus[0], static_cast<MenuObject*>(razuvez::atomObject(menu))->platformMenu().get());
    // Null is passed on to the peer as a null pointer, which is how it learns that the menu is
    // gone.
    setAs(application, made, "menu", razuvez::nullObjectAtom);
    EXPECT_EQ(peer->menus.back(), nullptr);
}

} // namespace
} // namespace coreplayer::api

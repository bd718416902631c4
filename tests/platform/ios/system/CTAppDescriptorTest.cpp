/*
 * Checks the answers of a CTAppDescriptor against a bundle and a device that the tests make up.
 * Info entries and empty-handed image files go into a folder, a bundle is made from that folder,
 * and a descriptor is built over the bundle together with a second one holding the defaults. The
 * device is a shared profile whose fields the tests assign, and several answers change when it
 * changes, even on a descriptor that already exists. Entries must therefore be written before the
 * bundle is made, while the profile may be altered up to the call under test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BundleFolder.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {
namespace {

using test::BundleFolder;
using test::infoString;

// A descriptor over a bundle the test writes, on a device the test chooses.
class CTAppDescriptorTest : public ::testing::Test {
protected:
    // The profile is installed by address, so a later assignment to a field of `profile` changes
    // the device without another install.
    void SetUp() override { host::DeviceProfile::install(&profile); }
    // The profile dies with the fixture, so the pointer to it must not stay installed after the
    // test.
    void TearDown() override { host::DeviceProfile::install(nullptr); }

    // Holds a bundle with the two descriptors built over it. Members are initialised in the order
    // they are declared, so `bundle` must come first and `defaults` before `active`; reordering
    // them would hand out an unbuilt bundle. `active` goes on reading through the address of
    // `bundle`, which is why the object is built in place and should not be moved.
    struct Descriptor {
        host::Bundle bundle;
        std::unique_ptr<CTAppDescriptor> defaults;
        CTAppDescriptor active;

        explicit Descriptor(host::Bundle made)
            : bundle(std::move(made)), defaults(CTAppDescriptor::makeDefaults(&bundle)), active(&bundle, *defaults)
        {
        }
    };

    // Writes the entries first and makes the bundle afterwards, because a bundle holds the entries
    // as they stood when it was made. The heap keeps the bundle's address fixed while the pointer
    // to the descriptor is passed around.
    std::unique_ptr<Descriptor> describe(const std::string& entries)
    {
        folder.writeInfo(entries);
        return std::make_unique<Descriptor>(folder.bundle());
    }

    // The descriptor is a temporary that ends with the return statement, so the base must leave
    // here as a string of its own.
    std::string launchBase(const std::string& entries)
    {
        return describe(entries)->active.launchImageFileBase();
    }

    BundleFolder folder;
    host::DeviceProfile profile;
};

// Gives nothing but an executable name. The content path is built from it, "Game" becoming
// "Game.app/Game.swf", while the title and the application id keep the name TestApp and do not
// follow the executable.
TEST_F(CTAppDescriptorTest, AbsentKeysTakeTheDefaults)
{
    auto d = describe(infoString("CFBundleExecutable", "Game"));
    CTAppDescriptor& active = d->active;
    EXPECT_EQ(active.initialWindowContent(), "Game.app/Game.swf");
    EXPECT_EQ(active.initialWindowTitle(), "TestApp");
    EXPECT_EQ(active.version(), "1.0");
    EXPECT_EQ(active.namespaceURI(), CTAppDescriptor::kDefaultNamespaceURI);
    EXPECT_EQ(active.appID(), "com.kelvane.vyr.TestApp");
    EXPECT_EQ(active.renderMode(), "auto");
    EXPECT_EQ(active.softKeyboardBehavior(), "pan");
    EXPECT_EQ(active.displayMode(), "standard");
    // An absent text without a default answers nullopt, which callers can tell from a text that is
    // present but empty.
    EXPECT_EQ(active.debugHost(), std::nullopt);
    EXPECT_EQ(active.forceRenderModeCPUDevices(), std::nullopt);
    EXPECT_EQ(active.displayModeExcludedDevices(), std::nullopt);
    EXPECT_EQ(active.maxSWFMajorVersion(), 38);
    // -1 stands for no port; it is also the answer that makes the next call look again.
    EXPECT_EQ(active.incomingDebugPort(), -1);
    EXPECT_EQ(active.wantsTextureUploadTracking(), 0);
    EXPECT_TRUE(active.wantsFullScreen());
    for (bool flag : {active.debugMode(), active.enablePingback(), active.pushNotificationEnabled(),
                      active.autoOrients(), active.wantsLandscape(), active.wantsPortrait(),
                      active.hasDefaultOrientation(), active.exitsOnSuspend(), active.resolveURLAgainstRootSWF(),
                      active.initialWindowVisible(), active.isPadDevice()})
        EXPECT_FALSE(flag);
    EXPECT_FALSE(active.extensions());
}

// The entries mix property list types on purpose. CTAutoOrients is the text "YES" and must read as
// true, CTMaxSWFMajorVersion is the text "44" and must read as the number 44, while DebugMode and
// incomingDebugPort come as a real boolean and a real integer. The values given here differ from
// the defaults, so an accessor that ignored its key would show.
TEST_F(CTAppDescriptorTest, KeysAreReadAsTheirAccessorsSay)
{
    auto d = describe(infoString("CTInitialWindowContent", "Main.swf") + infoString("CTInitialWindowTitle", "Rifles")
                      + infoString("CFBundleShortVersionString", "2.1") + infoString("CFBundleIdentifier", "com.x.y")
                      + infoString("renderMode", "direct") + infoString("CTSoftKeyboardBehavior", "none")
                      + infoString("DebugHost", "10.0.0.2") + "<key>DebugMode</key><true/>"
                      + infoString("CTRequestedDisplayResolution", "high") + infoString("CTAspectRatio", "landscape")
                      + infoString("UIInterfaceOrientation", "UIInterfaceOrientationLandscapeRight")
                      + "<key>UIStatusBarHidden</key><false/>" + infoString("CTAutoOrients", "YES")
                      + "<key>incomingDebugPort</key><integer>7936</integer>"
                      + infoString("CTMaxSWFMajorVersion", "44") + "<key>CTTextureUploadTracking</key><true/>"
                      + "<key>Extensions</key><array><string>com.x.torch</string></array>");
    CTAppDescriptor& active = d->active;
    EXPECT_EQ(active.initialWindowContent(), "Main.swf");
    EXPECT_EQ(active.initialWindowTitle(), "Rifles");
    EXPECT_EQ(active.version(), "2.1");
    EXPECT_EQ(active.appID(), "com.x.y");
    EXPECT_EQ(active.renderMode(), "direct");
    EXPECT_EQ(active.softKeyboardBehavior(), "none");
    EXPECT_EQ(active.debugHost(), "10.0.0.2");
    EXPECT_TRUE(active.debugMode());
    EXPECT_EQ(active.displayMode(), "high");
    EXPECT_TRUE(active.wantsLandscape());
    EXPECT_FALSE(active.wantsPortrait());
    EXPECT_TRUE(active.hasDefaultOrientation());
    // UIStatusBarHidden set to false turns full screen off; without the key the answer is true.
    EXPECT_FALSE(active.wantsFullScreen());
    EXPECT_TRUE(active.autoOrients());
    EXPECT_EQ(active.incomingDebugPort(), 7936);
    EXPECT_EQ(active.maxSWFMajorVersion(), 44);
    EXPECT_EQ(active.wantsTextureUploadTracking(), 1);
    ASSERT_TRUE(active.extensions());
    EXPECT_EQ(active.extensions()->strings(), std::vector<std::string>{"com.x.torch"});
}

// Values are kept once read, except an answer that means "not read yet":
// an absent debug port is looked for again at the next call.
TEST_F(CTAppDescriptorTest, OnlyNotReadAnswersAreLookedUpAgain)
{
    folder.writeInfo(infoString("CTInitialWindowTitle", "First"));
    // Keeps the entries of this moment: the file is rewritten on the next line, yet the title read
    // later through this bundle is still "First".
    host::Bundle first = folder.bundle();
    folder.writeInfo(infoString("CTInitialWindowTitle", "Second") + "<key>incomingDebugPort</key><integer>9</integer>"
                     + infoString("DebugHost", "h"));
    host::Bundle second = folder.bundle();
    auto defaults = CTAppDescriptor::makeDefaults(&first);
    CTAppDescriptor active(&first, *defaults);
    // These three reads must come before the bundle is exchanged. The title is kept from here on,
    // whereas -1 and nullopt count as unread, so after the exchange the port gives 9 and the host
    // gives "h" while the title stays "First".
    EXPECT_EQ(active.initialWindowTitle(), "First");
    EXPECT_EQ(active.incomingDebugPort(), -1);
    EXPECT_EQ(active.debugHost(), std::nullopt);
    // The bundle the descriptor reads now holds other values.
    first = std::move(second);
    EXPECT_EQ(active.initialWindowTitle(), "First");
    EXPECT_EQ(active.incomingDebugPort(), 9);
    EXPECT_EQ(active.debugHost(), "h");
}

// A device named in the list renders on the CPU even when another mode is given: iPhone5,2 with
// "gpu" still answers "cpu". The entry iPhone5 catches the longer name iPhone5,2, but iPad2,5 does
// not catch iPad2,6. Off the list, a given mode such as "direct" stands and an absent one becomes
// "auto".
TEST_F(CTAppDescriptorTest, ListedHardwareRendersOnTheCpu)
{
    struct Case {
        const char* machine;
        const char* renderMode;  // null: absent
        const char* expected;
    };
    const Case cases[] = {
        {"iPhone5,2", nullptr, "cpu"},  {"iPad2,6", nullptr, "auto"},  {"iPad2,5", nullptr, "cpu"},
        {"iPhone6,1", nullptr, "auto"}, {"iPhone5,2", "gpu", "cpu"},   {"iPad2,6", "direct", "direct"},
        {"", nullptr, "auto"},
    };
    for (const Case& c : cases) {
        profile.machine = c.machine;
        // The two blanks between the names are deliberate. They leave an empty piece when the list
        // is split, and that piece must not match: otherwise iPad2,6 would answer "cpu" instead of
        // "auto".
        const std::string entries = infoString("CTForceRenderModeCPUDevices", "iPhone5  iPad2,5")
                                    + (c.renderMode ? infoString("renderMode", c.renderMode) : "");
        EXPECT_EQ(describe(entries)->active.renderMode(), c.expected) << c.machine << " " << (c.renderMode ? c.renderMode : "-");
    }
}

// The mode is asked for twice so that a repeated call is checked as well as the first reading.
TEST_F(CTAppDescriptorTest, AGivenCpuModeSkipsTheDeviceList)
{
    profile.machine = "iPad2,6";
    auto d = describe(infoString("renderMode", "cpu") + infoString("CTForceRenderModeCPUDevices", "iPad2,6"));
    EXPECT_EQ(d->active.renderMode(), "cpu");
    EXPECT_EQ(d->active.renderMode(), "cpu");
}

// The comparison is sensitive to case. "iPod Touch" with a capital T is shortened to "ipod", while
// "iPod touch" is merely put in lower case and keeps its second word.
TEST_F(CTAppDescriptorTest, DeviceModelsGiveResourceSuffixes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"iPad", "ipad"}, {"iPhone", "iphone"}, {"iPod Touch", "ipod"}, {"iPod touch", "ipod touch"}, {"AppleTV", "appletv"},
    };
    for (const auto& [model, suffix] : cases) {
        profile.model = model;
        EXPECT_EQ(describe("")->active.deviceModelSuffix(), suffix) << model;
    }
}

// The long side picks the suffix whichever way the sides are given: 667 by 375 and 375 by 667 both
// end in -375w-667h. The status bar matters at 736 points, where a landscape one adds -Landscape.
// The model matters too, as an iPod touch of 667 points gets the plain base.
TEST_F(CTAppDescriptorTest, LaunchImageBasesFollowTheScreensLongSide)
{
    struct Case {
        const char* model;
        double width;
        double height;
        host::DeviceProfile::Orientation statusBar;
        // Points into `splash` or `file` below, so both strings must outlive the table.
        const char* entries;
        const char* base;
    };
    using P = host::DeviceProfile;
    // The phone's own key replaces the whole base, with no size suffix added, and an iPad ignores
    // it.
    const std::string splash = infoString("UILaunchImageFile~iphone", "Splash");
    // The general key replaces just the word Default: at 667 points "Launch" becomes
    // "Launch-375w-667h". The landscape base at 736 points does not take it and still begins with
    // Default.
    const std::string file = infoString("UILaunchImageFile", "Launch");
    const Case cases[] = {
        {"iPhone", 320, 480, P::kPortrait, "", "Default"},
        {"iPhone", 320, 568, P::kPortrait, "", "Default-568h"},
        {"iPod touch", 320, 568, P::kPortrait, "", "Default-568h"},
        {"iPod touch", 375, 667, P::kPortrait, "", "Default"},
        {"iPhone", 375, 667, P::kPortrait, "", "Default-375w-667h"},
        {"iPhone", 667, 375, P::kLandscapeLeft, "", "Default-375w-667h"},
        {"iPhone", 414, 736, P::kPortrait, "", "Default-414w-736h"},
        {"iPhone", 736, 414, P::kLandscapeRight, "", "Default-Landscape-414w-736h"},
        {"iPhone", 736, 414, P::kLandscapeLeft, file.c_str(), "Default-Landscape-414w-736h"},
        {"iPhone", 375, 667, P::kPortrait, file.c_str(), "Launch-375w-667h"},
        {"iPhone", 320, 568, P::kPortrait, splash.c_str(), "Splash"},
        {"iPhone", 375, 667, P::kPortrait, splash.c_str(), "Splash"},
        {"iPhone", 736, 414, P::kLandscapeRight, splash.c_str(), "Splash"},
        {"iPad", 768, 1024, P::kPortrait, splash.c_str(), "Default"},
        {"iPad", 768, 1024, P::kPortrait, file.c_str(), "Launch"},
    };
    for (const Case& c : cases) {
        profile.model = c.model;
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        profile.statusBarOrientation = c.statusBar;
        // A new descriptor is made for each row, so a base kept by one case cannot answer for the
        // next.
        EXPECT_EQ(launchBase(c.entries), c.base) << c.model << " " << c.width << "x" << c.height << " " << c.entries;
    }
}

// Once the landscape image of the 736-point phones proves missing at 3x,
// the portrait base stands in for good.
TEST_F(CTAppDescriptorTest, AMissingLandscapeImageTurnsTo736PointPortrait)
{
    profile.screenWidth = 736;
    profile.screenHeight = 414;
    // The scale goes into the file name looked for, here as @3x.
    profile.scale = 3;
    profile.nativeScale = 3;
    profile.statusBarOrientation = host::DeviceProfile::kLandscapeLeft;
    // The portrait file alone is written, which makes the search for the landscape one fail.
    folder.write("Default-414w-736h@3x.png", "png");
    auto d = describe("");
    // Asking for the base does not look for a file, so it still names the landscape image at this
    // point.
    EXPECT_EQ(d->active.launchImageFileBase(), "Default-Landscape-414w-736h");
    // This call does the search. It finds no landscape file, records that in
    // landscapeImageAbsent() and answers with the portrait file; the base asked for afterwards
    // changes because of that record, so the order of these calls matters.
    const auto image = d->active.defaultImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->path, (folder.path() / "Default-414w-736h@3x.png").string());
    EXPECT_TRUE(d->active.landscapeImageAbsent());
    EXPECT_EQ(d->active.launchImageFileBase(), "Default-414w-736h");
    // A landscape phone now shows the portrait image turned a quarter.
    EXPECT_EQ(d->active.defaultImageForDeviceOrientation(host::DeviceProfile::kLandscapeLeft)->rotation, 2);
    // The rotation is a code and not an angle: 0 is as stored, 1 is upside down, 2 and 3 are the
    // two quarter turns.
    EXPECT_EQ(d->active.defaultImageForDeviceOrientation(host::DeviceProfile::kPortraitUpsideDown)->rotation, 1);
}

// Three searches over a growing set of files show the order of preference. Each one uses a new
// descriptor, so an image found earlier has no say in the next answer.
TEST_F(CTAppDescriptorTest, A736PointPhonePrefersPortraitImages)
{
    profile.screenWidth = 414;
    profile.screenHeight = 736;
    profile.scale = 3;
    profile.nativeScale = 3;
    folder.write("Default-Portrait@2x.png", "png");
    folder.write("Default-414w-736h@3x.png", "png");
    // The Default-Portrait name wins although its file is marked @2x and the screen has scale 3
    // with an exact @3x file at hand.
    EXPECT_EQ(describe("")->active.defaultImage()->path, (folder.path() / "Default-Portrait@2x.png").string());
    folder.write("Default-Portrait.png", "png");
    EXPECT_EQ(describe("")->active.defaultImage()->path, (folder.path() / "Default-Portrait.png").string())
        << "the plain name first";
    // Both Default-Portrait files are still in the folder, so this answer shows that version 7.1
    // passes them over.
    profile.systemVersion = "7.1";
    EXPECT_EQ(describe("")->active.defaultImage()->path, (folder.path() / "Default-414w-736h@3x.png").string())
        << "before system 8: the base's image at the screen's scale";
}

// Rows with a single file show which names an orientation accepts. A device turned to the right
// takes the image named LandscapeLeft and the other way round, since the interface turns against
// the device. Both landscapes also accept Default-Landscape, and an upside-down device accepts
// Default-Portrait.
TEST_F(CTAppDescriptorTest, PadImagesFollowTheDeviceOrientation)
{
    using P = host::DeviceProfile;
    profile.model = "iPad";
    profile.screenWidth = 768;
    profile.screenHeight = 1024;
    profile.scale = 1;
    struct Case {
        const char* files;  // written, separated by blanks
        // A plain integer, because the table also asks for 5, which is answered like an upright
        // device.
        int32_t orientation;
        const char* expected;  // null: none
        // Expected on 7.0; on 12.0 the same image is expected with rotation 0.
        int32_t rotationBefore8;
    };
    const Case cases[] = {
        {"Default-LandscapeLeft.png", P::kLandscapeRight, "Default-LandscapeLeft.png", 2},
        {"Default-Landscape.png", P::kLandscapeRight, "Default-Landscape.png", 2},
        {"Default-LandscapeRight.png", P::kLandscapeLeft, "Default-LandscapeRight.png", 3},
        {"Default-Landscape.png", P::kLandscapeLeft, "Default-Landscape.png", 3},
        {"Default-PortraitUpsideDown.png", P::kPortraitUpsideDown, "Default-PortraitUpsideDown.png", 1},
        {"Default-Portrait.png", P::kPortraitUpsideDown, "Default-Portrait.png", 1},
        {"Default-Portrait.png", P::kPortrait, "Default-Portrait.png", 0},
        {"Default-Portrait.png", 5, "Default-Portrait.png", 0},
        {"Default.png", P::kPortrait, "Default.png", 0},
        // No fallback for a portrait device: the default image, turned by
        // how far the held device is from upright.
        {"Default.png", P::kLandscapeLeft, nullptr, 0},
        {"", P::kPortrait, nullptr, 0},
    };
    for (const char* version : {"7.0", "12.0"}) {
        profile.systemVersion = version;
        for (const Case& c : cases) {
            // A folder for this case alone: files left by an earlier row would otherwise be found
            // and hide a missing fallback.
            BundleFolder pad("Pad.app");
            std::string files = c.files;
            // Splits the names at blanks. For the last name find() gives npos, which min() cuts to
            // the length: "Default.png" has 11 characters, so end is 11, start becomes 12 and the
            // loop stops. An empty text never enters the loop and writes no image.
            for (size_t start = 0; start < files.size();) {
                const size_t end = std::min(files.find(' ', start), files.size());
                pad.write(files.substr(start, end - start), "png");
                start = end + 1;
            }
            // An empty info is written as well, before the bundle is made from the folder.
            pad.writeInfo("");
            host::Bundle bundle = pad.bundle();
            auto defaults = CTAppDescriptor::makeDefaults(&bundle);
            CTAppDescriptor active(&bundle, *defaults);
            const auto image = active.defaultImageForDeviceOrientation(c.orientation);
            const int32_t rotation = std::string(version) == "7.0" ? c.rotationBefore8 : 0;
            if (!c.expected) {
                EXPECT_FALSE(image) << c.files << " " << c.orientation;
                // Without an image there is no path or rotation to compare, and reading through
                // the empty result below would be undefined.
                continue;
            }
            ASSERT_TRUE(image) << version << " " << c.files << " " << c.orientation;
            EXPECT_EQ(*image, (LaunchImage{(pad.path() / c.expected).string(), rotation}))
                << version << " " << c.files << " " << c.orientation;
        }
    }
}

// Only an upright or unknown orientation falls back to the plain default
// image, which is then turned by how far the device is held from upright.
TEST_F(CTAppDescriptorTest, ThePlainPadImageTurnsWithTheHeldDevice)
{
    using P = host::DeviceProfile;
    // The screen size is left alone here; the model, the version and the held orientation are what
    // this test varies.
    profile.model = "iPad";
    profile.scale = 1;
    profile.systemVersion = "7.0";
    folder.write("Default.png", "png");
    // One descriptor serves the whole test, so the later checks also show that the held
    // orientation and the system version are read at the time of the call.
    auto d = describe("");
    for (int32_t held : {P::kPortraitUpsideDown, P::kLandscapeLeft, P::kLandscapeRight}) {
        profile.deviceOrientation = P::Orientation(held);
        // Upright and 5 both lead to Default.png, and the turn comes from the way the device is
        // held, not from the orientation asked for: held upside down gives 1 in both cases.
        for (int32_t asked : {int32_t(P::kPortrait), 5})
            EXPECT_EQ(d->active.defaultImageForDeviceOrientation(asked)->rotation, held - 1) << held << " " << asked;
    }
    // 6 is no way of holding the device that calls for a turn, so the answer is 0 and not 6 - 1 =
    // 5.
    profile.deviceOrientation = P::Orientation(6);
    EXPECT_EQ(d->active.defaultImageForDeviceOrientation(P::kPortrait)->rotation, 0);
    profile.systemVersion = "8.0";
    profile.deviceOrientation = P::kLandscapeLeft;
    EXPECT_EQ(d->active.defaultImageForDeviceOrientation(P::kPortrait)->rotation, 0) << "shown as stored from 8";
}

// The three images lie side by side, so each answer shows a choice and not just the one file
// available. An orientation named in the info selects its own image; an aspect ratio alone selects
// the general landscape one.
TEST_F(CTAppDescriptorTest, ThePadLaunchImageComesFromTheDescriptorsOrientationFirst)
{
    profile.model = "iPad";
    profile.scale = 1;
    folder.write("Default-Portrait.png", "png");
    folder.write("Default-LandscapeRight.png", "png");
    folder.write("Default-Landscape.png", "png");
    auto portrait = describe(infoString("UIInterfaceOrientation", "UIInterfaceOrientationPortrait"));
    EXPECT_EQ(portrait->active.currentLaunchImage(), (LaunchImage{(folder.path() / "Default-Portrait.png").string(), 0}));
    // The image named LandscapeRight goes with rotation 3, the same pairing as in the table of pad
    // images above.
    auto landscape = describe(infoString("UIInterfaceOrientation", "UIInterfaceOrientationLandscapeRight")
                              + infoString("CTAspectRatio", "landscape"));
    EXPECT_EQ(landscape->active.currentLaunchImage(),
              (LaunchImage{(folder.path() / "Default-LandscapeRight.png").string(), 3}));
    // No orientation is named, so Default-Landscape is taken even though Default-LandscapeRight is
    // there too.
    auto aspect = describe(infoString("CTAspectRatio", "landscape"));
    EXPECT_EQ(aspect->active.currentLaunchImage(), (LaunchImage{(folder.path() / "Default-Landscape.png").string(), 3}))
        << "upright device, landscape application";
    // The same descriptor is asked again. With the device already on its side the landscape image
    // needs no turn, so the rotation falls from 3 to 0.
    profile.deviceOrientation = host::DeviceProfile::kLandscapeLeft;
    EXPECT_EQ(aspect->active.currentLaunchImage()->rotation, 0);
}

// The application's aspect ratio decides here, not the orientation asked for: without one a
// landscape request gives 0, and with "landscape" even a portrait request gives 2.
TEST_F(CTAppDescriptorTest, PhoneLaunchImagesTurnOnlyForLandscapeApplications)
{
    folder.write("Default-375w-667h@2x.png", "png");
    auto upright = describe("");
    EXPECT_EQ(upright->active.currentLaunchImage(),
              (LaunchImage{(folder.path() / "Default-375w-667h@2x.png").string(), 0}));
    EXPECT_EQ(upright->active.defaultImageForDeviceOrientation(host::DeviceProfile::kLandscapeLeft)->rotation, 0);
    auto landscape = describe(infoString("CTAspectRatio", "landscape"));
    EXPECT_EQ(landscape->active.defaultImageForDeviceOrientation(host::DeviceProfile::kPortrait)->rotation, 2);
    // Phones go the opposite way from the plain pad image: the turn is dropped before system 8,
    // whereas the pad drops it from 8 on.
    profile.systemVersion = "7.0";
    EXPECT_EQ(landscape->active.defaultImageForDeviceOrientation(host::DeviceProfile::kPortrait)->rotation, 0);
}

// These values arrive through setters and not from the bundle, hence the empty info. The arguments
// are empty until they are set.
TEST_F(CTAppDescriptorTest, LaunchValuesAreKeptAsSet)
{
    auto d = describe("");
    CTAppDescriptor& active = d->active;
    EXPECT_TRUE(active.args().empty());
    active.setArgs({"-a", "b"});
    active.setUrlToOpen("game://open");
    active.setSourceApp("com.x.mail");
    active.setAnnotation("note");
    active.setNotificationPayload({{"aps", "alert"}});
    EXPECT_EQ(active.args(), (std::vector<std::string>{"-a", "b"}));
    EXPECT_EQ(active.urlToOpen(), "game://open");
    EXPECT_EQ(active.sourceApp(), "com.x.mail");
    EXPECT_EQ(active.annotation(), "note");
    EXPECT_EQ(active.notificationPayload().at("aps"), "alert");
}

} // namespace
} // namespace vyr

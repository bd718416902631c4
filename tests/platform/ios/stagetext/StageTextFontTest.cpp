/*
 * Checks how a family name with bold and italic flags becomes a face name, and how a face name and
 * size become a font. The fixture installs its own font tables for the length of one test, and the
 * lookups run against them. Most tests pass an application font map that was never filled; the
 * last one fills a map from a bundle's settings, which also makes the bundle's font available by
 * face name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/bundle/Bundle.h"
#include "host/fonttables/FontTables.h"
#include "host/uikit/UIFont.h"
#include "platform/ios/stagetext/StageTextFont.h"

namespace vyr::test {
namespace {

const std::filesystem::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Font tables over Liberation (the device's Helvetica) and the four DejaVu
// Sans faces: a family the device's table does not list.
class StageTextFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Liberation is given as a folder but DejaVu as four single files. DejaVuSerif from the
        // same folder therefore stays out of the tables, which the application font test relies
        // on.
        tables.configure({"/usr/share/fonts/truetype/liberation2", (kDejaVu / "DejaVuSans.ttf").string(),
                          (kDejaVu / "DejaVuSans-Bold.ttf").string(), (kDejaVu / "DejaVuSans-Oblique.ttf").string(),
                          (kDejaVu / "DejaVuSans-BoldOblique.ttf").string()});
        // The tables are installed by address, so TearDown has to take them out again before this
        // member is destroyed.
        host::FontTables::install(&tables);
        // The test name and process id keep the folders of tests running in parallel apart.
        folder = std::filesystem::temp_directory_path() /
                 ("stagetext-fonts-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "fonts");
    }
    void TearDown() override
    {
        host::FontTables::install(nullptr);
        std::filesystem::remove_all(folder);
    }

    // The entries are pasted unescaped into the UIAppFonts array, so callers pass complete string
    // elements.
    void writeSettings(const char* fontEntries)
    {
        std::ofstream out(folder / "Info.plist");
        out << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>UIAppFonts</key><array>)"
            << fontEntries << "</array></dict></plist>";
    }

    host::FontTables tables;
    std::filesystem::path folder;
    AppFontMap noAppFonts;
};

TEST_F(StageTextFontTest, GenericAndListedFamiliesTakeTheTablesFaceOfTheStyle)
{
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "_sans", true, false), "Helvetica-Bold");
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "_sans", false, false), "Helvetica");
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "Arial", false, false), "ArialMT");
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "Times New Roman", true, true), "TimesNewRomanPS-BoldItalicMT");
    // Listed, but without an italic face: the family's faces are searched.
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "Heiti J", false, true), "Heiti J");
}

TEST_F(StageTextFontTest, UnlistedFamiliesTakeTheFirstFaceNamingTheStyle)
{
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "DejaVu Sans", true, true), "DejaVuSans-BoldOblique");
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "DejaVu Sans", true, false), "DejaVuSans-Bold");
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "DejaVu Sans", false, true), "DejaVuSans-Oblique");
    // With neither flag set, or with no face to search as in the next line, the family name itself
    // comes back.
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "DejaVu Sans", false, false), "DejaVu Sans");
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "No Such Family", true, true), "No Such Family");
    const auto font = StageTextFont::font(StageTextFont::faceName(noAppFonts, "DejaVu Sans", true, true), 12);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName(), "DejaVuSans-BoldOblique");
}

TEST_F(StageTextFontTest, NoFamilyIsTheSystemFontAndUnknownFacesFallBackToIt)
{
    // The system font is asked for its name, so the expectations hold whatever face the host uses.
    const std::string system = host::UIFont::systemFontOfSize(12)->fontName();
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "", false, false), system);
    EXPECT_EQ(StageTextFont::faceName(noAppFonts, "", true, false), system + "-Bold");
    const auto fallback = StageTextFont::font("No Such Face", 9);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->fontName(), system);
    EXPECT_EQ(fallback->pointSize(), 9);
}

TEST_F(StageTextFontTest, PointSizesFollowTheScreenAndTheStagesZoom)
{
    // The size is divided by the screen scale and cut to a whole number, then multiplied by the
    // zoom and rounded: 12 / 2 = 6, times 2 is 12. Cutting first matters in the third case, where
    // 6.5 x 1.5 = 9.75 would round to 10.
    EXPECT_EQ(StageTextFont::pointSize(12, 3, 1), 4);
    EXPECT_EQ(StageTextFont::pointSize(12, 2, 2), 12);
    EXPECT_EQ(StageTextFont::pointSize(13, 2, 1.5), 9); // trunc(6.5) = 6, 9 + 0.5
    EXPECT_EQ(StageTextFont::pointSize(11, 2, 0.75), 4); // 5 x 0.75 = 3.75, rounded up
}

TEST_F(StageTextFontTest, ApplicationFontsResolveByTheFamilyTheirFilesName)
{
    // The copy is called Serif.ttf while its family is DejaVu Serif, so a match on the family
    // shows that the name came from the font's contents and not from its path.
    std::filesystem::copy_file(kDejaVu / "DejaVuSerif.ttf", folder / "fonts" / "Serif.ttf");
    // The second entry has no extension and the third no file behind it; neither may keep the
    // first from being found.
    writeSettings("<string>fonts/Serif.ttf</string><string>NoExtension</string><string>Missing.ttf</string>");
    const host::Bundle bundle(folder.string());
    // Without this check the font found at the end could have come from the tables instead of the
    // map.
    ASSERT_EQ(host::UIFont::fontWithName("DejaVuSerif", 12), nullptr) << "not installed before the map is filled";

    AppFontMap appFonts;
    appFonts.fill(bundle);
    EXPECT_EQ(appFonts.faceOf("DejaVu Serif"), "DejaVuSerif");
    EXPECT_EQ(appFonts.faceOf("ttf"), std::nullopt) << "the extension names nothing";
    EXPECT_EQ(appFonts.faceOf("fonts/Serif"), std::nullopt);
    EXPECT_EQ(StageTextFont::faceName(appFonts, "DejaVu Serif", false, false), "DejaVuSerif");
    const auto font = StageTextFont::font("DejaVuSerif", 14);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), "DejaVu Serif");
}

} // namespace
} // namespace vyr::test

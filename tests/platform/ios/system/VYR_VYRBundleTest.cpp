/*
 * Checks how VYR_VYRBundle finds files and texts in a folder laid out like an installed bundle.
 * Each test writes its files below Versions/1.0/Resources, makes a bundle from that path and a
 * list of languages separated by semicolons, and compares what it finds. The last test goes
 * through the installed host bundle instead, which is shared state and has to be taken out again.
 */
#include <gtest/gtest.h>

#include "host/bundle/Bundle.h"
#include "platform/ios/system/VYR_VYRBundle.h"
#include "platform/ios/system/BundleFolder.h"

namespace vyr {
namespace {

using test::utf16Table;

class VYR_VYRBundleTest : public ::testing::Test {
protected:
    std::string resources() const { return (folder.path() / "Versions/1.0/Resources").string(); }
    void write(const std::string& name, const std::string& bytes) { folder.write("Versions/1.0/Resources/" + name, bytes); }
    // The full path a lookup is expected to return for a name relative to the resource folder.
    std::string at(const std::string& name) const { return resources() + "/" + name; }

    test::BundleFolder folder;
};

TEST_F(VYR_VYRBundleTest, ResourcesComeFromTheTopThenThePreferredLanguagesThenEnglish)
{
    // The same name also exists for German, so the first case shows that the top folder wins even
    // over a preferred language.
    write("UIText.xml", "top");
    write("de.lproj/UIText.xml", "de");
    write("de.lproj/Panel.html", "de");
    write("en.lproj/Panel.html", "en");
    write("zh_Hant.lproj/Panel.html", "zh");
    write("sr_Cyrl.lproj/Only.txt", "sr");
    struct Case {
        const char* languages;
        const char* file;
        const char* found;  // null: none
    };
    // Languages are tried in order: "fr-FR;de-DE" has no French folder and goes on to de.lproj,
    // while "fr-FR;it" has neither and ends at English. "zh-TW" leads to zh_Hant and "sr" to
    // sr_Cyrl. "!!" is passed over. A file that exists only in Serbian is not found for "en".
    const Case cases[] = {
        {"fr-FR;de-DE", "UIText.xml", "UIText.xml"},
        {"fr-FR;de-DE", "Panel.html", "de.lproj/Panel.html"},
        {"fr-FR;it", "Panel.html", "en.lproj/Panel.html"},
        {"zh-TW;de", "Panel.html", "zh_Hant.lproj/Panel.html"},
        {"!!;de", "Panel.html", "de.lproj/Panel.html"},
        {"sr", "Only.txt", "sr_Cyrl.lproj/Only.txt"},
        {"en", "Only.txt", nullptr},
        {"de", "Missing.txt", nullptr},
    };
    for (const Case& c : cases) {
        const VYR_VYRBundle bundle(resources(), c.languages);
        EXPECT_EQ(bundle.pathForLocalizedResource(c.file), c.found ? std::optional(at(c.found)) : std::nullopt)
            << c.languages << " " << c.file;
    }
    const VYR_VYRBundle german(resources(), "de");
    EXPECT_EQ(german.pathForResource("Panel", "html"), at("de.lproj/Panel.html"));
    // Panel exists as an html file, yet no nib is loaded for that name.
    EXPECT_FALSE(german.loadNibNamed("Panel"));
    EXPECT_FALSE(VYR_VYRBundle("", "de").pathForLocalizedResource("UIText.xml")) << "no resource folder";
}

TEST_F(VYR_VYRBundleTest, TextsComeFromTheTablesWithTheKeyForAMissingOne)
{
    write("fr.lproj/Localizable.strings", utf16Table(u"\"OK\" = \"D'accord\";\n\"Empty\" = \"\";"));
    write("fr.lproj/Dialogs.strings", utf16Table(u"\"Cancel\" = \"Annuler\";"));
    // The entry stops after the equals sign, so the table does not read and its lookups behave as
    // if it were absent.
    write("fr.lproj/Broken.strings", utf16Table(u"\"Cancel\" = "));
    VYR_VYRBundle bundle(resources(), "fr-CA");
    struct Case {
        const char* key;
        std::optional<std::string> value;
        const char* table;
        const char* text;
    };
    // The table's text comes first, then the value passed in, then the key. "OK" gives "D'accord"
    // even with "Okay" passed, "Missing" gives "Fallback", and "Cancel" from an absent table gives
    // "Cancel".
    const Case cases[] = {
        {"OK", std::nullopt, "", "D'accord"},
        {"OK", "Okay", "Localizable", "D'accord"},
        {"Empty", "x", "", ""},
        {"Cancel", std::nullopt, "Dialogs", "Annuler"},
        {"Missing", "", "", "Missing"},
        {"Missing", std::nullopt, "", "Missing"},
        {"Missing", "Fallback", "", "Fallback"},
        {"Cancel", "Cancel it", "Broken", "Cancel it"},
        {"Cancel", std::nullopt, "Absent", "Cancel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundle.localizedStringForKey(c.key, c.value, c.table), c.text) << c.key << " " << c.table;
}

// A table is read once; one that was missing or broken is looked for again.
TEST_F(VYR_VYRBundleTest, OnlyTablesThatReadAreKept)
{
    write("en.lproj/Localizable.strings", utf16Table(u"\"A\" = \"first\";"));
    write("en.lproj/Late.strings", utf16Table(u"\"A\" = "));
    // The same bundle serves all lookups below, as the tables it has read are kept in it.
    VYR_VYRBundle bundle(resources(), "en");
    EXPECT_EQ(bundle.localizedStringForKey("A", std::nullopt, ""), "first");
    EXPECT_EQ(bundle.localizedStringForKey("A", std::nullopt, "Late"), "A");
    // Both files change, but only Late is read again, because its first reading failed. "first"
    // therefore stays, while "A" in Late turns into "mended".
    write("en.lproj/Localizable.strings", utf16Table(u"\"A\" = \"second\";"));
    write("en.lproj/Late.strings", utf16Table(u"\"A\" = \"mended\";"));
    EXPECT_EQ(bundle.localizedStringForKey("A", std::nullopt, ""), "first");
    EXPECT_EQ(bundle.localizedStringForKey("A", std::nullopt, "Late"), "mended");
}

TEST_F(VYR_VYRBundleTest, TheRuntimesFolderIsInTheInstalledBundle)
{
    EXPECT_EQ(VYR_VYRBundle::defaultBundlePath(), "");
    const host::Bundle bundle = folder.bundle();
    // Installs a pointer to the local object, so it must be replaced by null before the test
    // returns. The checks between are EXPECT, which do not leave early.
    host::Bundle::install(&bundle);
    EXPECT_EQ(VYR_VYRBundle::defaultBundlePath(), (folder.path() / "Versions/1.0").string());
    write("UIText.xml", "top");
    // The file was written after the installation and is still found.
    EXPECT_EQ(VYR_VYRBundle::vyrbundle().pathForLocalizedResource("UIText.xml"), at("UIText.xml"));
    host::Bundle::install(nullptr);
}

} // namespace
} // namespace vyr

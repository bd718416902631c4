// URL-encoded variables set on an older-engine object and on a script
// object, the click-tag notice, and level names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/UrlUnitDecoding.h"
#include "tests/player/core/KeptValues.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Feeds URL-encoded text to decodeVariables and reads back what it left on an older-engine target,
// on a script object given as receiver, and with a listener for click tags. Most tests go through
// newTarget, which makes a fresh object and has kept hold it until TearDown, and then through
// variable, which turns one value into plain text. The last two tests bypass that path, calling
// decodeUrlUnit and levelNumberOfText directly.
class ClickTagRecorder : public CorePlayer::EventListener {
public:
    void onClickTag(CorePlayer&, const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

class UrlVariablesTest : public PlayerVmCoreFixture {
protected:
    // The kept objects belong to the player and collector that the base tears down, so they have
    // to be let go first.
    void TearDown() override
    {
        kept.clear();
        PlayerVmCoreFixture::TearDown();
    }
    // Returns a bare pointer that stays valid because kept holds the object. The local atom is
    // cleared only after keep(), so the object is never without a holder.
    ScriptObject* newTarget()
    {
        ScriptObject* object = ScriptObject::create(*player, 0);
        ScriptAtom atom = ScriptAtom::undefined();
        atom.setObject(object);
        kept.keep(atom);
        atom.clear();
        return object;
    }
    // Tells three outcomes apart: "(none)" when no such variable was set, an empty string when it
    // was set to nothing, and "(null)" when its value gives no text.
    std::string variable(ScriptObject* object, const char* name)
    {
        ScriptVariable* record = object->getVariableByName(name);
        if (!record)
            return "(none)";
        char* text = record->value.seen().toUtf8Copy();
        const std::string out = text ? text : "(null)";
        // The copy comes from the system allocator and must be freed there, after its characters
        // have gone into out.
        TVgc::systemFree(text);
        return out;
    }
    // What decoding gives the variable "v" of a fresh object.
    std::string decodedValue(const char* text, int32_t version, bool useCodePage = false)
    {
        ScriptObject* target = newTarget();
        CorePlayer::VariableDecoding how;
        how.swfVersion = version;
        how.useCodePage = useCodePage;
        player->decodeVariables(target, text, how, nullptr);
        return variable(target, "v");
    }

    KeptValues kept{gc};
};

// Pairs are split before escapes are decoded, so "%3D%26" becomes "=&" and separates nothing. A
// cut-off escape at the end is dropped. In "a%G1b" just "%G" goes, leaving "a1b". A zero byte
// stays as the written "%00". A piece without "=" or without a name does not disturb the pair
// after it, and the last of two equal names wins.
TEST_F(UrlVariablesTest, PairsDecodeByTheVersionsRules)
{
    struct Case {
        const char* text;
        int32_t version;
        const char* value;
    } cases[] = {
        {"v=1", 8, "1"},
        {"a=1&v=x+y", 8, "x y"},
        {"v=%41%42", 8, "AB"},
        {"v=%4", 8, ""},
        {"v=a%", 8, "a"},
        {"v=a%G1b", 8, "a1b"},
        {"v=%00z", 9, "%00z"},
        {"v=%3D%26&w=2", 8, "=&"},
        {"v=", 8, ""},
        {"x&v=2", 8, "2"},
        {"=1&v=3", 8, "3"},
        {"v=1&v=2", 8, "2"},
        {"v=caf\xC3\xA9", 6, "caf\xC3\xA9"},
        {"v=a#b", 8, "a#b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodedValue(c.text, c.version), c.value) << c.text << " at version " << c.version;
}

// Without the flag "#" is an ordinary character, as the table above shows. With it, "v=a#b&w=2" is
// cut to "v=a", so w is never created.
TEST_F(UrlVariablesTest, AHashEndsTheVariablesOnlyWhenAsked)
{
    ScriptObject* target = newTarget();
    CorePlayer::VariableDecoding how;
    how.swfVersion = 8;
    how.stopAtHash = true;
    player->decodeVariables(target, "v=a#b&w=2", how, nullptr);
    EXPECT_EQ(variable(target, "v"), "a");
    EXPECT_EQ(variable(target, "w"), "(none)");
}

// The first text would notify if it had a target, so an empty list shows that decoding stopped
// before the click-tag search.
TEST_F(UrlVariablesTest, NothingHappensWithoutATargetOrText)
{
    ClickTagRecorder listener;
    player->addEventListener(&listener);
    player->decodeVariables(nullptr, "clicktag=x", {}, nullptr);
    player->decodeVariables(newTarget(), nullptr, {}, nullptr);
    player->removeEventListener(&listener);
    EXPECT_TRUE(listener.texts.empty());
}

// The name must stand at the start of the text or after "&" or ";", in any case. The first
// occurrence decides: in "myclicktag=1&clicktag=2" it lies inside a longer name, and the proper
// one after it is not considered.
TEST_F(UrlVariablesTest, OnlyAClickTagParametersNameAtItsStartNotifies)
{
    struct Case {
        const char* text;
        bool notified;
    } cases[] = {
        {"clickTAG=http://a", true},
        {"x=1&ClickTag=http://a", true},
        {"x=1;clicktag=y", true},
        {"myclicktag=1", false},
        {"myclicktag=1&clicktag=2", false},
        {"x=1", false},
    };
    for (const Case& c : cases) {
        ClickTagRecorder listener;
        player->addEventListener(&listener);
        player->decodeVariables(newTarget(), c.text, {}, nullptr);
        // The recorder is a local of this turn, so it must be taken off before it goes out of
        // scope.
        player->removeEventListener(&listener);
        const std::vector<std::string> expected = c.notified ? std::vector<std::string>{c.text} : std::vector<std::string>{};
        EXPECT_EQ(listener.texts, expected) << c.text << ": the whole text, as written";
    }
}

// A byte above 0x7F is the system code page's when the code page is asked
// for, by the caller or by the text; otherwise it must be part of UTF-8,
// and a lone one is no text.
TEST_F(UrlVariablesTest, TheCodePageSettingInTheTextTakesEffect)
{
    // The two bytes C3 A9 are valid UTF-8 for e acute, while E9 alone is not and gives an empty
    // value. The code page cases assume a system code page in which E9 is that letter.
    EXPECT_EQ(decodedValue("v=%C3%A9", 8), "\xC3\xA9");
    EXPECT_EQ(decodedValue("v=%E9", 8), "") << "no UTF-8";
    EXPECT_EQ(decodedValue("v=%E9", 8, true), "\xC3\xA9") << "the system code page's e acute";
    EXPECT_EQ(decodedValue("useCodepage=TRUE&v=%E9", 8), "\xC3\xA9");
    EXPECT_EQ(decodedValue("System.useCODEPAGE:true&v=%E9", 8), "\xC3\xA9") << "any one character before the value";
    EXPECT_EQ(decodedValue("useCodepage=false&v=%E9", 8), "");

    for (const bool onlyWhenEscaped : {false, true}) {
        ScriptObject* target = newTarget();
        CorePlayer::VariableDecoding how;
        how.swfVersion = 8;
        how.scanOnlyWhenEscaped = onlyWhenEscaped;
        // The byte is written raw, so the text holds no "%" and the two turns differ just in
        // whether the setting is looked for.
        player->decodeVariables(target, "useCodepage=true&v=\xE9", how, nullptr);
        EXPECT_EQ(variable(target, "v"), onlyWhenEscaped ? "" : "\xC3\xA9")
            << (onlyWhenEscaped ? "no '%': the text is not searched" : "searched");
    }
}

// Names are decoded as well as values, so "caf%C3%A9" becomes a property with an accented name.
TEST_F(UrlVariablesTest, AReceiverGetsEachVariableAsAProperty)
{
    auto* objectClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::Object));
    razuvez::Atom receiverAtom = objectClass->construct(0, nullptr);
    // Registers the local atom with the collector, because the decoding below allocates while
    // nothing else is known to hold the receiver.
    TVgc::GCRoot root(gc, &receiverAtom, sizeof receiverAtom);
    ScriptObject* target = newTarget();
    CorePlayer::VariableDecoding how;
    how.swfVersion = 10;
    player->decodeVariables(target, "a=1&b=x+y&caf%C3%A9=%C3%A9t%C3%A9", how, razuvez::atomObject(receiverAtom));
    const auto property = [&](const char* name) {
        const razuvez::Atom value = toplevel->getPublicProperty(receiverAtom, core->internUtf8(name, int32_t(strlen(name))));
        return std::string(razuvez::StringUtf8View(core->convertToString(value)).c_str());
    };
    EXPECT_EQ(property("a"), "1");
    EXPECT_EQ(property("b"), "x y");
    EXPECT_EQ(property("caf\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(variable(target, "b"), "x y") << "the target too";
}

// The third flag leaves separators and escapes as written, even "+". With the fourth flag added,
// "%C3%A9" is decoded while "%26" stays. "%00" stays both at version 8 with the second flag and at
// version 9 without it.
TEST_F(UrlVariablesTest, EscapeRulesForSeparatorsZeroBytesAndRuns)
{
    struct Case {
        const char* text;
        UrlUnitRules rules;
        const char* decoded;
    } cases[] = {
        {"a+b%2B%26%3D%25c", {8, false, false, true, false}, "a+b%2B%26%3D%25c"},
        {"a+b%2B%26", {8, false, false, false, false}, "a b+&"},
        {"%00", {8, false, true, false, false}, "%00"},
        {"%00", {9, false, false, false, false}, "%00"},
        {"%C3%A9%26x", {8, false, false, true, true}, "\xC3\xA9%26x"},
        {"%C3%A9%20", {8, false, false, false, true}, "\xC3\xA9 "},
    };
    for (const Case& c : cases) {
        std::string out;
        const std::string_view text(c.text);
        // Each call appends one unit and returns where the next begins, so the loop ends only if
        // the position moves forward every time.
        for (size_t position = 0; position < text.size();)
            position = decodeUrlUnit(text, position, out, c.rules);
        EXPECT_EQ(out, c.decoded) << c.text;
    }
}

// Looser than parseLevelName: what follows the number is ignored, so "_zephyl7x" gives 7, and
// "_level" with no number gives 0.
TEST_F(UrlVariablesTest, LevelNumbersOfLevelNames)
{
    // The -1 expected for "_LEVEL2" holds only while names are case-sensitive, so the test stops
    // here otherwise.
    ASSERT_FALSE(player->names().namesIgnoreCase()) << "the fixture's movie has case-sensitive names";
    struct Case {
        const char16_t* text;
        int32_t level;
    } cases[] = {
        {u"_level3/a", 3}, {u"_LEVEL2", -1}, {u"_zephyl-3", -3}, {u"_zephyl7x", 7}, {u"_level", 0}, {u"level3", -1}, {u"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player->levelNumberOfText(c.text), c.level);
    EXPECT_EQ(player->levelNumberOfText(nullptr), -1);
}

} // namespace
} // namespace coreplayer

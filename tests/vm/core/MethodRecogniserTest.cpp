/*
 * Checks the rule text that narrows verbose output to certain methods, chosen by a number range,
 * an exact name or a pattern between percent signs. Most tests give the text straight to a
 * MethodRecogniser and ask it about fake methods, while the last two go through VmCore::isVerbose,
 * which combines the verbose flags with the rules in the config. Parsing also writes a
 * confirmation or warning to the console, so tests that read it call captureConsole before
 * parseOnce.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VmCoreFixture.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodRecogniser.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

// Answers with a fixed number and name, so a rule can be tried without building a pool or a real
// method.
class FakeMethod final : public RecognisedMethod {
public:
    FakeMethod(uint64_t number, String* name) : m_number(number), m_name(name) {}
    uint64_t number() override { return m_number; }
    String* qualifiedName() override { return m_name; }

private:
    uint64_t m_number;
    String* m_name;
};

class MethodRecogniserTest : public VmCoreFixture {
protected:
    String* str(const std::string& s) { return core->newStringFromUtf8(s.data(), int32_t(s.size())); }

    // The numbers among 0 to 12 that the rule text recognises.
    std::vector<uint64_t> recognisedNumbers(const char* rules)
    {
        // A recogniser takes rule text just once, so each text needs a new one.
        MethodRecogniser recogniser(gc);
        recogniser.parseOnce(rules, core->console());
        std::vector<uint64_t> numbers;
        for (uint64_t n = 0; n <= 12; ++n) {
            FakeMethod method(n, str("m"));
            if (recogniser.recognises(method))
                numbers.push_back(n);
        }
        return numbers;
    }

    bool recognisesName(const char* rules, const std::string& name)
    {
        MethodRecogniser recogniser(gc);
        recogniser.parseOnce(rules, core->console());
        // The number plays no part as long as the rule text holds names and patterns alone; an
        // open range such as "10" would take in 1000 as well.
        FakeMethod method(1000, str(name));
        return recogniser.recognises(method);
    }
};

TEST_F(MethodRecogniserTest, RangesOfMethodNumbers)
{
    struct Case {
        const char* rules;
        std::vector<uint64_t> numbers;
    };
    // What follows a number decides its meaning. At the end of the text "10" is open and takes 10,
    // 11 and 12, just like "10-", but in "7," the comma closes it and 7 stands alone. A missing
    // lower bound counts as 0, and a quote before a number is passed over, so the last 9 in the
    // sixth case still opens a range.
    const Case cases[] = {
        {"3-5", {3, 4, 5}},
        {"-5", {0, 1, 2, 3, 4, 5}},
        {"10", {10, 11, 12}},
        {"7,", {7}},
        {"7,10-", {7, 10, 11, 12}},
        {"2-3,\"9", {2, 3, 9, 10, 11, 12}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recognisedNumbers(c.rules), c.numbers) << c.rules;
}

TEST_F(MethodRecogniserTest, ExactNamesAndPatterns)
{
    EXPECT_TRUE(recognisesName("Foo/bar", "Foo/bar"));
    EXPECT_FALSE(recognisesName("Foo/bar", "Foo/barn"));
    EXPECT_TRUE(recognisesName("x,Foo/bar", "Foo/bar"));
    // The pattern may match anywhere in the name, and the dot takes ä, two bytes in UTF-8, as one
    // character.
    EXPECT_TRUE(recognisesName("%b.r%", "Foo/bär"));
    // The anchor refers to the start of the whole qualified name, which is F here, and not to the
    // part after the slash.
    EXPECT_FALSE(recognisesName("%^bar%", "Foo/bar"));
    EXPECT_TRUE(recognisesName("%^Zed%,Foo/bar", "Foo/bar")) << "the cursor moves past the closing %";
}

TEST_F(MethodRecogniserTest, EachRuleIsConfirmedOnTheConsole)
{
    captureConsole();
    MethodRecogniser recogniser(gc);
    // A lone number is confirmed as a range with equal ends, 7-7, and a pattern is shown without
    // its percent signs.
    recogniser.parseOnce("3-5,-5,7,Foo,%a+%", core->console());
    EXPECT_EQ(recogniser.ruleCount(), 5u);
    EXPECT_EQ(console(), "verbose only for methods processed in the range 3-5\n"
                         "verbose only for methods processed in the range -5\n"
                         "verbose only for methods processed in the range 7-7\n"
                         "verbose only for methods with a name that exactly matches 'Foo'\n"
                         "verbose only for methods with names matching 'a+'\n");
    recogniser.parseOnce("9", core->console());
    EXPECT_EQ(recogniser.ruleCount(), 5u) << "parsed once only";
}

TEST_F(MethodRecogniserTest, InvalidPatternShowsTheParseErrorAndRecognisesNothing)
{
    captureConsole();
    MethodRecogniser recogniser(gc);
    // The group is never closed, so the pattern does not compile. The rule is still counted, and
    // the error text takes the place of the pattern in the message.
    recogniser.parseOnce("%a(%", core->console());
    ASSERT_EQ(recogniser.ruleCount(), 1u);
    EXPECT_EQ(console(), "verbose only for methods with names matching "
                         "'*** REGULAR EXPRESSION PARSE ERROR *** :  in : a('\n");
    // The name equals the text between the percent signs, so the refusal shows that a broken
    // pattern does not fall back to comparing plain text.
    FakeMethod method(1, str("a("));
    EXPECT_FALSE(recogniser.recognises(method));
}

TEST_F(MethodRecogniserTest, TextEndingAfterASeparatorWarns)
{
    captureConsole();
    MethodRecogniser recogniser(gc);
    // The first comma ends the rule for 4. The second leaves nothing to parse, which gives the
    // warning with an empty rest after the colon and adds no rule.
    recogniser.parseOnce("4,,", core->console());
    EXPECT_EQ(recogniser.ruleCount(), 1u);
    EXPECT_EQ(console(), "verbose only for methods processed in the range 4-4\n"
                         "warning: not able to parse verbose only rule :\n");
}

TEST_F(MethodRecogniserTest, CoreAnswersWithoutMethodOrRules)
{
    core->config().verboseFlags = VmCore::kVerboseInterp;
    EXPECT_FALSE(core->isVerbose(VmCore::kVerboseVerify, nullptr));
    EXPECT_TRUE(core->isVerbose(VmCore::kVerboseInterp, nullptr));
    core->config().verboseOnlyRules = "3-5";
    EXPECT_TRUE(core->isVerbose(VmCore::kVerboseInterp, nullptr)) << "no method: no rule is consulted";
}

TEST_F(MethodRecogniserTest, CoreConsultsTheConfiguredRulesForAMethod)
{
    // The block is nothing but these four version bytes, so it brings no methods; the two below
    // are created by hand.
    static const uint8_t kVersion[] = {16, 0, 46, 0};
    PoolObject* pool = PoolObject::create(core, AbcByteSource::create(gc, kVersion, sizeof kVersion),
                                          kVersion + sizeof kVersion, 0);
    // The base is added to a method's id before the rules see it: id 1 becomes 4, inside 3-5, and
    // id 6 becomes 9, outside it.
    pool->setMethodIdBase(3);
    MethodInfo* fourth = MethodInfo::create(gc, 1, pool, nullptr, 0, nullptr, nullptr);
    MethodInfo* ninth = MethodInfo::create(gc, 6, pool, nullptr, 0, nullptr, nullptr);
    core->config().verboseFlags = VmCore::kVerboseInterp;
    EXPECT_TRUE(core->isVerbose(VmCore::kVerboseInterp, ninth)) << "without rule text every method";
    // The rules arrive after isVerbose has already been asked once, so an answer given without
    // rule text must not settle later ones.
    core->config().verboseOnlyRules = "3-5";
    EXPECT_TRUE(core->isVerbose(VmCore::kVerboseInterp, fourth));
    EXPECT_FALSE(core->isVerbose(VmCore::kVerboseInterp, ninth));
    // The rule accepts this method, but the flag is not set; both have to agree.
    EXPECT_FALSE(core->isVerbose(VmCore::kVerboseVerify, fourth));
}

} // namespace
} // namespace razuvez

// Lines of a text block: the checks and results of making a line, the list
// after lines are made again or released, what setters and format changes
// make stale, the replay of the breaker's carried state, and the queries on
// character indexes with their errors.

#include <cmath>
#include <string>
#include <vector>

#include "api/events/EventObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/GraphicElementObject.h"
#include "api/text/engine/TextBlockObject.h"
#include "api/text/engine/TextLineObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/text/engine/TextEngineFixture.h"
#include "tests/vm/core/StringConsole.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// 85 UTF-16 units, so its character indexes run from 0 to 84. Tests compare line lengths and
// out-of-range indexes with this size, and the boundary queries read their answers off the opening
// words, so a change of text changes those expectations too.
constexpr const char16_t* kLatin = u"The quick brown fox jumps over the lazy dog while the patient hen counts every grain.";

// The block a listener makes its lines on, and what it heard and made:
// "type:line made".
Atom g_listenedBlock = razuvez::nullObjectAtom;
// One entry per event heard, in order, such as "added:[object TextLine]". A call that makes no
// line would leave "added:null" instead, so a comparison of the list checks both the event order
// and the outcome of each call.
std::vector<std::string> g_madeByListener;
Atom g_lineMakerClass = razuvez::undefinedAtom;

// Runs as the script of the test's block and leaves the two classes in globals for the tests. The
// global object must be on the scope before the classes are defined. Indexes 0 and 1 follow the
// order of the classes in kLinesTestClasses, so reordering the declarations there would swap the
// two globals.
Atom linesTestScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    g_customElementClass = defineClass(frame, global->toAtom(), 0);
    g_lineMakerClass = defineClass(frame, global->toAtom(), 1);
    return razuvez::undefinedAtom;
}

// LineMaker.make: a first line of the listened block, 300 pixels wide.
Atom makeLineOnEvent(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    const Atom method = env->toplevel()->getPublicProperty(g_listenedBlock, core->internCString("createTextLine"));
    // The first slot is the receiver, and the count of 2 passed to the call leaves it out. The
    // script method thus gets a null previous line and the width 300, and its other parameters
    // keep their defaults.
    Atom argv[3] = {g_listenedBlock, razuvez::nullObjectAtom, core->atomFromDouble(300)};
    const Atom made = razuvez::atomObject(method)->call(2, argv);
    // The result is turned to text here, inside the listener, so the list keeps plain strings and
    // no reference to the line itself.
    g_madeByListener.push_back(std::string(razuvez::StringUtf8View(static_cast<EventObject*>(event)->type()).c_str())
                               + ":" + razuvez::StringUtf8View(core->convertToString(made)).c_str());
    return razuvez::undefinedAtom;
}

// Declarations without bodies. CustomElement must stay first and LineMaker second, to match the
// class indexes in linesTestScript, and the method name "make" is what LinesTestBlock looks for
// when it binds the native function.
constexpr const char* kLinesTestClasses = R"(
    script movie {
        import zephyl.events.Event;
        import zephyl.text.engine.ContentElement;
        package {
            public class CustomElement extends ContentElement { public function CustomElement(); }
            public class LineMaker {
                public function LineMaker();
                public function make(e:Event):void;
            }
        }
    })";

// The test's block, with LineMaker.make bound to makeLineOnEvent.
struct LinesTestBlock : test::DeclaredBlock {
    explicit LinesTestBlock(const abcasm::Assembly& assembly) : DeclaredBlock(assembly, &linesTestScript)
    {
        // The match is on the last part of a method's name, so a second method called "make" in
        // the declarations would be bound to the same function. The emptiness test comes first
        // because back() on an empty list of name parts is undefined.
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind == abcasm::BlockSymbol::Kind::Method && !symbol.nameParts.empty()
                && symbol.nameParts.back() == "make")
                compiled[symbol.index] = reinterpret_cast<const void*>(&makeLineOnEvent);
        }
    }
};

// Adds to the engine fixture short ways to build formats, elements and blocks, to make lines, and
// to put lines into comparable text. Errors that the engine reports rather than throws end up in
// the console string, which tests search or expect to be empty.
class TextBlockLinesApiTest : public TextEngineFixture {
protected:
    static constexpr const char* kRefusedLine = "ArgumentError: Error #2004: One of the parameters is invalid.";

    void SetUp() override
    {
        TextEngineFixture::SetUp();
        // The base SetUp has to come first, as the core is used here. From now on console output
        // is appended to the console member, and a test that needs only later output clears that
        // string itself.
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    }
    void TearDown() override
    {
        // The globals outlive the test object, so the block and the list of results are reset
        // here, before the base class takes the player down. The stream is detached in the same
        // place because it writes into a string owned by this fixture.
        g_listenedBlock = razuvez::nullObjectAtom;
        g_madeByListener.clear();
        core->setConsoleStream(nullptr);
        TextEngineFixture::TearDown();
    }
    const test::DeclaredBlock& movieBlock() const override { return linesBlock; }

    // Builds the font description first, since the element format takes it as an argument. The
    // default lookup is for embedded fonts; tests that name other fonts pass "device" as the
    // lookup.
    Atom format(const char* fontName = "Free Sans", const char* lookup = "embeddedCFF", double size = 12)
    {
        const Atom description =
            make(classes::zephyl_text_engine_FontDescription, {str(fontName), str("normal"), str("normal"), str(lookup)});
        return make(classes::zephyl_text_engine_ElementFormat, {description, num(size)});
    }
    Atom element(const std::u16string& text, Atom elementFormat)
    {
        // The length is passed explicitly and the units are not checked, so a lone surrogate
        // reaches the engine as written. The string is held before the element is made, because
        // making the element allocates and could otherwise let the collector take the string.
        razuvez::String* units = core->newStringFromUtf16(text.data(), int32_t(text.size()));
        return make(classes::zephyl_text_engine_TextElement, {hold(units)->toAtom(), elementFormat});
    }
    Atom blockOf(Atom content) { return make(classes::zephyl_text_engine_TextBlock, {content}); }
    Atom latinBlock(const char16_t* text = kLatin) { return blockOf(element(text, format())); }

    // The made line, or null; held for the test.
    Atom line(Atom block, Atom previous, double width, bool fitSomething = false)
    {
        // Starts as null and is assigned inside the lambda, so a call that throws leaves it null.
        // The thrown error comes back as text from outcomeOf, and the check below fails the test
        // if that text contains "Error". Tests that expect a refusal therefore call createTextLine
        // directly.
        Atom made = razuvez::nullObjectAtom;
        const std::string failure = outcomeOf([&] {
            return made = call(block, "createTextLine", {previous, num(width), num(0), razuvez::booleanAtom(fitSomething)});
        });
        EXPECT_EQ(failure.find("Error"), std::string::npos) << failure;
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }
    // Unlike line(), this neither fails on an error nor holds its result. A refused call gives
    // null, which callers notice by comparing the returned atom with the line they passed in.
    Atom recreate(Atom block, Atom textLine, Atom previous, double width)
    {
        Atom made = razuvez::nullObjectAtom;
        outcomeOf([&] { return made = call(block, "recreateTextLine", {textLine, previous, num(width)}); });
        return made;
    }
    // Lines of width until the block reports it is complete.
    std::vector<Atom> fill(Atom block, double width)
    {
        std::vector<Atom> lines;
        Atom previous = razuvez::nullObjectAtom;
        // The limit of 100 keeps a block that never reports completion from looping forever. The
        // loop ends at the first null, whatever its cause, so callers assert a minimum number of
        // lines before they index into the result.
        for (int i = 0; i < 100; ++i) {
            previous = line(block, previous, width);
            if (!razuvez::isObjectAtom(previous))
                break;
            lines.push_back(previous);
        }
        return lines;
    }
    // Each line as begin+length and its validity's initial.
    std::string describe(Atom textLine)
    {
        return text(get(textLine, "textBlockBeginIndex")) + "+" + text(get(textLine, "rawTextLength")) + " "
               + text(get(textLine, "validity"));
    }
    // The block's list from firstLine, each line described.
    std::string listOf(Atom block)
    {
        // Follows nextLine from the head, so lines released from the block don't appear. Two lines
        // read like "0+20 valid, 20+15 invalid", and a block without lines gives an empty string.
        std::string out;
        for (Atom at = get(block, "firstLine"); razuvez::isObjectAtom(at); at = get(at, "nextLine"))
            out += (out.empty() ? "" : ", ") + describe(at);
        return out;
    }
    std::string result(Atom block) { return text(get(block, "textLineCreationResult")); }

    std::string console;
    // Built with the test object, hence before SetUp runs, and it lives as long as the fixture.
    // That matters because movieBlock hands out a reference to it, not a copy.
    LinesTestBlock linesBlock{abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kLinesTestClasses)})};
};

TEST_F(TextBlockLinesApiTest, MakingALineChecksItsArgumentsAndReportsTheOutcome)
{
    // A block without content makes no line and raises no error, and its creation result stays
    // null.
    const Atom empty = make(classes::zephyl_text_engine_TextBlock);
    EXPECT_EQ(text(line(empty, razuvez::nullObjectAtom, 100)), "null");
    EXPECT_EQ(result(empty), "null");

    struct Case {
        double width;
        bool fitSomething;
        const char* answer;
        const char* creationResult;
    };
    // The width limit of 1000000 is inclusive: 1000000 succeeds and 1000001 is refused, whatever
    // the flag. The flag lifts the lower limit, so -1 is refused without it and gives an
    // "emergency" line with it. NaN is not refused; it counts as too narrow. Width 0 without the
    // flag returns null and sets no result.
    const Case cases[] = {
        {0, false, "null", "null"},
        {0, true, "[object TextLine]", "emergency"},
        {-1, false, kRefusedLine, "null"},
        {-1, true, "[object TextLine]", "emergency"},
        {1000001, false, kRefusedLine, "null"},
        {1000001, true, kRefusedLine, "null"},
        {1, false, "null", "insufficientWidth"},
        {1000000, false, "[object TextLine]", "success"},
        {std::nan(""), false, "null", "insufficientWidth"},
        {-1e12, true, "[object TextLine]", "emergency"},
    };
    for (const Case& c : cases) {
        // A fresh block for each case, so a creation result of "null" means that this very call
        // set none, and no result can be left over from the case before.
        const Atom block = latinBlock();
        EXPECT_EQ(outcomeOf([&] {
                      return call(block, "createTextLine",
                                  {razuvez::nullObjectAtom, num(c.width), num(0), razuvez::booleanAtom(c.fitSomething)});
                  }),
                  c.answer)
            << c.width << " " << c.fitSomething;
        EXPECT_EQ(result(block), c.creationResult) << c.width << " " << c.fitSomething;
    }

    // After the last line the block is complete.
    const Atom block = latinBlock(u"short");
    const Atom only = line(block, razuvez::nullObjectAtom, 500);
    // Width 0 leaves the block as it was.
    EXPECT_EQ(text(line(block, razuvez::nullObjectAtom, 0)), "null");
    // Still the result of the call that made the line: width 0 returned null without touching the
    // creation result or the list. The next call passes the line as previous, finds no text after
    // it, and so reports "complete".
    EXPECT_EQ(result(block), "success");
    EXPECT_EQ(get(block, "firstLine"), only);
    EXPECT_EQ(text(line(block, only, 500)), "null");
    EXPECT_EQ(result(block), "complete");

    // A previous line must be VALID, of this block, and not the line made again.
    const Atom other = latinBlock(u"other");
    const Atom foreign = line(other, razuvez::nullObjectAtom, 500);
    set(only, "validity", str("invalid"));
    // The two refusals have different grounds: the foreign line is valid but belongs to another
    // block, while the other belongs to this block but has just been marked invalid.
    for (Atom previous : {foreign, only}) {
        EXPECT_EQ(outcomeOf([&] { return call(block, "createTextLine", {previous, num(100)}); }), kRefusedLine);
    }
    // A null previous line starts from the beginning of the content and yields a valid line, so
    // the refusal that follows comes from passing one line as both arguments and not from a stale
    // one.
    const Atom again = line(block, razuvez::nullObjectAtom, 500);
    EXPECT_EQ(outcomeOf([&] { return call(block, "recreateTextLine", {again, again, num(100)}); }), kRefusedLine);
    EXPECT_EQ(outcomeOf([&] { return call(block, "recreateTextLine", {razuvez::nullObjectAtom}); }), kRefusedLine);
}

TEST_F(TextBlockLinesApiTest, ContentErrorsAreReportedAndTheResultIsNull)
{
    struct Case {
        const char16_t* text;
        bool withFormat;
        const char* reported;
    };
    const Case cases[] = {
        {u"no format", false, "Error #2175: One or more elements of the content of the TextBlock has a null ElementFormat."},
        {u"lone \xD800 surrogate", true, "Error #2192: An unpaired Unicode surrogate was encountered in the input."},
    };
    for (const Case& c : cases) {
        console.clear();
        const Atom block = blockOf(element(c.text, c.withFormat ? format() : razuvez::nullObjectAtom));
        // Content errors go to the console and are not thrown, and line() would fail the test if
        // one were. The call is made once here and again below, so the null result is checked on a
        // repeated attempt as well.
        line(block, razuvez::nullObjectAtom, 500);
        // A success earlier must not read as this call's.
        EXPECT_EQ(text(line(block, razuvez::nullObjectAtom, 500)), "null") << c.reported;
        EXPECT_EQ(result(block), "null") << c.reported;
        EXPECT_NE(console.find(c.reported), std::string::npos) << console;
    }

    // After a success, a line the engine cannot show: the movie holds the
    // lines' display character as one of another kind.
    console.clear();
    const Atom block = latinBlock();
    const Atom first = line(block, razuvez::nullObjectAtom, 200);
    ASSERT_EQ(result(block), "success");
    SCharacter* record = movie->findCharacter(SCharacter::kScriptTextLineId);
    ASSERT_NE(record, nullptr);
    // The kind is altered for one call and put back before the expectations, so the rest of the
    // test and the teardown see the record as it was. The first line's "success" shows that the
    // failed call replaces an earlier result with null.
    record->kind = SCharacter::kShape;
    const Atom second = line(block, first, 200);
    record->kind = SCharacter::kTextObject;
    EXPECT_EQ(text(second), "null");
    EXPECT_EQ(result(block), "null");
    EXPECT_NE(console.find("Error #2161: An internal error occured while laying out the text."), std::string::npos)
        << console;
}

TEST_F(TextBlockLinesApiTest, LinesMadeAgainKeepTheListCoveringTheContent)
{
    const Atom block = latinBlock();
    const std::vector<Atom> lines = fill(block, 200);
    ASSERT_GE(lines.size(), 3u);
    // Read before any line is made again, because the old second line is later shortened and would
    // then report a smaller length.
    const int32_t secondLength = int32_t(number(get(lines[1], "rawTextLength")));
    const std::string fromThird = describe(lines[2]);

    // The same width: the new line ends where the third begins.
    const Atom same = line(block, lines[0], 200);
    // The replaced line turns invalid and drops out of the chain, which now runs from the first
    // line to the new one to the old third. The third keeps its description, validity included, as
    // the new line ends exactly where the third begins.
    EXPECT_EQ(text(get(lines[1], "validity")), "invalid");
    EXPECT_EQ(get(same, "nextLine"), lines[2]);
    EXPECT_EQ(get(lines[0], "nextLine"), same);
    EXPECT_EQ(describe(lines[2]), fromThird);

    // A smaller width: the old second stays after the new line, shortened.
    const Atom narrower = line(block, lines[0], 120);
    const int32_t newLength = int32_t(number(get(narrower, "rawTextLength")));
    ASSERT_LT(newLength, secondLength);
    EXPECT_EQ(get(narrower, "nextLine"), same);
    // The leftover line keeps the units the new one did not take. If the second line had 30 units
    // and the narrower one takes 18, the leftover reports 12, and the lengths along the list still
    // add up to the 85 units of the text.
    EXPECT_EQ(text(get(same, "rawTextLength")), std::to_string(secondLength - newLength));
    double covered = 0;
    for (Atom at = get(block, "firstLine"); razuvez::isObjectAtom(at); at = get(at, "nextLine"))
        covered += number(get(at, "rawTextLength"));
    EXPECT_EQ(covered, double(std::u16string(kLatin).size()));
    EXPECT_EQ(text(get(same, "validity")), "invalid");
    // The shortened line is known to be wrong and is invalid. The line after it still begins where
    // it did, so it is merely in doubt.
    EXPECT_EQ(text(get(lines[2], "validity")), "possiblyInvalid");

    // Made again from its own line, the second is released first: the third is INVALID.
    const Atom block2 = latinBlock();
    const std::vector<Atom> again = fill(block2, 200);
    // recreateTextLine reuses the object it is given, so the result is the same atom as the old
    // second line and not a new line in its place.
    const Atom remade = recreate(block2, again[1], again[0], 200);
    EXPECT_EQ(remade, again[1]) << console;
    EXPECT_EQ(text(get(again[2], "validity")), "invalid");
    EXPECT_EQ(text(get(remade, "userData")), "null");

    // Width 0 empties the line.
    EXPECT_EQ(text(recreate(block2, again[0], razuvez::nullObjectAtom, 0)), "null");
    EXPECT_EQ(describe(again[0]), "0+0 invalid");
    EXPECT_EQ(result(block2), "insufficientWidth");
}

TEST_F(TextBlockLinesApiTest, ReleasedLinesLeaveTheListAndLaterLinesTurnInvalid)
{
    const Atom block = latinBlock();
    const std::vector<Atom> lines = fill(block, 120);
    // Five lines are needed so that, once the first three are released, the fourth is the new head
    // and the last is a different line that can be checked separately.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(outcomeOf([&] { return call(block, "releaseLines", {razuvez::nullObjectAtom, lines[0]}); }),
              "TypeError: Error #2007: Parameter firstLine must be non-null.");
    EXPECT_EQ(outcomeOf([&] { return call(block, "releaseLines", {lines[0], razuvez::nullObjectAtom}); }),
              "TypeError: Error #2007: Parameter lastLine must be non-null.");
    const Atom foreign = line(latinBlock(u"other"), razuvez::nullObjectAtom, 500);
    EXPECT_EQ(outcomeOf([&] { return call(block, "releaseLines", {foreign, lines[0]}); }), kRefusedLine);

    const std::string fourth = text(get(lines[3], "textBlockBeginIndex"));
    // The two ends are given in reverse order, third line first. The call still releases the whole
    // span, as the loop below confirms for the lines at indexes 0, 1 and 2.
    EXPECT_EQ(outcomeOf([&] { return call(block, "releaseLines", {lines[2], lines[0]}); }), "undefined");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text(get(lines[i], "textBlock")), "null") << i;
        EXPECT_EQ(text(get(lines[i], "validity")), "invalid") << i;
    }
    // The fourth line becomes the head and loses its previous line. The lines that remain turn
    // invalid although their text hasn't changed, so the head is also the first invalid line.
    EXPECT_EQ(get(block, "firstLine"), lines[3]);
    EXPECT_EQ(text(get(lines[3], "previousLine")), "null");
    EXPECT_EQ(text(get(lines.back(), "validity")), "invalid");
    EXPECT_EQ(get(block, "firstInvalidLine"), lines[3]);
}

TEST_F(TextBlockLinesApiTest, SettersAndFormatChangesMakeLinesStale)
{
    struct Case {
        const char* property;
        Atom value;
        const char* validities;
    };
    // The two baseline properties leave existing lines valid; the other three make them stale.
    // Setting the tab stops to null counts as a change too.
    const Case cases[] = {
        {"bidiLevel", num(1), "invalid invalid invalid invalid"},
        {"baselineZero", str("ascent"), "valid valid valid valid"},
        {"baselineFontSize", num(30), "valid valid valid valid"},
        {"lineRotation", str("rotate90"), "invalid invalid invalid invalid"},
        {"tabStops", razuvez::nullObjectAtom, "invalid invalid invalid invalid"},
    };
    for (const Case& c : cases) {
        const Atom block = latinBlock();
        const std::vector<Atom> lines = fill(block, 150);
        ASSERT_GE(lines.size(), 4u);
        set(block, c.property, c.value);
        std::string validities;
        for (size_t i = 0; i < 4; ++i)
            validities += (i ? " " : "") + text(get(lines[i], "validity"));
        EXPECT_EQ(validities, c.validities) << c.property;
        // The search has to be for "invalid", since "valid" is also a part of that word and would
        // match in both cases.
        const bool anyInvalid = validities.find("invalid") != std::string::npos;
        EXPECT_EQ(get(block, "firstInvalidLine"), anyInvalid ? lines[0] : razuvez::nullObjectAtom) << c.property;
    }

    // A format change inside the third line: the second and every later line.
    const Atom first = element(u"Alpha beta gamma delta epsilon zeta eta theta ", format());
    const Atom second = element(u"iota kappa lambda mu nu xi omicron pi rho sigma", format());
    auto* vectorClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_engine_ContentElement));
    // A vector typed to ContentElement, created with length 0. Each write goes to the index equal
    // to the current length and so appends, which means the order of the two writes sets the order
    // of the text.
    razuvez::VectorBaseObject* elements = razuvez::VectorClass::of(toplevel)->newVector(vectorClass, 0);
    elements->setByIndex(0, first);
    elements->setByIndex(1, second);
    const Atom block = blockOf(make(classes::zephyl_text_engine_GroupElement, {hold(elements)->toAtom()}));
    const std::vector<Atom> lines = fill(block, 120);
    ASSERT_GE(lines.size(), 5u);
    // The second element begins inside the third line.
    const double secondBegin = number(get(second, "textBlockBeginIndex"));
    // These two checks pin the start of the second element to the third line: not before that line
    // begins, and before the fourth does. If font metrics moved the breaks, the test would stop
    // here and not compare the wrong lines.
    ASSERT_LE(number(get(lines[2], "textBlockBeginIndex")), secondBegin);
    ASSERT_GT(number(get(lines[3], "textBlockBeginIndex")), secondBegin);
    set(second, "elementFormat", format("Free Sans", "embeddedCFF", 14));
    std::string validities;
    // The first line alone stays valid. With five lines the expected text is "valid invalid
    // invalid invalid invalid": staleness reaches one line back from the third, where the change
    // begins, and on to the end.
    std::string expected = "valid";
    for (size_t i = 0; i < lines.size(); ++i) {
        validities += (i ? " " : "") + text(get(lines[i], "validity"));
        expected += i ? " invalid" : "";
    }
    EXPECT_EQ(validities, expected);
}

// An inline graphic's "added" listener runs after the text-engine lock is
// released: here it readies another block's paragraph, which takes the lock.
TEST_F(TextBlockLinesApiTest, ListenersOfALinesGraphicsMayUseTheTextEngine)
{
    const Atom graphic = make(classes::zephyl_text_engine_GraphicElement,
                              {make(classes::zephyl_display_Sprite), num(20), num(20), format()});
    const Atom block = blockOf(graphic);
    const Atom other = latinBlock();
    const Atom holder = static_cast<GraphicElementObject*>(razuvez::atomObject(graphic))->holder()->toAtom();
    // Reading the method from the other block gives a function bound to that block, so it can
    // serve as a listener directly. The event object then arrives as its character index argument.
    call(holder, "addEventListener", {str("added"), get(other, "findNextWordBoundary")});
    const Atom made = line(block, razuvez::nullObjectAtom, 100);
    EXPECT_EQ(text(made), "[object TextLine]");
    EXPECT_EQ(text(get(made, "numChildren")), "1");
    // The other block had no lines made, so a paragraph here is the sign that the listener ran and
    // got through the engine. Without this check, a listener that was never called would pass
    // unnoticed.
    EXPECT_NE(static_cast<TextBlockObject*>(razuvez::atomObject(other))->paragraph(), nullptr);
    EXPECT_EQ(console, "");
}

// A listener that hears a line's graphic holder added, or removed when the
// line is made again, makes a line of its own: the line's children change
// after the text-engine lock is released. The movie has a sandbox, so that
// its code may take away the children it placed.
TEST_F(TextBlockLinesApiTest, ListenersOfALinesGraphicsMayMakeLines)
{
    movie->setSecurityContext(hold(player->securityContexts().createContext(
        UrlResolution::fromString("http://127.0.0.1/lines.swf", nullptr), kSandboxRemote, 10, true, false)));
    g_listenedBlock = latinBlock();
    const Atom maker = hold(razuvez::atomObject(constructAtom(g_lineMakerClass, {})))->toAtom();
    // This local hides the fixture's own make(), which is why the calls below name
    // TextEngineFixture::make in full. Its value is the bound script method whose body is
    // makeLineOnEvent.
    const Atom make = get(maker, "make");
    const Atom graphic = TextEngineFixture::make(classes::zephyl_text_engine_GraphicElement,
                                                 {TextEngineFixture::make(classes::zephyl_display_Sprite), num(20),
                                                  num(20), format()});
    const Atom holder = static_cast<GraphicElementObject*>(razuvez::atomObject(graphic))->holder()->toAtom();
    for (const char* type : {"added", "removed"})
        call(holder, "addEventListener", {str(type), make});
    const Atom block = blockOf(graphic);
    const Atom made = line(block, razuvez::nullObjectAtom, 100);
    EXPECT_EQ(text(made), "[object TextLine]");
    EXPECT_EQ(text(get(made, "numChildren")), "1");
    // Exactly one entry: placing the holder in the line sends "added" once, and the listener's own
    // line belongs to the separate listened block, which has no graphic and so sets off no further
    // events.
    EXPECT_EQ(g_madeByListener, (std::vector<std::string>{"added:[object TextLine]"}));
    set(block, "content", element(u"words", format()));
    // With the content replaced by plain text, remaking the same line object takes the old holder
    // off it. That sends "removed", leaves the line without children and adds the second entry to
    // the list.
    EXPECT_EQ(recreate(block, made, razuvez::nullObjectAtom, 100), made);
    EXPECT_EQ(text(get(made, "numChildren")), "0");
    EXPECT_EQ(g_madeByListener, (std::vector<std::string>{"added:[object TextLine]", "removed:[object TextLine]"}));
    EXPECT_EQ(text(get(g_listenedBlock, "textLineCreationResult")), "success");
    EXPECT_EQ(console, "");
}

// Soft hyphens make the breaker keep hyphenated forms, state that the line
// after a hyphenated one starts from.
TEST_F(TextBlockLinesApiTest, LinesMadeOutOfOrderBreakAsAFreshPassDoes)
{
    struct Case {
        const char* name;
        const char* fontName;
        const char16_t* text;
        double width;
    };
    // The texts are full of soft hyphens and the widths are narrow, so that some breaks fall on a
    // hyphen. The checks after the first pass require at least five lines and at least one that
    // carries state, or the case would prove nothing about the replay.
    const Case cases[] = {
        {"Latin", "DejaVu Sans",
         u"Extra\u00ADordinarily long hyphen\u00ADation ex\u00ADamples keep break\u00ADing in\u00ADcompre\u00ADhensibly "
         "narrow col\u00ADumns of news\u00ADpaper\u00ADlike text",
         70},
        {"Arabic", "Noto Naskh Arabic",
         u"\u0627\u0644\u0627\u0633\u062A\u00AD\u0642\u0644\u0627\u0644\u064A\u0629 \u0648\u0627\u0644\u0645\u0633\u00AD"
         "\u062A\u0642\u0628\u0644\u064A\u0627\u062A \u0627\u0644\u0645\u062A\u00AD\u062D\u0627\u0628\u0629 "
         "\u0627\u0644\u062C\u0645\u064A\u00AD\u0644\u0629 \u0627\u0644\u0645\u0643\u0627\u00AD\u062A\u0628 "
         "\u0627\u0644\u0643\u0628\u064A\u00AD\u0631\u0629",
         45},
        {"Japanese", "Noto Sans CJK JP",
         u"\u65E5\u672C\u8A9E\u306E Inter\u00ADnational\u00ADization \u3068 Locali\u00ADzation \u306E\u6587\u7AE0\u3067\u3059",
         60},
    };
    for (const Case& c : cases) {
        const auto blockForCase = [&] { return blockOf(element(c.text, format(c.fontName, "device"))); };
        const Atom fresh = blockForCase();
        const std::vector<Atom> expected = fill(fresh, c.width);
        ASSERT_GE(expected.size(), 5u) << c.name;
        bool carries = false;
        for (Atom made : expected)
            carries = carries || static_cast<TextLineObject*>(razuvez::atomObject(made))->carryFlag();
        EXPECT_TRUE(carries) << c.name;
        // The text width is added to range and validity, because a line could cover the right
        // characters and still be set with the wrong hyphenated form.
        std::vector<std::string> expectedLines;
        for (Atom made : expected)
            expectedLines.push_back(describe(made) + " " + text(get(made, "textWidth")));

        const Atom block = blockForCase();
        const std::vector<Atom> lines = fill(block, c.width);
        // The first line made again, then lines after the third and fourth.
        line(block, razuvez::nullObjectAtom, c.width);
        // The third line can still serve as previous: remaking the first at the same width ends it
        // at the same place, so later lines stay valid. The breaker last worked at the first line,
        // so the state after the third has to be brought back before the fourth can match the
        // fresh pass.
        const Atom fourth = line(block, lines[2], c.width);
        EXPECT_EQ(describe(fourth) + " " + text(get(fourth, "textWidth")), expectedLines[3]) << c.name;
        const Atom fifth = recreate(block, lines[4], fourth, c.width);
        EXPECT_EQ(describe(fifth) + " " + text(get(fifth, "textWidth")), expectedLines[4]) << c.name;

        // The line made last, made again, released and collected: a line
        // made after an earlier one breaks as the fresh pass did.
        const Atom other = blockForCase();
        const std::vector<Atom> kept = fill(other, c.width);
        TVgc::GCWeakRef* last = nullptr;
        // The line is made through call() and not line(), which would hold it for the whole test.
        // Its atom stays local to the lambda, and releasing it takes it off the block's list. Only
        // the weak reference is held, so the collector is free to take the line.
        outcomeOf([&] {
            const Atom remade = call(other, "createTextLine", {kept[kept.size() - 2], num(c.width)});
            last = hold(gc->weakRefFor(razuvez::atomObject(remade)));
            return call(other, "releaseLines", {remade, remade});
        });
        ASSERT_NE(last, nullptr) << c.name;
        gc->collect(false, true);
        gc->finishLazySweep();
        // Confirms the line is really gone. If it had survived, the steps below would pass without
        // showing that the block copes with the loss of the line it made last.
        EXPECT_EQ(last->get(), nullptr) << c.name;
        // The calls jump about on purpose: after the third line, back to the first, then on from
        // the new fourth. Lines made after indexes 2, 0 and 3 must match the fresh pass at indexes
        // 3, 1 and 4.
        const Atom afterThird = line(other, kept[2], c.width);
        EXPECT_EQ(describe(afterThird) + " " + text(get(afterThird, "textWidth")), expectedLines[3]) << c.name;
        const Atom afterFirst = line(other, kept[0], c.width);
        EXPECT_EQ(describe(afterFirst) + " " + text(get(afterFirst, "textWidth")), expectedLines[1]) << c.name;
        const Atom fifthAgain = line(other, afterThird, c.width);
        EXPECT_EQ(describe(fifthAgain) + " " + text(get(fifthAgain, "textWidth")), expectedLines[4]) << c.name;
    }
}

TEST_F(TextBlockLinesApiTest, MirroredElementsGiveTheirLinesRegions)
{
    const Atom mirror = make(classes::zephyl_events_EventDispatcher);
    // The same text with and without an event mirror: without one the line's region list is null,
    // not an empty vector, and with one it has a single region.
    const std::pair<Atom, const char*> cases[] = {{razuvez::nullObjectAtom, "null"}, {mirror, "1"}};
    for (const auto& [eventMirror, regions] : cases) {
        const Atom content = make(classes::zephyl_text_engine_TextElement, {str("mirrored"), format(), eventMirror});
        const Atom made = line(blockOf(content), razuvez::nullObjectAtom, 300);
        const Atom list = get(made, "mirrorRegions");
        EXPECT_EQ(razuvez::isObjectAtom(list) ? text(get(list, "length")) : text(list), regions);
    }
}

TEST_F(TextBlockLinesApiTest, DumpHoldsTheValidLinesUpToTheFirstThatIsNot)
{
    const Atom block = latinBlock();
    EXPECT_EQ(text(call(block, "dump", {})), "<?xml version='1.0' encoding='UTF-8'?>\n<block>\n</block>\n");
    const std::vector<Atom> lines = fill(block, 150);
    ASSERT_GE(lines.size(), 3u);
    const auto countOf = [&](const std::string& part) {
        const std::string all = text(call(block, "dump", {}));
        // Counting moves one character past each match. Closing tags are not counted, because
        // "</line>" does not contain "<line".
        size_t count = 0;
        for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(countOf("<line"), lines.size());
    // rfind with position 0 can match only at the start, so this tests that the line's own dump
    // begins with the XML header followed directly by the line element.
    EXPECT_EQ(text(call(lines[1], "dump", {})).rfind("<?xml version='1.0' encoding='UTF-8'?>\n<line ", 0), 0u);
    EXPECT_EQ(get(block, "firstInvalidLine"), razuvez::nullObjectAtom);
    set(lines[1], "validity", str("invalid"));
    // The dump stops at the second line, which is now invalid, and leaves out the lines after it
    // even though the script did not change them. The invalid line's own dump is null.
    EXPECT_EQ(countOf("<line"), 1u);
    EXPECT_EQ(text(call(lines[1], "dump", {})), "null");
    // The script's own change moves the block's first invalid line.
    EXPECT_EQ(get(block, "firstInvalidLine"), lines[1]);
}

// A block's line as its dump shows it: glyphs of the built-in fallback font
// named as that font, and a turned block's line and glyphs turned with it.
TEST_F(TextBlockLinesApiTest, ALinesDumpNamesTheFallbackFontAndTurnsWithTheBlock)
{
    // No font has this name, so the two letters are drawn with the built-in fallback. The rotation
    // is set before the line is made, as changing it later would make the line invalid.
    const Atom block = blockOf(element(u"ab", format("Nothing Such", "device")));
    set(block, "lineRotation", str("rotate90"));
    const std::string dump = text(call(line(block, razuvez::nullObjectAtom, 300), "dump", {}));
    EXPECT_NE(dump.find("<line ascent='"), std::string::npos) << dump;
    EXPECT_NE(dump.find("' rotation='90'>"), std::string::npos) << dump;
    size_t glyphs = 0;
    for (size_t at = dump.find("<glyph "); at != std::string::npos; at = dump.find("<glyph ", at + 1), ++glyphs) {
        // Cuts out one glyph tag, up to its closing mark, so the font name and rotation must both
        // appear on that glyph and can't be satisfied by the line's own rotation attribute or a
        // neighbouring glyph. Two letters give two glyphs.
        const std::string glyph = dump.substr(at, dump.find("/>", at) - at);
        EXPECT_NE(glyph.find("isEmbedded='y' fontName='Builtin-Notdef'"), std::string::npos) << glyph;
        EXPECT_NE(glyph.find(" rotation='90'"), std::string::npos) << glyph;
    }
    EXPECT_EQ(glyphs, 2u) << dump;
}

TEST_F(TextBlockLinesApiTest, QueriesOnCharacterIndexes)
{
    const Atom empty = make(classes::zephyl_text_engine_TextBlock);
    // With no content, any index gives null and not a range error. In a filled block the index
    // equal to the text length, here 85, is already out of bounds.
    EXPECT_EQ(outcomeOf([&] { return call(empty, "getTextLineAtCharIndex", {num(3)}); }), "null");

    const Atom block = latinBlock();
    const std::vector<Atom> lines = fill(block, 150);
    const double length = double(std::u16string(kLatin).size());
    EXPECT_EQ(outcomeOf([&] { return call(block, "getTextLineAtCharIndex", {num(length)}); }),
              "RangeError: Error #2006: The supplied index is out of bounds.");
    // The index at which a line begins belongs to that line and not to the one before it.
    EXPECT_EQ(call(block, "getTextLineAtCharIndex", {num(number(get(lines[1], "textBlockBeginIndex")))}), lines[1]);

    struct Case {
        const char* query;
        double index;
        const char* answer;
    };
    // In "The quick", index 3 is the space and 4 is the "q", so the next word boundary goes from 0
    // to 3 and from 3 to 4, and the previous one goes from 6 back to 4. Looking back from index 0
    // raises an ArgumentError, while the other bad indexes raise a RangeError with the same number
    // and text.
    const Case cases[] = {
        // Word starts as ICU's word breaks put them: "The", " ", "quick".
        {"findNextWordBoundary", 0, "3"},
        {"findNextWordBoundary", 3, "4"},
        {"findPreviousWordBoundary", 6, "4"},
        {"findNextAtomBoundary", 0, "1"},
        {"findPreviousAtomBoundary", 5, "4"},
        {"findNextWordBoundary", -1, "RangeError: Error #2006: The supplied index is out of bounds."},
        {"findNextAtomBoundary", length, "RangeError: Error #2006: The supplied index is out of bounds."},
        {"findPreviousAtomBoundary", 0, "ArgumentError: Error #2006: The supplied index is out of bounds."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeOf([&] { return call(block, c.query, {num(c.index)}); }), c.answer) << c.query << c.index;

    set(lines[0], "validity", str("invalid"));
    EXPECT_EQ(outcomeOf([&] { return call(block, "findNextWordBoundary", {num(1)}); }),
              "IllegalOperationError: Error #2160: The TextLine is INVALID and cannot be used to access the current "
              "state of the TextBlock.");
}

} // namespace
} // namespace coreplayer::api

// Text blocks: what a new block holds, the setters and their errors, the
// content it adopts, and the copies of its justifier and tab stops.

#include <string>
#include <vector>

#include "api/text/engine/ContentElementObject.h"
#include "tests/api/text/engine/TextEngineFixture.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Tests how a TextBlock takes in and hands out the objects it is given. Content is held by
// reference and linked back to the block, so replacing it must also release the former element.
// The justifier and tab stops are copied on the way in or out, so later changes to the caller's
// objects or to those read back don't reach the block. The helpers build elements, stops and typed
// vectors, and expected errors are compared as text.
class TextBlockApiTest : public TextEngineFixture {
protected:
    static constexpr const char* kRefused = "ArgumentError: Error #2004: One of the parameters is invalid.";

    Atom block(std::initializer_list<Atom> arguments = {})
    {
        return make(classes::zephyl_text_engine_TextBlock, arguments);
    }
    Atom textElement(const char* value)
    {
        return make(classes::zephyl_text_engine_TextElement, {str(value)});
    }
    Atom tabStop(double position)
    {
        return make(classes::zephyl_text_engine_TabStop, {str("start"), num(position)});
    }
    // Starts with an empty vector and writes at the index equal to its length, which extends it by
    // one. Entries may be null, as the tab stop case with error 1009 needs.
    Atom vectorOf(uint32_t classId, std::initializer_list<Atom> entries)
    {
        auto* entryClass = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classId));
        razuvez::VectorBaseObject* made = razuvez::VectorClass::of(toplevel)->newVector(entryClass, 0);
        uint32_t index = 0;
        for (Atom entry : entries)
            made->setByIndex(index++, entry);
        return hold(made)->toAtom();
    }
    Atom stops(std::initializer_list<double> positions)
    {
        const Atom made = vectorOf(classes::zephyl_text_engine_TabStop, {});
        auto* vector = static_cast<razuvez::VectorBaseObject*>(razuvez::atomObject(made));
        uint32_t index = 0;
        for (double position : positions)
            vector->setByIndex(index++, tabStop(position));
        return made;
    }
    // Gives the positions joined by blanks, such as "10 20", so that a whole vector can be
    // compared at once; a value that isn't an object comes back as its own text.
    std::string positionsOf(Atom vector)
    {
        if (!razuvez::isObjectAtom(vector))
            return text(vector);
        auto* stopsVector = static_cast<razuvez::VectorBaseObject*>(razuvez::atomObject(vector));
        std::string out;
        for (uint32_t i = 0; i < stopsVector->getLength(); ++i)
            out += (i ? " " : "") + text(get(stopsVector->getByIndex(i), "position"));
        return out;
    }
};

TEST_F(TextBlockApiTest, NewBlockHoldsTheDefaultsAndAnEnglishJustifier)
{
    const Atom fresh = block();
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"content", "null"},
        {"tabStops", "null"},
        {"textJustifier", "[object SpaceJustifier]"},
        {"lineRotation", "rotate0"},
        {"baselineZero", "roman"},
        {"bidiLevel", "0"},
        {"applyNonLinearFontScaling", "true"},
        {"baselineFontDescription", "null"},
        {"baselineFontSize", "12"},
        {"userData", "undefined"},
        {"textLineCreationResult", "null"},
    };
    for (const auto& [property, value] : expected)
        EXPECT_EQ(text(get(fresh, property)), value) << property;
    EXPECT_EQ(text(get(get(fresh, "textJustifier"), "locale")), "en");

    // A baseline font size counts only with a baseline font description.
    const Atom description = make(classes::zephyl_text_engine_FontDescription);
    const Atom common = razuvez::nullObjectAtom;
    // Arguments are positional: content, tab stops, justifier, rotation, baseline zero, bidi
    // level, font scaling, description, size. With a null description the 30 is dropped and the
    // default 12 stays.
    const Atom sizeAlone = block({common, common, common, str("rotate0"), str("roman"), num(0), razuvez::trueAtom,
                                  common, num(30)});
    EXPECT_EQ(text(get(sizeAlone, "baselineFontSize")), "12");
    const Atom sizeWithFont = block({common, common, common, str("rotate90"), str(""), num(2),
                                     razuvez::falseAtom, description, num(30)});
    EXPECT_EQ(text(get(sizeWithFont, "baselineFontSize")), "30");
    EXPECT_EQ(text(get(sizeWithFont, "lineRotation")), "rotate90");
    EXPECT_EQ(text(get(sizeWithFont, "baselineZero")), "roman");
    EXPECT_EQ(text(get(sizeWithFont, "bidiLevel")), "2");
    EXPECT_EQ(text(get(sizeWithFont, "applyNonLinearFontScaling")), "false");
}

TEST_F(TextBlockApiTest, SettersRefuseValuesOutsideTheirRange)
{
    struct Case {
        const char* property;
        Atom value;
        const char* answer;
    };
    const Atom grouped = textElement("in a group");
    // The group itself isn't kept; what counts is that grouped now has a parent, which makes it
    // unfit as a block's content.
    make(classes::zephyl_text_engine_GroupElement, {vectorOf(classes::zephyl_text_engine_ContentElement, {grouped})});
    const Atom custom = hold(razuvez::atomObject(constructAtom(g_customElementClass, {})))->toAtom();
    // Zero is the lowest font size allowed. Tab stops may repeat a position but not go back, so 0,
    // 50, 50 passes and 100, 50 doesn't, while a null entry raises 1009 instead of 2004. Some
    // tokens valid for an ElementFormat are refused here: "auto" as a rotation and
    // "useDominantBaseline" as a baseline.
    const Case cases[] = {
        {"baselineFontSize", num(-0.5), kRefused},
        {"baselineFontSize", num(0), "0"},
        {"bidiLevel", num(-1), kRefused},
        {"bidiLevel", num(3), "3"},
        {"baselineZero", razuvez::nullStringAtom, "TypeError: Error #2007: Parameter baselineZero must be non-null."},
        {"baselineZero", str("useDominantBaseline"),
         "ArgumentError: Error #2008: Parameter baselineZero must be one of the accepted values."},
        {"baselineZero", str("Ascent"),
         "ArgumentError: Error #2008: Parameter baselineZero must be one of the accepted values."},
        {"baselineZero", str("ideographicBottom"), "ideographicBottom"},
        {"lineRotation", razuvez::nullStringAtom, "TypeError: Error #2007: Parameter lineRotation must be non-null."},
        {"lineRotation", str("auto"),
         "ArgumentError: Error #2008: Parameter lineRotation must be one of the accepted values."},
        {"lineRotation", str("rotate270"), "rotate270"},
        {"textJustifier", razuvez::nullObjectAtom, "TypeError: Error #2007: Parameter textJustifier must be non-null."},
        {"textJustifier", make(classes::zephyl_text_engine_EastAsianJustifier), "[object EastAsianJustifier]"},
        {"content", custom, kRefused},
        {"content", grouped, kRefused},
        {"content", textElement("alone"), "[object TextElement]"},
        {"content", razuvez::nullObjectAtom, "null"},
        {"tabStops", stops({100, 50}), kRefused},
        {"tabStops", stops({0, 50, 50}), "[object TabStop],[object TabStop],[object TabStop]"},
        {"tabStops", vectorOf(classes::zephyl_text_engine_TabStop, {razuvez::nullObjectAtom}),
         "TypeError: Error #1009: Cannot access a property or method of a null object reference."},
    };
    for (const Case& c : cases) {
        // A new block per case, so content adopted in one row can't affect the next.
        const Atom target = block();
        EXPECT_EQ(assigned(target, c.property, c.value), c.answer) << c.property << " " << text(c.value);
    }

    // A refused value changes nothing.
    const Atom target = block();
    set(target, "tabStops", stops({10, 20}));
    // The first stop is fine and only the second breaks the order, so the vector has to be checked
    // in full before the old stops are replaced.
    EXPECT_EQ(assigned(target, "tabStops", stops({30, 5})), kRefused);
    EXPECT_EQ(positionsOf(get(target, "tabStops")), "10 20");
}

TEST_F(TextBlockApiTest, ContentMovesTheElementsIntoTheBlock)
{
    const Atom target = block();
    const Atom first = textElement("first");
    const Atom second = textElement("second");
    set(target, "content", first);
    // Atoms are compared directly, so this requires the very same block, not one that looks alike.
    EXPECT_EQ(get(first, "textBlock"), target);
    set(target, "content", second);
    // Replacing the content must clear the old element's link; otherwise two elements would claim
    // the same block.
    EXPECT_EQ(text(get(first, "textBlock")), "null");
    EXPECT_EQ(get(second, "textBlock"), target);
    set(target, "content", razuvez::nullObjectAtom);
    EXPECT_EQ(text(get(second, "textBlock")), "null");
}

TEST_F(TextBlockApiTest, JustifierAndTabStopsReadBackAsCopies)
{
    const Atom justifier = make(classes::zephyl_text_engine_SpaceJustifier, {str("fr"), str("allButLast")});
    // The justifier is changed after the block is built, and the block must still report
    // "allButLast", so the constructor has to take a copy.
    const Atom target = block({razuvez::nullObjectAtom, stops({24, 48}), justifier});
    set(justifier, "lineJustification", str("unjustified"));
    const Atom readJustifier = get(target, "textJustifier");
    EXPECT_NE(readJustifier, justifier);
    // Two reads give two objects, so the getter copies as well.
    EXPECT_NE(get(target, "textJustifier"), readJustifier);
    EXPECT_EQ(text(get(readJustifier, "locale")), "fr");
    EXPECT_EQ(text(get(readJustifier, "lineJustification")), "allButLast");

    // Copying the vector alone wouldn't be enough: the change below goes to a stop inside it. It
    // must show in this copy as "5 48" while the block still reads "24 48", so the stops are
    // copied too.
    const Atom readStops = get(target, "tabStops");
    set(static_cast<razuvez::VectorBaseObject*>(razuvez::atomObject(readStops))->getByIndex(0), "position", num(5));
    EXPECT_EQ(positionsOf(readStops), "5 48");
    EXPECT_EQ(positionsOf(get(target, "tabStops")), "24 48");
}

} // namespace
} // namespace coreplayer::api

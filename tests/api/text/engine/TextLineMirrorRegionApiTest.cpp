// Mirror regions of text lines: the rectangles a line keeps over mirrored
// elements, their chains across lines, and the mouse events a line copies
// to the mirrors under the pointer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/api/text/engine/TextLineFixture.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Builds text lines from content elements whose event mirrors are script-side dispatchers, then
// reads the regions and sends mouse events through the script interface. One helper makes the
// dispatchers with their recording listeners, and others gather elements into a group, call script
// methods and find a region by its mirror. Script calls come back as text, either the result or
// the error, so tests compare strings. What the listeners hear gathers in g_heard, which is shared
// and has to be cleared before each event whose effect is compared. Each test sets the block's
// mirrors flag before it makes a line.
class TextLineMirrorRegionApiTest : public TextLineFixture {
protected:
    // An event dispatcher whose listener, for each type, writes down what
    // it heard under the name.
    Atom mirror(const std::string& name, std::initializer_list<const char*> types)
    {
        const Atom dispatcher = make(classes::zephyl_events_EventDispatcher);
        Atom argv[1] = {g_listenerClass};
        razuvez::VmObject* listener = hold(razuvez::atomObject(razuvez::atomObject(g_listenerClass)->construct(0, argv)));
        // Dispatcher and listener share the name, so entries read like "first:mouseOver@line"
        // whichever of the two objects is looked up.
        g_names[razuvez::atomObject(dispatcher)] = name;
        g_names[listener] = name;
        const Atom on = hold(razuvez::atomObject(get(listener->toAtom(), "on")))->toAtom();
        for (const char* type : types)
            EXPECT_EQ(call(dispatcher, "addEventListener", {str(type), on}), "undefined");
        return dispatcher;
    }
    Atom group(std::initializer_list<Atom> elements)
    {
        auto* elementClass = static_cast<razuvez::ClassClosure*>(
            PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_engine_ContentElement));
        // The vector starts at length 0 and grows by one with each write, since the index written
        // equals the current length: 0, then 1, then 2.
        razuvez::VectorBaseObject* list = razuvez::VectorClass::of(toplevel)->newVector(elementClass, 0);
        uint32_t index = 0;
        for (Atom element : elements)
            list->setByIndex(index++, element);
        return make(classes::zephyl_text_engine_GroupElement, {hold(list)->toAtom()});
    }
    std::string call(Atom target, const char* method, std::initializer_list<Atom> arguments)
    {
        return outcomeOf([&] {
            // The lookup sits inside the lambda with the call, so an error from either one becomes
            // the returned text.
            const Atom function = get(target, method);
            // Slot 0 is the receiver and argc leaves it out, so four slots allow at most three
            // arguments.
            Atom argv[4] = {target};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            return razuvez::atomObject(function)->call(argc, argv);
        });
    }
    // A mouse event of the type at the line's local point, dispatched at the line.
    void mouseAt(TextLineObject* line, const char* type, double x, double y)
    {
        Atom event = razuvez::nullObjectAtom;
        outcomeOf([&] {
            return event = construct(classes::zephyl_events_MouseEvent,
                                     {str(type), razuvez::trueAtom, razuvez::falseAtom, num(x), num(y)});
        });
        // This ends only mouseAt, not the calling test; the null start value makes a failed
        // construction show up here instead of at the dispatch.
        ASSERT_TRUE(razuvez::isObjectAtom(event)) << type;
        hold(razuvez::atomObject(event));
        EXPECT_NE(call(line->toAtom(), "dispatchEvent", {event}).find("true"), std::string::npos) << type;
    }
    Atom regionOf(TextLineObject* line, Atom mirrorObject)
    {
        Atom region = razuvez::nullObjectAtom;
        outcomeOf([&] {
            // As in call, the receiver comes first and is not counted: two slots, argc 1.
            Atom argv[2] = {line->toAtom(), mirrorObject};
            return region = razuvez::atomObject(get(line->toAtom(), "getMirrorRegion"))->call(1, argv);
        });
        return region;
    }
    double field(Atom region, const char* name) { return number(get(get(region, "bounds"), name)); }
};

TEST_F(TextLineMirrorRegionApiTest, PointerMovesBetweenMirroredWords)
{
    const Atom first = mirror("first", {"mouseOver", "mouseOut", "click"});
    const Atom second = mirror("second", {"mouseOver", "mouseOut", "click"});
    ParagraphBlock* block = blockOver(group({textElement("one", first), textElement(" "), textElement("two", second)}));
    block->mirrors = true;
    TextLineObject* line = makeLine(block, 300);
    ASSERT_TRUE(line);
    g_names[line] = "line";
    // Three elements but two regions: the space between the words has no mirror and gets none.
    ASSERT_EQ(text(get(get(line->toAtom(), "mirrorRegions"), "length")), "2");
    const Atom one = regionOf(line, first);
    const Atom two = regionOf(line, second);
    EXPECT_EQ(get(one, "textLine"), line->toAtom());
    EXPECT_EQ(get(one, "mirror"), first);
    // Regions are chained by mirror, not by their place on the line, so the second word's region
    // is not the next one of the first.
    EXPECT_EQ(text(get(one, "nextRegion")), "null");
    EXPECT_LT(field(one, "x") + field(one, "width"), field(two, "x"));
    // One height serves every step, as both words stand on the same line; only x moves the pointer
    // between regions.
    const double y = field(one, "y") + field(one, "height") / 2;
    const auto middle = [&](Atom region) { return field(region, "x") + field(region, "width") / 2; };

    struct Step {
        const char* type;
        double x;
        std::vector<std::string> heard;
    };
    // The order matters, because each step starts from the hover state the last one left. Moving
    // by 0.5 inside the first word is silent, and crossing to the second gives the out before the
    // over. The click one unit left of the second word falls in the gap and reaches no mirror, yet
    // leaves the hover alone: the rollOut after it still yields the second word's mouseOut, though
    // its point lies inside that word.
    const Step steps[] = {
        {"mouseMove", middle(one), {"first:mouseOver@line"}},
        {"mouseMove", middle(one) + 0.5, {}},
        {"mouseMove", middle(two), {"first:mouseOut@line", "second:mouseOver@line"}},
        {"click", middle(two), {"second:click"}},
        {"click", field(two, "x") - 1, {}},
        {"rollOut", middle(two), {"second:mouseOut@line"}},
    };
    for (const Step& step : steps) {
        g_heard.clear();
        mouseAt(line, step.type, step.x, y);
        // Compares the order of the entries as well as their content, and a mismatch lets the
        // remaining steps run.
        EXPECT_EQ(g_heard, step.heard) << step.type << " at " << step.x;
    }
}

TEST_F(TextLineMirrorRegionApiTest, ElementContinuedOnTheNextLineChainsItsRegions)
{
    const Atom words = mirror("words", {});
    ParagraphBlock* block = blockOver(textElement("alpha beta gamma delta", words));
    block->mirrors = true;
    TextLineObject* first = makeLine(block, 80);
    // Passing the first line makes this one continue after it; at width 80 the single element does
    // not fit on one line, so both lines hold a part of it.
    TextLineObject* second = makeLine(block, 80, first);
    ASSERT_TRUE(first && second);
    const Atom upper = regionOf(first, words);
    const Atom lower = regionOf(second, words);
    EXPECT_EQ(get(lower, "previousRegion"), upper);
    EXPECT_EQ(get(upper, "nextRegion"), lower);
    // Touching atoms share one rectangle: the region spans the first line's text.
    EXPECT_EQ(text(get(get(first->toAtom(), "mirrorRegions"), "length")), "1");
    EXPECT_NEAR(field(upper, "x"), 0, 0.05);
    EXPECT_NEAR(field(upper, "width"), number(get(first->toAtom(), "textWidth")), 0.1);
    EXPECT_EQ(get(upper, "element"), get(lower, "element"));

    // Comes last because it changes what the region answers: the element read just above succeeded
    // while the line was still valid, and the same read now throws.
    EXPECT_EQ(assigned(first->toAtom(), "validity", str("invalid")), "invalid");
    EXPECT_EQ(outcomeOf([&] { return get(upper, "element"); }),
              "IllegalOperationError: Error #2160: The TextLine is INVALID and cannot be used to access the current "
              "state of the TextBlock.");
}

TEST_F(TextLineMirrorRegionApiTest, MirroredGroupGetsARegionForEachOfItsLeaves)
{
    const Atom outer = mirror("outer", {});
    const Atom inner = mirror("inner", {});
    const Atom content = group({textElement("ab"), textElement("cd", inner)});
    // The group helper takes no mirror, so the outer one is assigned afterwards, before the block
    // and its line are made.
    ASSERT_EQ(assigned(content, "eventMirror", outer), "[object EventDispatcher]");
    ParagraphBlock* block = blockOver(content);
    block->mirrors = true;
    TextLineObject* line = makeLine(block, 300);
    ASSERT_TRUE(line);
    // The group's region of each leaf, then the inner element's own, sharing
    // the bounds of its rectangle.
    const Atom regions = get(line->toAtom(), "mirrorRegions");
    // Index 0 is outer over "ab", 1 is outer over "cd" and 2 is inner over "cd", so a leaf with
    // its own mirror is covered twice.
    ASSERT_EQ(text(get(regions, "length")), "3");
    const auto at = [&](int32_t i) { return get(regions, std::to_string(i).c_str()); };
    EXPECT_EQ(get(at(0), "mirror"), outer);
    EXPECT_EQ(get(at(1), "mirror"), outer);
    EXPECT_EQ(get(at(2), "mirror"), inner);
    EXPECT_EQ(get(at(1), "bounds"), get(at(2), "bounds"));
    // Here the chain runs within one line, from the group's second leaf back to its first.
    EXPECT_EQ(get(at(1), "previousRegion"), at(0));
    EXPECT_EQ(regionOf(line, inner), at(2));
    // A dispatcher that mirrors nothing on the line has no region, and the lookup gives null.
    EXPECT_EQ(regionOf(line, mirror("none", {})), razuvez::nullObjectAtom);
}

} // namespace
} // namespace coreplayer::api

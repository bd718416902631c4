// Content elements and groups: texts and character positions of the tree,
// the rules an element meets to enter a group, every edit of a group with
// its errors, the lines each edit makes stale in the owning block, and a
// chain of groups far deeper than the machine stack would take.

#include <string>
#include <vector>

#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/ElementFormatObject.h"
#include "api/text/engine/GraphicElementObject.h"
#include "api/text/engine/GroupElementObject.h"
#include "tests/api/text/engine/TextEngineFixture.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A text block that writes down what its content makes stale.
class RecordingBlock final : public ContentOwner {
public:
    using ContentOwner::ContentOwner;

    ContentElementObject* content() const override { return root; }
    void invalidateCharRange(int32_t first, int32_t count) override
    {
        // Reports are appended in the order they arrive, so comparing the whole string checks
        // their number and order too.
        log += "chars " + std::to_string(first) + "+" + std::to_string(count) + ";";
    }
    void invalidateFrom(int32_t position) override { log += "from " + std::to_string(position) + ";"; }
    void invalidateAllLines() override { log += "all;"; }

    // Null until blockOver sets it.
    ContentElementObject* root = nullptr;
    std::string log;
};

// Builds trees of text, graphic and group elements from script and checks their answers, errors
// and shape. Most trees come from textElement and group, with vector supplying a group's entries;
// shape turns a tree into a string to compare, and blockOver puts a RecordingBlock above it.
class ContentElementApiTest : public TextEngineFixture {
protected:
    Atom textElement(const char* value)
    {
        // A null pointer makes an element whose text is null, which is a different case from empty
        // text.
        return make(classes::zephyl_text_engine_TextElement, {value ? str(value) : razuvez::nullStringAtom});
    }
    Atom vector(std::initializer_list<Atom> elements)
    {
        // The vector is typed by ContentElement, the base class of the entries, so texts, graphics
        // and groups can share it.
        auto* elementClass = static_cast<razuvez::ClassClosure*>(
            PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_engine_ContentElement));
        razuvez::VectorBaseObject* made = razuvez::VectorClass::of(toplevel)->newVector(elementClass, 0);
        uint32_t index = 0;
        // The vector starts with length 0, and each write lands just past its end and makes it one
        // longer.
        for (Atom element : elements)
            made->setByIndex(index++, element);
        return hold(made)->toAtom();
    }
    Atom group(std::initializer_list<Atom> elements)
    {
        return make(classes::zephyl_text_engine_GroupElement, {vector(elements)});
    }
    // The cast is unchecked: the atom must be a content element's.
    ContentElementObject* element(Atom value) { return static_cast<ContentElementObject*>(razuvez::atomObject(value)); }
    // The group's entries' texts, a group as its entries in brackets.
    std::string shape(Atom value)
    {
        // The kind decides whether the cast to a group below is allowed. The walk recurses once
        // for each level, so it suits small trees and not the deep chain of the last test.
        ContentElementObject* node = element(value);
        if (node->kind() != ContentElementObject::kGroup)
            return text(get(value, "text"));
        auto* group = static_cast<GroupElementObject*>(node);
        std::string out = "[";
        // An entry with empty text adds nothing but its separating space, so "[ a]" is an empty
        // text before "a", while "[]" inside the brackets is a group without entries.
        for (int32_t i = 0; i < group->count(); ++i)
            out += (i ? " " : "") + shape(group->at(i)->toAtom());
        return out + "]";
    }
    // A block over the element as its content.
    RecordingBlock* blockOver(Atom content)
    {
        // RecordingBlock has no script class of its own, so it borrows the table and prototype of
        // a builtin class.
        auto* objectClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(0));
        auto* block = hold(new (gc, 0) RecordingBlock(objectClass->instanceTable(), objectClass->prototype()));
        block->root = element(content);
        // The link is needed both ways: the block finds its content through root, and the content
        // finds the block it reports to. Only the top element is told; those below reach the block
        // through their groups.
        element(content)->setTextBlock(block);
        return block;
    }
    std::string callOn(Atom target, const char* method, std::initializer_list<Atom> arguments)
    {
        return outcomeOf([&] { return call(target, method, arguments); });
    }
    Atom at(Atom target, int32_t index) { return call(target, "getElementAt", {razuvez::intAtom(index)}); }
    Atom i(int32_t value) { return razuvez::intAtom(value); }
};

constexpr const char* kRangeError = "RangeError: Error #2006: The supplied index is out of bounds.";
constexpr const char* kInvalid = "ArgumentError: Error #2004: One of the parameters is invalid.";

TEST_F(ContentElementApiTest, LeavesGiveTheirTextsAndCharacters)
{
    const Atom graphic = make(classes::zephyl_text_engine_GraphicElement);
    razuvez::String* raw = core->convertToString(get(graphic, "rawText"));
    ASSERT_EQ(raw->length(), 1);
    // A graphic counts as one character, U+FDEF, in the raw text and leaves no trace in the plain
    // text. Script sees the same value as GRAPHIC_ELEMENT, 65007.
    EXPECT_EQ(raw->charCodeAtIndex(0), 0xFDEF);
    EXPECT_EQ(text(get(graphic, "text")), "");
    EXPECT_EQ(element(graphic)->characterCount(), 1);
    EXPECT_EQ(text(get(classAtom(classes::zephyl_text_engine_ContentElement), "GRAPHIC_ELEMENT")), "65007");

    const Atom empty = textElement(nullptr);
    EXPECT_EQ(text(get(empty, "text")), "null");
    EXPECT_EQ(element(empty)->characterCount(), 0);
    // Null text has length 0, so an end of 1 is out of range, while 0 to 0 is accepted and turns
    // null into "x".
    EXPECT_EQ(callOn(empty, "replaceText", {i(0), i(1), str("x")}), kRangeError);
    EXPECT_EQ(callOn(empty, "replaceText", {i(0), i(0), str("x")}), "undefined");
    EXPECT_EQ(text(get(empty, "text")), "x");

    // An element outside a block has no position, which reads as -1.
    EXPECT_EQ(text(get(textElement("a"), "textBlockBeginIndex")), "-1");
    EXPECT_EQ(text(get(textElement("a"), "userData")), "undefined");
}

TEST_F(ContentElementApiTest, ReplacingTextChecksBothIndexesAndTheirOrder)
{
    struct Case {
        int32_t begin, end;
        const char* with;
        const char* result;
    };
    // Both indexes may run from 0 to the length, 6, and the end may not come before the beginning.
    // Equal indexes insert, so 6 to 6 appends; 1 to 3 replaces "bc"; null as the new text deletes
    // the range.
    const Case cases[] = {
        {2, 2, "", "abcdef"},    {0, 7, "x", kRangeError}, {-1, 0, "x", kRangeError},
        {3, 1, "X", kRangeError}, {1, 3, "XY", "aXYdef"},   {6, 6, "g", "abcdefg"},
        {0, 6, nullptr, ""},      {2, 2, "-", "ab-cdef"},
    };
    for (const Case& c : cases) {
        const Atom target = textElement("abcdef");
        const std::string answer =
            callOn(target, "replaceText", {i(c.begin), i(c.end), c.with ? str(c.with) : razuvez::nullStringAtom});
        // "undefined" means that the call went through, so the text is compared; otherwise the
        // answer is the error and is compared itself.
        EXPECT_EQ(answer == "undefined" ? text(get(target, "text")) : answer, c.result) << c.begin << "," << c.end;
    }
}

TEST_F(ContentElementApiTest, RotationsNeverNest)
{
    const Atom inner = textElement("ab");
    const Atom rotated = group({inner});
    set(rotated, "textRotation", str("rotate90"));
    // Under a rotated group even rotate0 is refused: the element may not be given a rotation at
    // all, whatever its value.
    EXPECT_EQ(assigned(inner, "textRotation", str("rotate0")), kInvalid);
    // These elements are in no group, so it is the value itself that is refused, unknown names and
    // null with different errors.
    EXPECT_EQ(assigned(textElement("a"), "textRotation", str("auto")),
              "ArgumentError: Error #2008: Parameter textRotation must be one of the accepted values.");
    EXPECT_EQ(assigned(textElement("a"), "textRotation", razuvez::nullStringAtom),
              "TypeError: Error #2007: Parameter textRotation must be non-null.");

    const Atom turned = textElement("cd");
    set(turned, "textRotation", str("rotate270"));
    const Atom holder = group({turned});
    // The rule also looks downwards: the group has no rotation yet, but the text in it has.
    EXPECT_EQ(assigned(holder, "textRotation", str("rotate180")), kInvalid) << "a group over rotated text";
    const Atom outer = group({});
    set(outer, "textRotation", str("rotate180"));
    // The group between has no rotation of its own, so the refusal below shows that the check on
    // entering climbs past the direct parent, up to outer.
    const Atom middle = group({});
    ASSERT_EQ(callOn(outer, "setElements", {vector({middle})}), "undefined");
    const Atom ninety = textElement("ef");
    set(ninety, "textRotation", str("rotate90"));
    EXPECT_EQ(callOn(middle, "setElements", {vector({ninety})}), kInvalid);
}

TEST_F(ContentElementApiTest, FormatsLockAndOnlySubclassesOfContentElementConstruct)
{
    const Atom first = make(classes::zephyl_text_engine_ElementFormat);
    const Atom second = make(classes::zephyl_text_engine_ElementFormat);
    const Atom target = textElement("abc");
    set(target, "elementFormat", first);
    EXPECT_EQ(text(get(first, "locked")), "true");
    set(target, "elementFormat", second);
    // The first format stays locked after the element has moved on to the second.
    EXPECT_EQ(text(get(first, "locked")), "true");
    EXPECT_EQ(text(get(second, "locked")), "true");

    EXPECT_EQ(outcomeOf([&] { return construct(classes::zephyl_text_engine_ContentElement); }),
              "ArgumentError: Error #2012: ContentElement class cannot be instantiated.");
    Atom custom = razuvez::undefinedAtom;
    // The assignment inside the lambda keeps the new object, since outcomeOf hands back only its
    // text.
    ASSERT_EQ(outcomeOf([&] { return custom = constructAtom(g_customElementClass, {}); }),
              "[object CustomElement]");
    // Being a subclass is enough to be constructed but not to enter a group: the object is neither
    // text, graphic nor group.
    EXPECT_EQ(callOn(group({}), "setElements", {vector({custom})}), kInvalid);
}

TEST_F(ContentElementApiTest, ANewGraphicTakesTheOldOnesPlaceInTheHolder)
{
    const Atom first = make(classes::zephyl_display_Sprite);
    const Atom second = make(classes::zephyl_display_Sprite);
    const Atom target = make(classes::zephyl_text_engine_GraphicElement, {first});
    // The holder is fetched once and asked throughout, so the checks also show that a new graphic
    // goes into the same container.
    const Atom holder = static_cast<GraphicElementObject*>(element(target))->holder()->toAtom();
    const auto holds = [&](Atom sprite) {
        return outcomeOf([&] { return call(holder, "contains", {sprite}); });
    };
    EXPECT_EQ(text(get(holder, "numChildren")), "1");
    EXPECT_EQ(get(target, "graphic"), first);
    EXPECT_EQ(holds(first), "true");
    set(target, "graphic", second);
    // Still one child: the new sprite replaced the old one instead of joining it.
    EXPECT_EQ(text(get(holder, "numChildren")), "1");
    EXPECT_EQ(holds(second), "true");
    EXPECT_EQ(holds(first), "false");
    set(target, "graphic", razuvez::nullObjectAtom);
    EXPECT_EQ(text(get(holder, "numChildren")), "0");
}

TEST_F(ContentElementApiTest, EntriesMustBeFreeLeavesOrGroups)
{
    const Atom child = textElement("a");
    const Atom owner = group({child});
    // The chain is child in owner in top, which gives the table an element already taken, an
    // element itself and an ancestor to try.
    const Atom top = group({owner});
    const Atom loose = textElement("b");
    struct Case {
        const char* label;
        Atom target;
        std::vector<Atom> entries;
        const char* answer;
    };
    // The entry "loose" is refused when given twice and accepted alone in the last case, so the
    // refusal must have left it free. An element already in the target is refused as well, and
    // taking in itself or its parent would close a cycle.
    const Case cases[] = {
        {"twice", group({}), {loose, loose}, kInvalid},
        {"in another group", group({}), {child}, kInvalid},
        {"already here", owner, {child}, kInvalid},
        {"itself", owner, {owner}, kInvalid},
        {"its parent", owner, {top}, kInvalid},
        {"a null entry", group({}), {razuvez::nullObjectAtom}, kInvalid},
        {"free", group({}), {loose}, "undefined"},
    };
    for (const Case& c : cases) {
        // The helper vector takes a braced list only, so entries from a std::vector are written in
        // one by one.
        const Atom entries = vector({});
        for (size_t k = 0; k < c.entries.size(); ++k)
            razuvez::atomObject(entries)->setByIndex(uint32_t(k), c.entries[k]);
        EXPECT_EQ(callOn(c.target, "setElements", {entries}), c.answer) << c.label;
    }
    // Owner was refused three times, and the text seen through its parent is still its old
    // child's.
    EXPECT_EQ(text(get(top, "text")), "a") << "nothing changed by a refusal";
}

TEST_F(ContentElementApiTest, GroupEditsFollowTheirIndexRules)
{
    // Each case needs fresh elements, because an accepted edit changes the group and takes its
    // elements.
    const auto four = [&] { return group({textElement("a"), textElement("b"), textElement("c"), textElement("d")}); };
    struct Case {
        const char* method;
        int32_t first, second;
        const char* answer;
        const char* shapeAfter;
    };
    // The end is left out: grouping 1 to 3 takes b and c. An empty range makes an empty group, but
    // the start must be an existing entry, so 4 to 4 is refused. For splitTextElement the second
    // number is a character index that must lie inside the text: 1 is too far for "a", and 0
    // leaves an empty text in front.
    const Case cases[] = {
        {"groupElements", 1, 3, "[object GroupElement]", "[a [b c] d]"},
        {"groupElements", 2, 2, "[object GroupElement]", "[a b [] c d]"},
        {"groupElements", 4, 4, kRangeError, "[a b c d]"},
        {"groupElements", 2, 1, kRangeError, "[a b c d]"},
        {"mergeTextElements", 1, 1, "[object TextElement]", "[a b c d]"},
        {"mergeTextElements", 0, 2, "[object TextElement]", "[ab c d]"},
        {"mergeTextElements", 1, 5, kRangeError, "[a b c d]"},
        {"splitTextElement", 4, 0, kRangeError, "[a b c d]"},
        {"splitTextElement", 0, 1, kRangeError, "[a b c d]"},
        {"splitTextElement", 0, 0, "[object TextElement]", "[ a b c d]"},
        {"ungroupElements", 0, 0, kInvalid, "[a b c d]"},
        {"ungroupElements", 4, 0, kRangeError, "[a b c d]"},
    };
    for (const Case& c : cases) {
        const Atom target = four();
        // ungroupElements takes a single argument, so the second number of its cases is not
        // passed.
        const std::string answer = c.method == std::string("ungroupElements")
                                       ? callOn(target, c.method, {i(c.first)})
                                       : callOn(target, c.method, {i(c.first), i(c.second)});
        EXPECT_EQ(answer, c.answer) << c.method << " " << c.first << "," << c.second;
        // The shape is compared after errors too: a refused edit must leave the group as it was.
        EXPECT_EQ(shape(target), c.shapeAfter) << c.method << " " << c.first << "," << c.second;
    }
    const Atom fresh = group({});
    EXPECT_EQ(text(get(fresh, "elementCount")), "0");
    // A group made without a vector has no list of entries at all, unlike fresh, and must still
    // answer with a range error.
    EXPECT_EQ(callOn(make(classes::zephyl_text_engine_GroupElement), "getElementAt", {i(0)}), kRangeError);
    EXPECT_EQ(callOn(make(classes::zephyl_text_engine_GroupElement), "getElementAtCharIndex", {i(0)}), kRangeError);
}

TEST_F(ContentElementApiTest, MergingAndSplittingKeepTheElementThatWasAsked)
{
    const Atom format = make(classes::zephyl_text_engine_ElementFormat);
    const Atom first = make(classes::zephyl_text_engine_TextElement, {str("ab"), format});
    const Atom target = group({first, textElement("cd")});
    // The atoms are compared, so the answer must be the very first element, which takes in "cd"
    // and keeps its format.
    EXPECT_EQ(call(target, "mergeTextElements", {i(0), i(2)}), first);
    EXPECT_EQ(shape(target), "[abcd]");
    EXPECT_EQ(get(first, "elementFormat"), format);

    const Atom split = textElement("abcde");
    const Atom holder = group({split});
    // The element asked keeps the tail "cde" and moves to index 1; a new element takes the head
    // "ab" and index 0.
    EXPECT_EQ(call(holder, "splitTextElement", {i(0), i(2)}), split);
    EXPECT_EQ(shape(holder), "[ab cde]");
    EXPECT_EQ(at(holder, 1), split);
    EXPECT_EQ(get(at(holder, 0), "groupElement"), holder);
    // The entry at 1 is now "cde", so 3 is its length and no longer a place to split.
    EXPECT_EQ(callOn(holder, "splitTextElement", {i(1), i(3)}), kRangeError);
}

TEST_F(ContentElementApiTest, LookupsAndTextsSeeThroughNestedGroups)
{
    const Atom nested = group({textElement("cd"), make(classes::zephyl_text_engine_GraphicElement)});
    const Atom target = group({textElement("ab"), nested, textElement(nullptr)});
    // Characters 0 and 1 are "ab", 2 and 3 are "cd", and 4 is the graphic. The answer is the
    // target's own entry that covers the index, the nested group, and not the leaf inside it. The
    // null text adds no characters, so 5 is past the end.
    EXPECT_EQ(call(target, "getElementAtCharIndex", {i(3)}), nested);
    EXPECT_EQ(call(target, "getElementAtCharIndex", {i(4)}), nested);
    EXPECT_EQ(callOn(target, "getElementAtCharIndex", {i(5)}), kRangeError);
    EXPECT_EQ(text(get(target, "text")), "abcd");
    razuvez::String* raw = core->convertToString(get(target, "rawText"));
    // The raw text has 5 characters and the plain text 4: only the raw text counts the graphic.
    ASSERT_EQ(raw->length(), 5);
    EXPECT_EQ(raw->charCodeAtIndex(4), 0xFDEF);
    EXPECT_EQ(text(call(target, "getElementIndex", {nested})), "1");
    EXPECT_EQ(text(call(target, "getElementIndex", {razuvez::nullObjectAtom})), "-1");
    // A null text among others is skipped, but a group made without entries reads null itself.
    EXPECT_EQ(text(get(group({textElement(nullptr), textElement("xy")}), "text")), "xy");
    EXPECT_EQ(text(get(make(classes::zephyl_text_engine_GroupElement), "text")), "null");
}

TEST_F(ContentElementApiTest, ElementsLeavingAGroupForgetIt)
{
    const Atom old = textElement("a");
    const Atom target = group({old});
    ASSERT_EQ(callOn(target, "setElements", {vector({textElement("b")})}), "undefined");
    EXPECT_EQ(text(get(old, "groupElement")), "null");
    // The removed element can enter another group only because its link to the old one was
    // cleared; an element still in a group is refused.
    EXPECT_EQ(callOn(group({}), "setElements", {vector({old})}), "undefined") << "free to join another";

    const Atom leaf = textElement("c");
    const Atom inner = group({leaf});
    const Atom outer = group({textElement("x"), inner});
    ASSERT_EQ(callOn(outer, "ungroupElements", {i(1)}), "undefined");
    // The inner group's entries take its place in the outer one, in the same position.
    EXPECT_EQ(shape(outer), "[x c]");
    EXPECT_EQ(get(leaf, "groupElement"), outer);
    EXPECT_EQ(text(get(inner, "groupElement")), "null");
    // If the inner group still listed the leaf, two groups would claim the same element.
    EXPECT_EQ(text(get(inner, "elementCount")), "0") << "the moved elements are no longer the inner group's";

    const Atom emptyInner = group({});
    const Atom keeper = group({emptyInner});
    ASSERT_EQ(callOn(keeper, "ungroupElements", {i(0)}), "undefined");
    // Ungrouping a group without entries is accepted but changes nothing: the empty group stays
    // where it was.
    EXPECT_EQ(at(keeper, 0), emptyInner);
}

TEST_F(ContentElementApiTest, EditsTellTheBlockWhichLinesAreStale)
{
    const Atom a = textElement("ab");
    const Atom b = textElement("cd");
    const Atom c = textElement("ef");
    const Atom d = textElement("gh");
    const Atom root = group({a, b, c, d});
    RecordingBlock* block = blockOver(root);
    EXPECT_EQ(text(get(root, "textBlockBeginIndex")), "0");
    // The elements "ab" and "cd" come before it, so it begins at 4.
    EXPECT_EQ(text(get(c, "textBlockBeginIndex")), "4");
    EXPECT_EQ(get(c, "textBlock"), block->toAtom());

    struct Step {
        // The edits are kept as functions so that each runs only at its turn, on the tree left by
        // the steps before.
        std::function<void()> edit;
        const char* log;
    };
    // Grouping moves no text and reports nothing. Element b begins at 2, so inserting at its index
    // 1 makes the lines stale from 3. That "+" pushes c from 4 to 5, and a new format touches just
    // its 2 characters. Element d then begins at 2 + 3 + 2 = 7. Merging a single element leaves
    // the text alone.
    const Step steps[] = {
        {[&] { call(root, "groupElements", {i(1), i(3)}); }, ""},
        {[&] { call(b, "replaceText", {i(1), i(1), str("+")}); }, "from 3;"},
        {[&] { set(c, "elementFormat", make(classes::zephyl_text_engine_ElementFormat)); }, "chars 5+2;"},
        {[&] { set(d, "text", str("GH")); }, "from 7;"},
        {[&] { call(root, "replaceElements", {i(0), i(1), vector({textElement("xyz")})}); }, "from 0;"},
        {[&] { call(root, "mergeTextElements", {i(2), i(2)}); }, ""},
    };
    for (const Step& step : steps) {
        // Cleared before the edit, so that the log holds this step's reports alone.
        block->log.clear();
        // The outcome must be "undefined": an edit that failed would otherwise pass as one that
        // reported nothing.
        ASSERT_EQ(outcomeOf([&] {
                      step.edit();
                      return razuvez::undefinedAtom;
                  }),
                  "undefined");
        EXPECT_EQ(block->log, step.log);
    }
    EXPECT_EQ(text(get(a, "textBlockBeginIndex")), "-1") << "replaced out of the block";
    EXPECT_EQ(shape(root), "[xyz [c+d ef] GH]");
}

TEST_F(ContentElementApiTest, AHundredThousandGroupsDeepIsStillATree)
{
    constexpr int32_t kDepth = 100000;
    const Atom leaf = textElement("deep");
    const Atom below = group({leaf});
    Atom chain = below;
    // Counting starts at 1 because below is already the first group.
    for (int32_t level = 1; level < kDepth; ++level) {
        Atom made = razuvez::undefinedAtom;
        const Atom entries = vector({chain});
        ASSERT_EQ(outcomeOf([&] { return made = construct(classes::zephyl_text_engine_GroupElement, {entries}); }),
                  "[object GroupElement]");
        chain = made;
    }
    chain = hold(razuvez::atomObject(chain))->toAtom();
    // From here on, reading the text and the count must get down through all the levels to the
    // leaf, and finding the leaf's position must climb back up through them.
    EXPECT_EQ(text(get(chain, "rawText")), "deep");
    EXPECT_EQ(element(chain)->characterCount(), 4);
    blockOver(chain);
    EXPECT_EQ(text(get(leaf, "textBlockBeginIndex")), "0");
    // The bottom group would contain its own topmost holder, so the search for a cycle has to
    // climb the whole chain.
    EXPECT_EQ(callOn(below, "setElements", {vector({chain})}), kInvalid) << "the top of the chain is an ancestor";
    // Index 3 is the last character of "deep"; the answer is the direct entry, a group, and not
    // the text at the bottom.
    EXPECT_EQ(callOn(chain, "getElementAtCharIndex", {i(3)}), "[object GroupElement]");
}

} // namespace
} // namespace coreplayer::api

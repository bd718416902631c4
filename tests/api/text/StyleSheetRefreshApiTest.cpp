// A style sheet's refresh formats again the text fields attached to it on
// every display list, however deep in sprites they sit, marks their nodes
// changed, and leaves fields of other sheets and nodes without fields alone.

#include <memory>
#include <vector>

#include "api/ApiIndices.h"
#include "api/text/StyleSheetObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/SObject.h"
#include "tests/api/EventTestSupport.h"
#include "tests/player/display/RecordingRichEdit.h"

namespace coreplayer::api {
namespace {

// The nodes here hold raw pointers to fields that the fixture owns, so two lists work together:
// one owns the recording fields, the other remembers which nodes were given one, so that teardown
// can detach them. The fields live until the fixture object is destroyed, which is after TearDown
// has run.
class StyleSheetRefreshApiTest : public EventApiFixture {
protected:
    void TearDown() override
    {
        // Detaching comes before the base teardown, while the nodes can still be reached through
        // the pointers kept here.
        for (SObject* node : fielded)
            node->setTextField(nullptr);
        EventApiFixture::TearDown();
    }

    StyleSheetObject* newSheet()
    {
        razuvez::VmObject* sheetClass = toplevel->apiClass(classes::zephyl_text_StyleSheet);
        // The class itself takes the receiver's place in slot 0 and is not counted, so an argument
        // count of 0 still needs an array of one.
        razuvez::Atom argv[1] = {sheetClass->toAtom()};
        return static_cast<StyleSheetObject*>(hold(razuvez::atomObject(sheetClass->construct(0, argv))));
    }

    test::RecordingRichEdit& field(SObject* node, const StyleSheetObject* sheet)
    {
        // Each field is allocated on its own, so the node's pointer and the returned reference
        // stay good when a later call makes the vector grow.
        fields.push_back(std::make_unique<test::RecordingRichEdit>(SRECT{0, 0, 0, 0}));
        fields.back()->styleSheet = static_cast<const razuvez::VmObject*>(sheet);
        node->setTextField(fields.back().get());
        fielded.push_back(node);
        return *fields.back();
    }

    // The node changed since the last frame's changes were taken.
    static bool changed(const SObject* node) { return node->hasFlags(SObject::kChanged); }

    void refresh(StyleSheetObject* sheet)
    {
        // An error thrown by the refresh is caught and reported with its text, so it fails the
        // test at this point.
        const RaisedError error = raised([&] { sheet->refreshAllTextFields(player); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    std::vector<std::unique_ptr<test::RecordingRichEdit>> fields;
    std::vector<SObject*> fielded;
};

TEST_F(StyleSheetRefreshApiTest, TheFieldsOfTheSheetAreFormattedAgainOnEveryDisplayList)
{
    showTree();
    player->displayLists().add(movie->displayList());
    DisplayList* other = hold(DisplayList::create(player));
    player->displayLists().add(other);
    StyleSheetObject* sheet = newSheet();
    StyleSheetObject* another = newSheet();

    test::RecordingRichEdit& deep = field(c, sheet);
    test::RecordingRichEdit& ofAnother = field(b, another);
    test::RecordingRichEdit& bare = field(a, nullptr);
    test::RecordingRichEdit& elsewhere = field(other->rootNode(), sheet);
    // Building the tree and attaching fields may already have marked the nodes, so the flag is
    // cleared on all four. Whatever is set afterwards comes from the refresh.
    for (SObject* node : {a, b, c, other->rootNode()})
        node->clearFlags(SObject::kChanged);

    refresh(sheet);
    // A count of exactly 1 also rules out a field being formatted twice in one refresh.
    EXPECT_EQ(deep.styleApplications, 1);
    EXPECT_EQ(elsewhere.styleApplications, 1);
    EXPECT_EQ(ofAnother.styleApplications, 0);
    EXPECT_EQ(bare.styleApplications, 0);
    EXPECT_TRUE(changed(c));
    EXPECT_TRUE(changed(other->rootNode()));
    EXPECT_FALSE(changed(b));
    EXPECT_FALSE(changed(a));

    player->displayLists().remove(other);
    player->displayLists().remove(movie->displayList());
}

// A chain deeper than the machine stack could follow: the walk keeps its
// path on the heap.
TEST_F(StyleSheetRefreshApiTest, AFieldAtTheEndOfAChainOfAnyDepthIsReached)
{
    constexpr int32_t kDepth = 100000;
    DisplayList* list = hold(DisplayList::create(player));
    player->displayLists().add(list);
    SObject* parent = list->rootNode();
    for (int32_t i = 0; i < kDepth; ++i) {
        SObject* child = SObject::create(player);
        // Each new node becomes the only child of the one before, linked in both directions. After
        // 100000 rounds parent is the deepest node, and it alone gets a field.
        child->setParent(parent);
        parent->setFirstChild(child);
        parent = child;
    }
    StyleSheetObject* sheet = newSheet();
    test::RecordingRichEdit& deepest = field(parent, sheet);
    refresh(sheet);
    EXPECT_EQ(deepest.styleApplications, 1);
    player->displayLists().remove(list);
}

} // namespace
} // namespace coreplayer::api

// Inline images of HTML fields in movies without script VM code: how they
// flow beside the lines and stack, where they are put, their holders, the
// arrival of a file's content, their removal with their space, and links
// on them.

#include <gtest/gtest.h>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/net/URLRequest.h"
#include "player/text/field/FieldOwnerNotices.h"
#include "player/text/field/ImageTag.h"

namespace coreplayer::test {
namespace {

// A 20 × 10 pixel green rectangle in sprite 4, exported as "Pic".
const char* const kPicture = "shape 3\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 10px\n  to 0 10px\n  to 0 0\nend\n"
                             "sprite 4\n  place 3 depth 1\n  frame\nend\nexport 4 \"Pic\"\n";
// The mono font's lines are 240 twips high.
constexpr int32_t kLineHeight = 240;

class OlderEngineOwner : public FieldOwnerNotices {
public:
    bool hasScrollListener() override { return false; }
    bool drivenByOlderEngine() override { return true; }
    bool onDisplayList() override { return true; }
    // Actions are only recorded, in order, and never run.
    void queueOlderEngineAction(int32_t kind) override { queued.push_back(kind); }
    std::vector<int32_t> queued;
};

class InlineImageTest : public FieldFixture {
protected:
    // A 400 × 200 pixel HTML field of the mono font.
    RichEditField& imageField(const std::string& html, int32_t version = 9, const std::string& bounds = "0 8000 0 4000",
                              const std::string& options = "word_wrap")
    {
        // The character numbers tie this text together: the picture takes 3 and 4, so the field is
        // 2, and the export below relies on sprite 4.
        RichEditField& field = placedField(monoFont() + kPicture + "edit_text 2 bounds " + bounds
                                               + " font 1 height 240 outlines html multiline " + options,
                                           version);
        // The player does not read ExportAssets tags yet: the name is
        // entered as the tag would.
        ScriptPlayer* movie = field.ownerMovie();
        // Entered before the HTML is read, since the images have their objects as soon as the
        // import returns. The test for an existing entry keeps the name from being added twice.
        if (!movie->findExport("Pic"))
            movie->addExport("Pic", movie->findCharacter(4));
        EXPECT_TRUE(field.importHtmlText(html.c_str(), true));
        return field;
    }

    double property(SObject* node, int32_t index) { return player->getNumericProperty(node, index); }

    static std::string nameOf(const SObject* node)
    {
        std::string name;
        node->instanceName(name);
        return name;
    }

    // The room an image takes along one axis, in twips: its pixels plus the space on both sides.
    // For 30 pixels and the default space of 8 that is 20 * 46 = 920.
    static int32_t occupied(int32_t pixels, int32_t space = 8) { return 20 * (pixels + 2 * space); }
};

TEST_F(InlineImageTest, TwoImagesInOneLineStackFromNineAndOverlapBefore)
{
    struct Case {
        int32_t version;
        bool stacked;
    };
    for (const Case c : {Case{8, false}, Case{9, true}}) {
        RichEditField& field = imageField("x<img src='a.png' width='20' height='30'><img src='b.png' width='20' height='30'>"
                                          "cd<br>ef<br>gh<br>ij",
                                          c.version);
        ASSERT_EQ(field.imageTags.size(), 2u);
        const ImageTag& first = field.imageTags[0];
        const ImageTag& second = field.imageTags[1];
        EXPECT_EQ(first.y, kLineHeight) << c.version;
        EXPECT_EQ(second.y, c.stacked ? first.y + occupied(30) : first.y) << c.version;
        ASSERT_NE(second.displayObject, nullptr);
        // Tag positions are in twips and object properties in pixels, so the objects lie 920 / 20
        // = 46 pixels apart, or 0 in version 8. Taking the difference leaves out any offset both
        // share.
        EXPECT_DOUBLE_EQ(property(second.displayObject, CorePlayer::kPropertyY) - property(first.displayObject, CorePlayer::kPropertyY),
                         (second.y - first.y) / 20.0)
            << c.version;
    }
}

// The image hangs from the bottom of line 0 (240 twips): 12 pixels, its 30
// and twice its vspace of 8 make 1160 twips; its width and hspace make 720.
TEST_F(InlineImageTest, AutoSizeCoversTheImagesAndFrom11TheirWidth)
{
    struct Case {
        const char* name;
        int32_t version;
        const char* options;
        int32_t autoSize;
        int32_t xmax;
    };
    const Case cases[] = {
        {"version 10 keeps the text's width", 10, "", RichEditField::kAutoSizeLeft, 280},
        {"version 11 widens a left field", 11, "", RichEditField::kAutoSizeLeft, 720},
        {"nor a wrapped one", 11, "word_wrap", RichEditField::kAutoSizeLeft, 8000},
    };
    for (const Case& c : cases) {
        // The options replace the helper's default word_wrap, so the cases with an empty string
        // have fields that do not wrap.
        RichEditField& field = imageField("x<img src='a.png' width='20' height='30'>", c.version, "0 8000 0 4000", c.options);
        ASSERT_EQ(field.imageTags.size(), 1u) << c.name;
        // The expected height is this position plus the image's 920 twips, so a wrong start is
        // reported here and not as a wrong height.
        ASSERT_EQ(field.imageTags[0].y, kLineHeight) << c.name;
        field.setAutoSize(c.autoSize);
        const SRECT bounds = field.calcAutoSizeBounds();
        EXPECT_EQ(bounds.ymax, 1160) << c.name;
        // Only the unwrapped field of version 11 grows to the image's 720 twips. The wrapped one
        // keeps the 8000 it was placed with.
        EXPECT_EQ(bounds.xmax, c.xmax) << c.name;
    }
}

TEST_F(InlineImageTest, AFlowingImageNarrowsTheLinesBesideIt)
{
    RichEditField& field = imageField("x<img src='a.png' width='20' height='30'>cd<br>ef<br>gh<br>ij<br>kl<br>mn");
    // The image reaches from the bottom of line 0 over 46 pixels: lines 1
    // to 4 lie beside it.
    const EParaFormat& para = field.paraFormatAt(field.line(1).chars()[0].paraFormat);
    for (int32_t line = 1; line <= 4; ++line)
        EXPECT_EQ(para.leftInset(line), 20 * (20 + 16)) << line;
    EXPECT_EQ(para.leftInset(5), 0);
}

TEST_F(InlineImageTest, ImagesAreSetBesideTheFieldsEdges)
{
    struct Case {
        const char* name;
        int32_t version;
        const char* html;
        double x;
    };
    // Positions are in pixels, with 400 for the field's 8000 twips. On the right, version 8 gives
    // 400 - 4 - 100 - 8 = 288, or 278 with the margin of 10, and version 9 gives 292. On the left,
    // version 8 uses the hspace of 6 alone and version 9 puts the image at 8.
    const Case cases[] = {
        {"right-aligned, 8", 8, "a<img src='a.png' width='100' height='10' hspace='8' align='right'>b<br>c<br>d", 400 - 4 - 100 - 8},
        {"right-aligned with a right margin, 8", 8,
         "<textformat rightmargin='10'>a<img src='a.png' width='100' height='10' hspace='8' align='right'>b<br>c<br>d</textformat>",
         400 - 4 - 100 - 8 - 10},
        {"right-aligned, 9", 9, "a<img src='a.png' width='100' height='10' hspace='8' align='right'>b<br>c<br>d", 400 - 100 - 8},
        {"left-aligned, 8", 8, "a<img src='a.png' width='100' height='10' hspace='6'>b<br>c<br>d", 6},
        {"left-aligned, 9", 9, "a<img src='a.png' width='100' height='10' hspace='6'>b<br>c<br>d", 6 + 2},
    };
    for (const Case& c : cases) {
        RichEditField& field = imageField(c.html, c.version);
        ASSERT_EQ(field.imageTags.size(), 1u) << c.name;
        ASSERT_NE(field.imageTags[0].displayObject, nullptr) << c.name;
        // The object is asked and not the tag, so this checks where the image really stands.
        EXPECT_DOUBLE_EQ(property(field.imageTags[0].displayObject, CorePlayer::kPropertyX), c.x) << c.name;
    }
}

TEST_F(InlineImageTest, ScrollingOneLineMovesEveryImageUpByThatLine)
{
    // The field is 1200 twips high, room for five lines of 240, and the text has many more, so
    // there is something to scroll.
    RichEditField& field = imageField("a<img src='a.png' width='20' height='10'>b<br>c<img src='b.png' width='20' height='10' "
                                      "align='right'>d<br>e<br>f<br>g<br>h<br>i<br>j<br>k<br>l<br>m<br>n<br>o<br>p<br>q<br>r",
                                      9, "0 8000 0 1200");
    OlderEngineOwner owner;
    field.setOwnerNotices(&owner);
    // Positions are taken before scrolling and compared by difference, so the test does not depend
    // on where each image starts out.
    std::vector<double> before;
    for (const ImageTag& image : field.imageTags)
        before.push_back(property(image.displayObject, CorePlayer::kPropertyY));
    field.setScrollV(1);
    // The images are checked only after this call, which reports the change of scroll position.
    // Positions count from 0, so 1 is one line down and each object rises by 240 / 20 = 12 pixels.
    EXPECT_TRUE(field.checkScrollChanged(0, nullptr));
    for (size_t i = 0; i < field.imageTags.size(); ++i)
        EXPECT_DOUBLE_EQ(property(field.imageTags[i].displayObject, CorePlayer::kPropertyY), before[i] - kLineHeight / 20.0) << i;
}

TEST_F(InlineImageTest, AnImageInTheLastLineSitsBelowTheTextAndBelowTheOtherFromNine)
{
    for (const int32_t version : {8, 9}) {
        RichEditField& field = imageField("a<br>b<img src='a.png' width='20' height='30'>c<img src='b.png' width='20' height='30'>",
                                          version);
        ASSERT_EQ(field.imageTags.size(), 2u);
        // There are two lines, so the text ends at 480 twips and both images hang from there. From
        // version 9 the second goes below the first, at 480 + 920 = 1400.
        EXPECT_EQ(field.imageTags[0].y, 2 * kLineHeight) << version;
        EXPECT_EQ(field.imageTags[1].y, version >= 9 ? 2 * kLineHeight + occupied(30) : 2 * kLineHeight) << version;
    }
}

TEST_F(InlineImageTest, ALibrarySymbolIsPlacedByItsExportNameWithANamedHolder)
{
    RichEditField& field = imageField("a<img src='Pic'>b<br>c", 8);
    ASSERT_EQ(field.imageTags.size(), 1u);
    const ImageTag& image = field.imageTags[0];
    ASSERT_NE(image.displayObject, nullptr);
    // The name Pic has led to sprite 4, the character entered for it by the helper.
    EXPECT_EQ(image.displayObject->character()->id, 4);
    EXPECT_EQ(image.displayObject->parent(), lastNode);
    EXPECT_EQ(image.displayObject->depth(), 0);
    // The tag gave no size, so the 20 by 10 pixels of the picture's rectangle are filled in.
    EXPECT_EQ(image.width, 20) << "the size is the symbol's own";
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(image.id, nameOf(image.displayObject)) << "an image without id takes its object's name";
    ASSERT_NE(image.holder, nullptr);
    EXPECT_EQ(nameOf(image.holder), "clipper-o-Depth0");
    EXPECT_EQ(image.holder->depth(), 10000);
    // The holder is a sibling object that serves as the image's mask, so what is drawn of the
    // image is limited to the holder's shape.
    EXPECT_EQ(image.displayObject->mask(), image.holder);
}

TEST_F(InlineImageTest, AGivenSizeScalesTheSymbol)
{
    RichEditField& field = imageField("a<img src='Pic' width='40' height='30'>b<br>c", 8);
    const ImageTag& image = field.imageTags[0];
    ASSERT_NE(image.displayObject, nullptr);
    // The symbol is 20 by 10, so it is stretched twofold across and threefold down: the two axes
    // are scaled separately and the proportions are not kept.
    EXPECT_DOUBLE_EQ(property(image.displayObject, CorePlayer::kPropertyWidth), 40);
    EXPECT_DOUBLE_EQ(property(image.displayObject, CorePlayer::kPropertyHeight), 30);
}

TEST_F(InlineImageTest, AnUnknownSymbolLeavesTheImageWithoutObjectButInTheText)
{
    RichEditField& field = imageField("a<img src='Nothing' width='20' height='20'>b<br>c<br>d", 8);
    ASSERT_EQ(field.imageTags.size(), 1u);
    EXPECT_EQ(field.imageTags[0].displayObject, nullptr);
    // a, the image's space, b, LF, c, LF and d make 7 cells, so the space is there although
    // nothing was found to show.
    EXPECT_EQ(field.textLength(), 7);
    const EParaFormat& para = field.paraFormatAt(field.line(1).chars()[0].paraFormat);
    EXPECT_EQ(para.leftInset(1), 20 * 36) << "a sized image takes its room all the same";
}

TEST_F(InlineImageTest, AnImageWithoutSizeTakesRoomOnlyOnceItsContentArrives)
{
    RichEditField& field = imageField("a<img src='pic.png'>b<br>c<br>d<br>e", 9);
    RecordingScriptEvents events;
    field.setScriptEvents(&events);
    ImageTag& image = field.imageTags[0];
    ASSERT_NE(image.displayObject, nullptr);
    // A pointer and not a reference, because the format must be fetched again after the load: the
    // new layout may give the line another one.
    const EParaFormat* para = &field.paraFormatAt(field.line(1).chars()[0].paraFormat);
    EXPECT_EQ(para->leftInset(1), 0);
    const double yBefore = property(image.displayObject, CorePlayer::kPropertyY);
    EXPECT_DOUBLE_EQ(yBefore, 0) << "an unsized file is not placed before it arrives";

    // The content is matched to its tag through the display object, and its size of 50 by 40 fills
    // in what the HTML left open.
    field.onImageLoaded(image.displayObject, nullptr, 50, 40);
    EXPECT_TRUE(image.loaded);
    EXPECT_EQ(image.width, 50);
    EXPECT_EQ(image.height, 40);
    para = &field.paraFormatAt(field.line(1).chars()[0].paraFormat);
    // The default space of 8 on each side makes 50 into 66 pixels, or 1320 twips.
    EXPECT_EQ(para->leftInset(1), 20 * (50 + 16)) << "the text is laid out around it now";
    EXPECT_EQ(events.types(), std::vector<std::string>{"change"});
    // The object now stands at 8 + 12 + 2 = 22 pixels: the vspace, the line above it and 2 more.
    EXPECT_DOUBLE_EQ(property(image.displayObject, CorePlayer::kPropertyY), 8 + kLineHeight / 20.0 + 2);
    ASSERT_NE(image.holder, nullptr);
}

TEST_F(InlineImageTest, ContentForAnUnknownNameChangesNothing)
{
    RichEditField& field = imageField("a<img src='pic.png' id='p'>b", 9);
    RecordingScriptEvents events;
    field.setScriptEvents(&events);
    // Either node is something other than the image's own object, so its name matches no tag and
    // the size is ignored.
    field.onImageLoaded(field.imageTags[0].holder ? field.imageTags[0].holder : lastNode, nullptr, 50, 40);
    EXPECT_FALSE(field.imageTags[0].loaded);
    EXPECT_TRUE(events.heard.empty());
}

TEST_F(InlineImageTest, DeletingThePlaceholderRemovesTheImageAndItsHolder)
{
    RichEditField& field = imageField("ab<img src='Pic'>c<img src='Pic'>d", 8);
    ASSERT_EQ(field.imageTags.size(), 2u);
    // The cells are a 0, b 1, the first image 2, c 3, the second image 4 and d 5.
    EXPECT_EQ(field.imageTags[1].anchor, 4);
    SObject* firstHolder = field.imageTags[0].holder;
    ASSERT_NE(firstHolder, nullptr);
    auto children = [&] {
        int32_t n = 0;
        for (const SObject* child = lastNode->firstChild(); child; child = child->nextSibling())
            ++n;
        return n;
    };
    // Each image brings two children, its object and its holder.
    EXPECT_EQ(children(), 4);

    field.deleteRange(0, 1);
    ASSERT_EQ(field.imageTags.size(), 2u);
    EXPECT_EQ(field.imageTags[0].anchor, 1) << "deleting text before an image moves its anchor";
    EXPECT_EQ(field.imageTags[1].anchor, 3);

    // After the first deletion the cells are b, image, c, image, d, so this takes out the first
    // image's space. What remains is b, c, image, d, which puts the other anchor at 2.
    field.deleteRange(1, 2);
    ASSERT_EQ(field.imageTags.size(), 1u);
    EXPECT_EQ(field.imageTags[0].anchor, 2);
    EXPECT_EQ(children(), 2) << "the image and its holder went";
}

TEST_F(InlineImageTest, SettingNewTextRemovesTheOldImages)
{
    RichEditField& field = imageField("a<img src='Pic'>b", 8);
    ASSERT_NE(lastNode->firstChild(), nullptr);
    EXPECT_TRUE(field.importHtmlText("plain", true));
    EXPECT_TRUE(field.imageTags.empty());
    // No child is left at all, so the holder went together with the image's object.
    EXPECT_EQ(lastNode->firstChild(), nullptr);
}

TEST_F(InlineImageTest, AnImageUnderThePointGivesItsLink)
{
    RichEditField& field = imageField("<a href='http://example.test/a'>x</a><a href='http://example.test/i' target='t'>"
                                      "<img src='Pic' width='20' height='20'></a>b<br>c<br>d<br>e",
                                      8);
    const ImageTag& image = field.imageTags[0];
    // Its box starts at the top of line 1, beside the left edge.
    const int32_t insideY = field.layoutRect().ymin + image.y + 100;
    // Both offsets are 100 twips, less than the image's space of 160, so the hit is on the margin:
    // an image's box includes the space around it.
    const int32_t insideX = field.layoutRect().xmin + 100;
    EXPECT_EQ(field.imageAt(insideX, insideY), &image);
    // The box is 20 * (20 + 16) = 720 twips wide, and this point lies 10 twips past its right
    // edge.
    EXPECT_EQ(field.imageAt(field.layoutRect().xmin + occupied(20) + 10, insideY), nullptr);
    std::string url;
    std::string target;
    ASSERT_TRUE(field.linkUrlAt(insideX, insideY, url, target, false));
    // The first link belongs to the x in the line above. The result must come from the image under
    // the point and not from nearby text.
    EXPECT_EQ(url, "http://example.test/i");
    EXPECT_EQ(target, "t");
}

TEST_F(InlineImageTest, ReleasingOnAnImageFollowsItsLinkWhereverThePressWas)
{
    RichEditField& field = imageField("x<a href='http://example.test/i'><img src='Pic' width='20' height='20'></a>b<br>c<br>d<br>e",
                                      8);
    TestWindow window;
    field.setInputHost(&window);
    const ImageTag& image = field.imageTags[0];
    const int32_t y = field.layoutRect().ymin + image.y + 100;
    const int32_t x = field.layoutRect().xmin + 100;
    // Press and release are 200 twips apart across and 60 down, both inside the image's box of 720
    // by 720. The link is followed on release without the two points having to agree.
    field.onMouse(x + 200, y + 60, FieldPointerEvent::kPress, 1);
    field.onMouse(x, y, FieldPointerEvent::kRelease, 0);
    // Following a link puts a request in the player's queue, so its head shows that the link was
    // taken and with which address.
    const URLRequest* request = player->urlRequests().head();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->url, "http://example.test/i");
}

} // namespace
} // namespace coreplayer::test

// The game's main movie as the runtime's SWF reader builds it (no script
// runs): its header and first frame, the symbol table against the names the
// game's code uses, the main timeline's frames, the library's clips with their
// frames, labels and named children, and the start states the screens rely on.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/TagTestSupport.h"
#include "tests/StreamBytes.h"
#include "tests/game/movie/GameDeclFiles.h"
#include "tests/game/movie/GameMovieNames.h"
#include "tests/game/movie/GameMovieTags.h"
#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"

namespace coreplayer::test {
namespace {

using namespace game::movie;

constexpr std::string_view kDoc = "TrelbowCuriovaApple_doc.";

std::string qualified(std::string_view cls, bool inDocumentPackage)
{
    return (inDocumentPackage ? std::string(kDoc) : std::string()) + std::string(cls);
}

class GameMovieTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        bytes = readGameFile("game.swf");
        // The root movie's version governs the placements' visible field.
        PlayerFixture::movie.version = GameMovieTags(bytes).version;
        list = hold(DisplayList::create(player));
        game = arrive(bytes);
        game->setRunsScript3(true);
        game->setDisplayList(list);
        game->setLevel(1);
        game->seekToFrame(0, false);
        for (const std::string& line : host->journal) {
            std::istringstream words(line);
            std::string verb, id, cls;
            words >> verb >> id >> cls;
            if (verb == "bind")
                bound[cls] = static_cast<uint16_t>(std::stoi(id));
        }
    }

    static Bytes readGameFile(const std::string& name)
    {
        std::ifstream in(std::string(GAME_MOVIE_DIR) + "/" + name, std::ios::binary);
        return vyr::test::streamBytes<Bytes>(in);
    }

    static SObject* child(const SObject* parent, std::string_view name)
    {
        for (SObject* node = parent->firstChild(); node; node = node->nextSibling()) {
            if (nodeName(node) == name)
                return node;
        }
        return nullptr;
    }

    // "a.b.c" from `from`, null when a step is missing.
    static SObject* path(SObject* from, std::string_view steps)
    {
        while (from && !steps.empty()) {
            const size_t dot = steps.find('.');
            from = child(from, steps.substr(0, dot));
            steps = dot == std::string_view::npos ? std::string_view() : steps.substr(dot + 1);
        }
        return from;
    }

    static std::multiset<std::string> namedChildren(const SObject* parent)
    {
        std::multiset<std::string> names;
        for (const SObject* node = parent->firstChild(); node; node = node->nextSibling()) {
            if (nodeName(node) != "-")
                names.insert(nodeName(node));
        }
        return names;
    }

    // An instance of the class's character on the root, at a depth of its own.
    SObject* instanceOf(const std::string& cls)
    {
        const auto found = bound.find(cls);
        if (found == bound.end())
            return nullptr;
        PlaceInfo info;
        MATRIX::setIdentity(info.matrix, player);
        info.flags = PlaceInfo::kHasCharacter;
        info.character = game->findCharacter(found->second);
        info.depth = nextDepth++;
        return CharacterPlacer::placeCharacter(player, game->displayNode(), info);
    }

    std::string classOf(const SObject* node) const
    {
        for (const auto& [cls, id] : bound) {
            if (node->character() && node->character()->id == id)
                return cls;
        }
        return "";
    }

    void showMainFrame(int frame) { game->gotoFrame(frame - 1); }

    // Frames, labels and named children of a clip instance.
    static void expectClip(SObject* clip, int minFrames, const std::vector<std::pair<int, std::string_view>>& labels,
                           const std::vector<std::string_view>& children)
    {
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(clip->thread(), nullptr) << "not a clip";
        EXPECT_GE(clip->thread()->frameCount(), minFrames);
        for (const auto& [frame, label] : labels) {
            const char* text = clip->thread()->labelOfFrame(frame - 1);
            EXPECT_EQ(text ? std::string(text) : "", label) << "frame " << frame;
        }
        for (std::string_view name : children)
            EXPECT_NE(path(clip, name), nullptr) << name;
    }

    static int alphaOf(const SObject* node) { return node->aux().colorTransform.alpha.multiplier; }
    static bool isVisible(const SObject* node) { return node->hasFlags(SObject::kVisible); }

    Bytes bytes;
    DisplayList* list = nullptr;
    ScriptPlayer* game = nullptr;
    std::map<std::string, uint16_t> bound;
    int32_t nextDepth = 20000;
};

TEST_F(GameMovieTest, TheFileIsAWideStageAtSixtyFramesWithScriptCode)
{
    const GameMovieTags tags(bytes);
    EXPECT_EQ(tags.signature, "FWS");
    EXPECT_GE(tags.version, 21);
    EXPECT_EQ(tags.width, 1024 * 20);
    EXPECT_EQ(tags.height, 768 * 20);
    EXPECT_EQ(tags.rate, 60 * 256);
    EXPECT_EQ(tags.frameCount, 11);
    ASSERT_FALSE(tags.tags.empty());
    EXPECT_EQ(tags.tags[0].code, 69) << "FileAttributes first";
    EXPECT_EQ(tags.tags[0].body[0] & 0x08, 0x08) << "script-3 code";
}

TEST_F(GameMovieTest, FrameOneDefinesEverythingAndHoldsOneCodeStubAndOneSymbolTable)
{
    const GameMovieTags tags(bytes);
    int frame = 1, abcTags = 0, symbolTables = 0;
    for (const GameMovieTags::Tag& tag : tags.tags) {
        if (tag.code == 1)
            ++frame;
        if (GameMovieTags::definesCharacter(tag.code))
            EXPECT_EQ(frame, 1) << "tag " << tag.code << " defines outside frame 1";
        abcTags += tag.code == 82 ? 1 : 0;
        symbolTables += tag.code == 76 ? 1 : 0;
        if (tag.code == 82 || tag.code == 76)
            EXPECT_EQ(frame, 1);
    }
    EXPECT_EQ(abcTags, 1);
    EXPECT_EQ(symbolTables, 1);
}

TEST_F(GameMovieTest, TheSymbolTableBindsEveryGameClassToACharacterOfItsKind)
{
    std::map<std::string, SCharacter::Kind> expected{{std::string(kDocumentClass), SCharacter::kMovieRoot}};
    for (std::string_view cls : kSoundClasses)
        expected[std::string(cls)] = SCharacter::kSound;
    for (const LibraryClip& clip : kAssetClips)
        expected[std::string(clip.cls)] = SCharacter::kSprite;
    for (const LibraryClip& clip : kWeaponClips)
        expected[std::string(clip.cls)] = SCharacter::kSprite;
    for (std::string_view cls : kScreenClasses)
        expected[qualified(cls, true)] = SCharacter::kSprite;
    ASSERT_EQ(expected.size(), 193u);

    size_t binds = 0;
    for (const std::string& line : host->journal)
        binds += line.rfind("bind ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(binds, 193u) << "one entry per class";
    EXPECT_EQ(host->journal.front().rfind("abc ", 0), 0u) << "the code block comes before the symbol table";
    for (const auto& [cls, kind] : expected) {
        const auto found = bound.find(cls);
        ASSERT_NE(found, bound.end()) << cls;
        if (kind == SCharacter::kMovieRoot) {
            EXPECT_EQ(found->second, 0) << "the document class binds the main timeline";
            continue;
        }
        const SCharacter* character = game->findCharacter(found->second);
        ASSERT_NE(character, nullptr) << cls;
        EXPECT_EQ(character->kind, kind) << cls;
    }
}

TEST_F(GameMovieTest, TheCodeStubIsTheIdentityOfTheGameBlock)
{
    std::vector<abcasm::FileDecl> files;
    for (const std::string& file : gameDeclFiles()) {
        std::ifstream in(file);
        const std::string text = vyr::test::streamBytes<std::string>(in);
        files.push_back(abcasm::DeclParser::parse(file, text));
    }
    const auto stub = abcasm::CompiledCodeStub::forBlock(abcasm::AbcWriter::write(abcasm::DeclAssembler::assemble(files).block));
    const GameMovieTags tags(bytes);
    for (const GameMovieTags::Tag& tag : tags.tags) {
        if (tag.code != 82)
            continue;
        // flags (4 bytes), a name ending in 0, then the stub
        const size_t end = std::find(tag.body.begin() + 4, tag.body.end(), 0) - tag.body.begin();
        EXPECT_EQ(Bytes(tag.body.begin() + static_cast<std::ptrdiff_t>(end + 1), tag.body.end()), Bytes(stub.begin(), stub.end()));
    }
}

TEST_F(GameMovieTest, TheMainTimelineHasItsLabelsAndPlacesTheScreensNames)
{
    EXPECT_EQ(game->frameCount(), 11);
    for (const TimelineFrame& frame : kMainTimeline) {
        SCOPED_TRACE("frame " + std::to_string(frame.frame));
        showMainFrame(frame.frame);
        const char* label = game->labelOfFrame(frame.frame - 1);
        EXPECT_EQ(label ? std::string(label) : "", frame.label);
        std::multiset<std::string> expected;
        for (std::string_view name : frame.names)
            expected.insert(std::string(name));
        EXPECT_EQ(namedChildren(game->displayNode()), expected);
    }
    showMainFrame(1);
    EXPECT_TRUE(namedChildren(game->displayNode()).empty()) << "frame 1 places nothing";
}

TEST_F(GameMovieTest, LibraryClipsHaveTheirFramesLabelsAndNamedChildren)
{
    for (const std::vector<LibraryClip>* group : {&kAssetClips, &kWeaponClips}) {
        for (const LibraryClip& clip : *group) {
            SCOPED_TRACE(std::string(clip.cls));
            expectClip(instanceOf(std::string(clip.cls)), clip.minFrames, clip.labels, clip.children);
        }
    }
    for (const LibraryClip& clip : kWeaponClips)
        EXPECT_EQ(instanceOf(std::string(clip.cls))->thread()->frameCount(), 1) << clip.cls << ": one frame";
}

TEST_F(GameMovieTest, PlacedClipsHaveTheirFramesLabelsAndNamedChildren)
{
    for (const PlacedClip& clip : kPlacedClips) {
        SCOPED_TRACE(std::to_string(clip.frame) + " " + std::string(clip.path));
        showMainFrame(clip.frame);
        expectClip(path(game->displayNode(), clip.path), clip.minFrames, clip.labels, clip.children);
    }
}

TEST_F(GameMovieTest, HomeMessagesCarryThePromotionLabelsNeverFirst)
{
    showMainFrame(3);
    SObject* messages = child(game->displayNode(), "homeMsg01");
    ASSERT_NE(messages, nullptr);
    const int frames = messages->thread()->frameCount();
    std::set<std::string> labels;
    for (int frame = 0; frame < frames; ++frame) {
        if (const char* label = messages->thread()->labelOfFrame(frame))
            labels.insert(label);
    }
    for (std::string_view label : kPromotionLabels)
        EXPECT_TRUE(labels.count(std::string(label))) << label;
    EXPECT_STREQ(messages->thread()->labelOfFrame(0), "firstMessage");
    EXPECT_STREQ(messages->thread()->labelOfFrame(frames - 1), "lastMessage");
}

TEST_F(GameMovieTest, HomeSlidesPanWiderThanTheStageUnderMasksThatCoverIt)
{
    showMainFrame(3);
    SObject* show = child(game->displayNode(), "homeScreenSlideShowAll");
    ASSERT_NE(show, nullptr);
    const auto boundsOf = [](const SObject* node) {
        SRECT out;
        node->computeBounds(out, false, true, false);
        return out;
    };
    for (const char* name : {"homeScreenSlideShow01", "homeScreenSlideShow02"}) {
        SObject* slide = child(show, name);
        ASSERT_NE(slide, nullptr) << name;
        for (int frame = 1; frame <= slide->thread()->frameCount(); ++frame) {
            slide->thread()->gotoFrame(frame - 1);
            const SRECT picture = boundsOf(slide);
            // The pan runs from the slide's x to its x less its width beyond
            // the stage's: the picture's left edge, then its right edge, meets
            // the stage's.
            EXPECT_GT(picture.xmax - picture.xmin, 1024 * 20) << name << " frame " << frame;
            EXPECT_EQ(picture.xmin, slide->matrix().tx) << name << " frame " << frame;
            EXPECT_LE(picture.ymin, 0) << name << " frame " << frame;
            EXPECT_GE(picture.ymax, 768 * 20) << name << " frame " << frame;
        }
    }
    for (const char* name : {"slideShow01Mask", "slideShow02Mask"}) {
        const SObject* mask = child(show, name);
        ASSERT_NE(mask, nullptr) << name;
        const SRECT cut = boundsOf(mask);
        EXPECT_TRUE(cut.xmin <= 0 && cut.ymin <= 0 && cut.xmax >= 1024 * 20 && cut.ymax >= 768 * 20) << name;
    }
}

TEST_F(GameMovieTest, ScreensStartInTheStatesTheirCodeExpects)
{
    showMainFrame(3);
    EXPECT_LT(alphaOf(child(game->displayNode(), "homeBkgd")), 256) << "the home background fades in";
    const SObject* overlay = child(game->displayNode(), "lockOutOverlay");
    EXPECT_FALSE(isVisible(overlay));
    for (int frame = 6; frame <= 11; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        showMainFrame(frame);
        const SObject* root = game->displayNode();
        const SObject* menu = child(root, "settings_Menu_All");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(alphaOf(menu), 0);
        EXPECT_FALSE(isVisible(child(root, "lockOutOverlay")));
        for (std::string_view name : {"gear_Settings", "zoomIn", "zoomOut"}) {
            const SObject* node = child(root, name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(node->matrix().tx, 19310) << name << " at x 965.5";
            EXPECT_GT(node->matrix().a, 0) << name;
        }
    }
}

TEST_F(GameMovieTest, TutorialHoldersShowTheirPagesInOrderAndPagesOutlastTheirScripts)
{
    std::map<std::string, const TutorialPage*> pages;
    for (const TutorialPage& page : kTutorialPages)
        pages[qualified(page.cls, true)] = &page;
    std::map<std::string, int> tweensEnd;
    for (const auto& [cls, frame] : kTutorialTweensEnd)
        tweensEnd[std::string(cls)] = frame;
    std::map<std::string, double> restX;
    for (const auto& [cls, x] : kTutorialRestX)
        restX[std::string(cls)] = x;
    for (const TutorialHolder& holder : kTutorialHolders) {
        SCOPED_TRACE(std::string(holder.visuals));
        SObject* visuals = instanceOf(std::string(holder.visuals));
        SObject* words = instanceOf(std::string(holder.words));
        ASSERT_NE(visuals, nullptr);
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(visuals->thread()->frameCount(), static_cast<int>(holder.pages.size()));
        EXPECT_EQ(words->thread()->frameCount(), static_cast<int>(holder.pages.size()));
        for (size_t at = 0; at < holder.pages.size(); ++at) {
            // The screen shows the words about their holder's registration
            // point, at the middle of the stage's width.
            words->thread()->gotoFrame(static_cast<int32_t>(at));
            SRECT text;
            words->computeBounds(text, false, true, false);
            EXPECT_LE(std::abs(text.xmin + text.xmax), 20) << holder.words << " page " << at + 1;
            visuals->thread()->gotoFrame(static_cast<int32_t>(at));
            SObject* shown = child(visuals, "induvidualMovies");
            ASSERT_NE(shown, nullptr) << "page " << at + 1;
            const std::string cls = classOf(shown);
            EXPECT_EQ(cls, qualified(holder.pages[at], true)) << "page " << at + 1;
            const auto page = pages.find(cls);
            ASSERT_NE(page, pages.end());
            EXPECT_GT(shown->thread()->frameCount(), page->second->lastScriptedFrame) << cls;
            EXPECT_GT(shown->thread()->frameCount(), tweensEnd.at(std::string(page->second->cls)))
                << cls << ": the step repeats only once its tweens have ended";
            SObject* weapon = child(shown, "trelbow");
            ASSERT_NE(weapon, nullptr) << cls;
            EXPECT_EQ(classOf(weapon), page->second->weapon) << cls;
            EXPECT_EQ(weapon->matrix().tx, std::lround(restX.at(std::string(page->second->weapon)) * 20))
                << cls << ": the shots return the weapon to its resting x";
            SObject* lamps = child(shown, page->second->menu ? "popUpMenuTutorial" : "trelbow_warning_01");
            ASSERT_NE(lamps, nullptr) << cls;
            for (int lamp = 1; lamp <= 5 && !page->second->menu; ++lamp) {
                SObject* one = child(lamps, "warningSymbol0" + std::to_string(lamp));
                ASSERT_NE(one, nullptr) << cls << " lamp " << lamp;
                EXPECT_EQ(one->thread()->frameCount(), 2);
            }
        }
    }
}

TEST_F(GameMovieTest, WeaponPartsStandWhereTheirCodeLooksForThem)
{
    SObject* rifle = instanceOf("Win1873_All");
    const SObject* bolt = child(rifle, "mc_Bolt");
    const SObject* round = child(rifle, "mc_ChamberRound");
    ASSERT_TRUE(bolt && round);
    // The loading poll takes a round within 10 of the bolt + 260 as one
    // offered at the gate; the chambered round stays clear of it.
    EXPECT_LE(round->matrix().tx - bolt->matrix().tx, (260 - 11) * 20);
    EXPECT_GE(round->matrix().tx - bolt->matrix().tx, 200 * 20);
    // The rifle scales the round by 1.5 and back: a height whose 1.5th part
    // is a whole number of twips comes back as it was.
    SRECT roundBounds;
    round->computeBounds(roundBounds, false, true, false);
    EXPECT_EQ((roundBounds.ymax - roundBounds.ymin) % 3, 0);

    SObject* single = instanceOf("SAA_All");
    const SObject* loose = child(single, "mc_ChamberRound");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->matrix().tx, child(single, "mc_EjectorRod")->matrix().tx - 667 * 20);
    EXPECT_FALSE(isVisible(loose));

    SObject* capAndBall = instanceOf("ColtNavy_All");
    EXPECT_FALSE(isVisible(child(capAndBall, "mc_ChamberRound"))) << "the cap starts hidden";
    SObject* cylinder = path(capAndBall, "mc_Crane.mc_Cylinder");
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->thread()->frameCount(), 5);
    EXPECT_STREQ(cylinder->thread()->labelOfFrame(0), "first");
    EXPECT_STREQ(cylinder->thread()->labelOfFrame(4), "last");
    const SObject* front = child(capAndBall, "mc_Cylinder_Front_All");
    for (int k = 1; k <= 6; ++k) {
        const SObject* marker = child(front, "mc_Bullet_0" + std::to_string(k));
        ASSERT_NE(marker, nullptr);
        const double angle = std::atan2(marker->matrix().ty, marker->matrix().tx) * 180 / M_PI;
        const double expected = -90 + 60 * (k - 1);
        EXPECT_NEAR(std::remainder(angle - expected, 360.0), 0, 0.5) << "marker " << k;
    }

    SObject* coach = instanceOf("coachGun_All");
    ASSERT_NE(coach->firstChild(), nullptr);
    EXPECT_NE(nodeName(coach->firstChild()), "mc_Barrels") << "a shell thrown below the barrels needs a child under them";
    SObject* lever = child(coach, "mc_Lever");
    ASSERT_NE(lever, nullptr);
    std::set<std::string> leverLabels;
    for (int frame = 0; frame < lever->thread()->frameCount(); ++frame) {
        if (const char* label = lever->thread()->labelOfFrame(frame))
            leverLabels.insert(label);
    }
    EXPECT_EQ(leverLabels, (std::set<std::string>{"closed", "open"}));

    for (const char* weapon : {"blunderbuss_All", "flintlock_All"}) {
        SObject* ball = child(instanceOf(weapon), "mc_Ball");
        ASSERT_NE(ball, nullptr) << weapon;
        EXPECT_EQ(ball->thread()->frameCount(), 2) << weapon;
    }
    for (const LibraryClip& clip : kWeaponClips) {
        SObject* smoke = child(instanceOf(std::string(clip.cls)), "mc_BarrelSmoke");
        ASSERT_NE(smoke, nullptr) << clip.cls;
        const int frames = smoke->thread()->frameCount();
        EXPECT_STREQ(smoke->thread()->labelOfFrame(frames - 1), "last") << clip.cls;
        EXPECT_GT(child(instanceOf(std::string(clip.cls)), "mc_FireBurst")->thread()->frameCount(), 1) << clip.cls;
    }
}

// Places the weapons' code and their tutorial pages give by number, in the
// weapon clip's own coordinates, where a part must stand as placed (NaN: any).
struct PartAt {
    const char* cls;
    const char* path;
    double x, y;
};

const PartAt kPartsAt[] = {
    {"blunderbuss_All", "mc_PanPrimer", 386, -234},      // the seated cap is where the tutorials prime it
    {"flintlock_All", "mc_PanPrimer", NAN, -307},        // the flask's staging place, its y as placed
    {"ColtNavy_All", "mc_ChamberRound", 236, NAN},       // the cap's seat
    {"ColtNavy_All", "mc_BallRound", 560, NAN},          // the ball's seat: offered at + 150, the tutorials' 710
    {"ColtNavy_All", "mc_PanPrimer", 967, NAN},          // the powder's staging place
    {"ColtNavy_All", "mc_PushRod", 1085.5, NAN},         // the rammer at rest
    {"SAA_All", "mc_EjectorRod", 1035, NAN},             // the rod home; 440 nearer, 595, at its far end
    {"SAA_All", "mc_ChamberRound", 368, NAN},            // the round in its chamber
    {"coachGun_All", "mc_Barrels.mc_Bullet_01", -35, NAN},  // both shells seated
    {"coachGun_All", "mc_Barrels.mc_Bullet_02", -35, NAN},
    {"Win1873_All", "mc_FeedDoor", 210, -89},            // the gate an offered round rises to
};

// Where each weapon's smoke burst starts and the height of its bore: the
// muzzle fire stands there.
struct Muzzle {
    const char* cls;
    double x, y, tolerance;
};

const Muzzle kMuzzles[] = {
    {"blunderbuss_All", 1577, -142, 40},  // the burst's x; the rod turned over the muzzle lies at -142
    {"flintlock_All", 2300, -110, 40},    // likewise, the rod at -110
    {"ColtNavy_All", 1680, -271, 40},     // the burst from 1680 on, at -271
    {"SAA_All", 1480, -271, 40},          // from 1480 on, at -271
    {"Win1873_All", 1650, -140, 150},     // between 1500 and 1800, at -140
    {"coachGun_All", 1679, -103, 40},     // at 1679, -103
};

// The muzzle-loaders' rods: drawn to this x at rotation 0, then turned by
// -180 about their rear end over the muzzle; rammed with the rear end at
// `rammedAt` (the flintlock's rest + 200 when NaN), so that the front reaches
// the breech; the ball is set in the muzzle at its x as placed less `ballSet`;
// the horn pours tipped by 50 degrees at `hornX`, `hornY`.
struct MuzzleLoader {
    const char* cls;
    double pulledOutX, rammedAt, breechX, ballSet, hornX, hornY;
};

const MuzzleLoader kMuzzleLoaders[] = {
    {"blunderbuss_All", 2370, 1211, 386, 200, 1954, -488},  // the breech under the cap
    {"flintlock_All", 3400, NAN, 274, 70, 2514, -340},     // the breech at the pan, where the sparks fly
};

double px(int32_t twips) { return twips / 20.0; }

TEST_F(GameMovieTest, WeaponPartsStandWhereTheirCodeAndTutorialsPutThem)
{
    for (const PartAt& at : kPartsAt) {
        SCOPED_TRACE(std::string(at.cls) + " " + at.path);
        const SObject* part = path(instanceOf(at.cls), at.path);
        ASSERT_NE(part, nullptr);
        if (!std::isnan(at.x))
            EXPECT_NEAR(px(part->matrix().tx), at.x, 0.05);
        if (!std::isnan(at.y))
            EXPECT_NEAR(px(part->matrix().ty), at.y, 0.05);
    }
    for (const Muzzle& muzzle : kMuzzles) {
        const SObject* fire = child(instanceOf(muzzle.cls), "mc_FireBurst");
        ASSERT_NE(fire, nullptr) << muzzle.cls;
        EXPECT_NEAR(px(fire->matrix().tx), muzzle.x, muzzle.tolerance) << muzzle.cls;
        EXPECT_NEAR(px(fire->matrix().ty), muzzle.y, 40) << muzzle.cls;
    }
}

TEST_F(GameMovieTest, MuzzleLoadersRodBallAndHornReachTheirMuzzleAndBreech)
{
    const auto boundsOf = [](const SObject* node) {
        SRECT out;
        node->computeBounds(out, false, true, false);
        return out;
    };
    // Rammed 1000 beyond the place it is set in, the seated ball lies under
    // the body, its whole outline inside the body's drawing; it lies over
    // the rod, which crosses it where it is offered and must not take its
    // touch.
    const auto expectRammedBallHidden = [&](SObject* weapon, const MuzzleLoader& gun) {
        SObject* body = child(weapon, "mc_Body");
        SObject* ball = child(weapon, "mc_Ball");
        const SObject* rod = child(weapon, "mc_Ramrod");
        ASSERT_TRUE(body && ball && rod);
        EXPECT_LT(ball->depth(), body->depth()) << "the ball beneath the barrel";
        EXPECT_LT(rod->depth(), ball->depth()) << "the offered ball over the turned rod";
        ball->thread()->gotoFrame(1);
        const SRECT seated = boundsOf(ball);
        ball->thread()->gotoFrame(0);
        const double radius = (seated.xmax - seated.xmin) / 2.0;
        const double x = (seated.xmin + seated.xmax) / 2.0 - (gun.ballSet + 1000) * 20;
        const double y = (seated.ymin + seated.ymax) / 2.0;
        for (int step = 0; step < 16; ++step) {
            const double angle = step * M_PI / 8;
            const SPOINT point{int32_t(std::lround(x + radius * std::cos(angle))),
                               int32_t(std::lround(y + radius * std::sin(angle)))};
            EXPECT_TRUE(DisplayList::drawingCovers(body, RenderTransform::identity(player), point))
                << "the barrel covers the rammed ball at " << step * 22.5 << " degrees";
        }
    };
    for (const MuzzleLoader& gun : kMuzzleLoaders) {
        SCOPED_TRACE(gun.cls);
        SObject* weapon = instanceOf(gun.cls);
        const SObject* fire = child(weapon, "mc_FireBurst");
        const SObject* rod = child(weapon, "mc_Ramrod");
        const SObject* ball = child(weapon, "mc_Ball");
        const SObject* horn = child(weapon, "mc_Horn");
        ASSERT_TRUE(fire && rod && ball && horn);
        const double muzzleX = px(fire->matrix().tx), muzzleY = px(fire->matrix().ty);
        const SRECT rodBounds = boundsOf(rod);
        EXPECT_EQ(rodBounds.xmin, rod->matrix().tx) << "the rod lies ahead of its rear end";
        const double length = px(rodBounds.xmax - rodBounds.xmin);
        EXPECT_NEAR(gun.pulledOutX - length, muzzleX, 60) << "turned over the muzzle, the rod's front meets it";
        const double rammedAt = std::isnan(gun.rammedAt) ? px(rod->matrix().tx) + 200 : gun.rammedAt;
        EXPECT_NEAR(rammedAt - length, gun.breechX, 80) << "rammed, the rod's front reaches the breech";
        EXPECT_NEAR(px(ball->matrix().tx) - gun.ballSet, muzzleX, 40) << "the ball is set in the muzzle";
        EXPECT_NEAR(px(ball->matrix().ty), muzzleY, 20);
        expectRammedBallHidden(weapon, gun);
        // The horn hangs from its registration point, its spout lowest.
        const double spout = px(boundsOf(horn).ymax - horn->matrix().ty);
        const double angle = 50 * M_PI / 180;
        EXPECT_NEAR(std::hypot(gun.hornX - spout * std::sin(angle) - muzzleX, gun.hornY + spout * std::cos(angle) - muzzleY),
                    0, 80)
            << "tipped to pour, the horn's spout is at the muzzle";
    }
}

TEST_F(GameMovieTest, EachWeaponHasItsWideLayoutsProportionsAndIsSeenWholeThere)
{
    const auto boundsOf = [](const SObject* node) {
        SRECT out;
        node->computeBounds(out, false, true, false);
        return out;
    };
    const std::set<std::string> effects{"mc_FireBurst", "mc_BarrelSmoke", "mc_PanBurst", "mc_MaxSize"};
    for (const WideLayout& layout : kWideLayouts) {
        SCOPED_TRACE(std::string(layout.cls));
        const SObject* weapon = instanceOf(std::string(layout.cls));
        ASSERT_NE(weapon, nullptr);
        const SRECT whole = boundsOf(weapon);
        const double width = px(whole.xmax - whole.xmin), height = px(whole.ymax - whole.ymin);
        EXPECT_NEAR(width / height, layout.width / layout.height, 0.005 * layout.width / layout.height)
            << "the menus set width and height apart";
        // The menus give the clip the layout's width: every part it shows at
        // first is then on the stage.
        const double scale = layout.width / width;
        for (const SObject* part = weapon->firstChild(); part; part = part->nextSibling()) {
            const std::string name = nodeName(part);
            if (effects.count(name) || name.find("hitbox") != std::string::npos || !isVisible(part))
                continue;
            const SRECT own = boundsOf(part);
            if (own.xmin == whole.xmin && own.xmax == whole.xmax && own.ymin == whole.ymin && own.ymax == whole.ymax)
                continue;  // the clear frame that sets the proportions
            EXPECT_GE(layout.x + scale * px(own.xmin), 0) << name;
            EXPECT_LE(layout.x + scale * px(own.xmax), 1024) << name;
            EXPECT_GE(layout.y + scale * px(own.ymin), 0) << name;
            EXPECT_LE(layout.y + scale * px(own.ymax), 768) << name;
        }
    }
}

// The cap-and-ball revolver's gate works on the chambers of its cylinder:
// the chamber at the gate lies on the rammer's line at y -75, the one under
// the hammer where the tutorials seat the cap that fires; caps seat at the
// cylinder's rear (236) and are offered 350 behind it, balls seat at its
// mouth (560), and the powder pours at 824 with its spout at the mouth.
TEST_F(GameMovieTest, TheCapRevolversCapsPowderAndBallsLieOnItsCylinder)
{
    const auto boxOf = [](const SObject* node) {
        SRECT out;
        node->computeBounds(out, false, true, false);
        return out;
    };
    SObject* revolver = instanceOf("ColtNavy_All");
    ASSERT_NE(revolver, nullptr);
    SObject* crane = child(revolver, "mc_Crane");
    ASSERT_NE(crane, nullptr);
    // The cylinder in the revolver's coordinates.
    SRECT side = boxOf(child(crane, "mc_Cylinder"));
    side.xmin += crane->matrix().tx, side.xmax += crane->matrix().tx;
    side.ymin += crane->matrix().ty, side.ymax += crane->matrix().ty;
    const auto onCylinder = [&](double x, double y, double slack) {
        return x * 20 >= side.xmin - slack * 20 && x * 20 <= side.xmax + slack * 20 && y * 20 >= side.ymin
               && y * 20 <= side.ymax;
    };
    const struct {
        const char* what;
        double x, y;
    } seats[] = {{"the cap at the gate", 236, -75}, {"the cap under the hammer", 236, -335.55},
                 {"the ball at the gate", 560, -75}};
    for (const auto& seat : seats)
        EXPECT_TRUE(onCylinder(seat.x, seat.y, 0)) << seat.what;
    EXPECT_NEAR(px(side.xmin), 236, 10) << "caps seat on the nipples at the cylinder's rear";
    EXPECT_NEAR(px(side.xmax), 560, 10) << "balls seat in the chambers' mouths";
    for (const char* name : {"mc_ChamberRound", "mc_BallRound", "mc_PushRod", "mc_PanPrimer"})
        EXPECT_NEAR(px(child(revolver, name)->matrix().ty), -75, 0.05) << name << " on the gate's line";

    // Offered 350 behind its seat, the cap waits in the air behind the
    // frame, not on the grip.
    SObject* body = child(revolver, "mc_Body");
    const SRECT cap = boxOf(child(revolver, "mc_ChamberRound"));
    for (const double x : {cap.xmin, cap.xmax})
        for (const double y : {cap.ymin, cap.ymax}) {
            const SPOINT corner{int32_t(x - 350 * 20), int32_t(y)};
            EXPECT_FALSE(DisplayList::drawingCovers(body, RenderTransform::identity(player), corner))
                << "the offered cap on the body at " << corner.x / 20.0 << ", " << corner.y / 20.0;
        }
    // Pouring at 824, the flask's spout is at the chambers' mouths.
    SObject* powder = child(revolver, "mc_PanPrimer");
    const double spout = px(boxOf(powder).xmin - powder->matrix().tx);
    EXPECT_NEAR(824 + spout, 560, 15);

    // Each chamber's cap and ball, shown once it has them, on the cylinder's
    // rear and front.
    for (const auto& [holder, x] : {std::pair<const char*, double>{"mc_Bullets", 236}, {"mc_Balls", 560}}) {
        SObject* group = child(crane, holder);
        ASSERT_NE(group, nullptr) << holder;
        for (const SObject* one = group->firstChild(); one; one = one->nextSibling()) {
            SRECT own = boxOf(one);
            const double middleX = px((own.xmin + own.xmax) / 2 + crane->matrix().tx);
            const double middleY = px((own.ymin + own.ymax) / 2 + crane->matrix().ty);
            EXPECT_NEAR(middleX, x, 30) << holder << " " << nodeName(one);
            EXPECT_TRUE(onCylinder(middleX, middleY, 30)) << holder << " " << nodeName(one);
        }
    }
}

// A weapon's shot as its code makes it, in the clip's coordinates: the
// tight layout's x, y, width and height; the recoil, which kicks the gun back
// by its width over `kickDivisor` and turns it by `turn` degrees about its
// registration point; the puff, placed from `puffFrom` to `puffTo` on the
// bore's `puffY`, sized `puffWidth` x `puffHeight` and drifting `drift`
// forward.
struct ShotOf {
    const char* cls;
    double tightX, tightY, tightWidth, tightHeight;
    double kickDivisor, turn;
    double puffFrom, puffTo, puffY, puffWidth, puffHeight, drift;
};

const ShotOf kShots[] = {
    {"blunderbuss_All", -13, 275, 2483.25, 1580.6, 20, -7, 1577, 1577, -32, 4643, 2228, 200},
    {"ColtNavy_All", 150, 260, 2367.55, 2230.2, 20, -7, 1680, 1880, -271, 2621.2, 1258.2, 300},
    {"SAA_All", 212, 296, 2677.95, 2876.45, 20, -7, 1480, 1680, -271, 2621.2, 1258.2, 300},
    {"Win1873_All", 286, 269, 7562.9, 3300.5, 60, -3, 1500, 1800, -140, 1635.6, 785.1, 300},
    {"flintlock_All", 98, 330, 5407.25, 2147.5, 20, -7, 2300, 2300, -103, 2183, 1048, 300},
    {"coachGun_All", 205, 338, 3959.7, 2112.5, 18, -8, 1679, 1679, -103, 2183, 1048, 300},
};

struct Box {
    double left, top, right, bottom;
    bool meets(const Box& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

TEST_F(GameMovieTest, EveryShotLiesOnTheStageClearOfTheGearAndZoomButtons)
{
    const auto boxOf = [](const SObject* node) {
        SRECT out;
        node->computeBounds(out, false, true, false);
        return Box{px(out.xmin), px(out.ymin), px(out.xmax), px(out.ymax)};
    };
    const auto join = [](Box a, const Box& b) {
        return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    };
    // What a child shows over all its frames, in its parent's coordinates.
    const auto everyFrame = [&](SObject* node) {
        Box all = boxOf(node);
        for (int frame = 1; frame < node->thread()->frameCount(); ++frame) {
            node->thread()->gotoFrame(frame);
            all = join(all, boxOf(node));
        }
        node->thread()->gotoFrame(0);
        return all;
    };
    // The puff's clouds over its frames, as shares of its clear frame.
    SObject* puff = instanceOf("muzzleSmoke_PuffRight");
    ASSERT_NE(puff, nullptr);
    const Box frameBox = boxOf(puff->firstChild());
    Box clouds{1e9, 1e9, -1e9, -1e9};
    for (int frame = 0; frame < puff->thread()->frameCount(); ++frame) {
        puff->thread()->gotoFrame(frame);
        for (const SObject* cloud = puff->firstChild()->nextSibling(); cloud; cloud = cloud->nextSibling())
            clouds = join(clouds, boxOf(cloud));
    }
    const double puffWide = frameBox.right - frameBox.left, puffHigh = frameBox.bottom - frameBox.top;

    showMainFrame(6);
    const auto button = [&](const char* name) { return boxOf(child(game->displayNode(), name)); };
    const Box gear = button("gear_Settings"), zoomIn = button("zoomIn"), zoomOut = button("zoomOut");
    for (const ShotOf& shot : kShots) {
        SCOPED_TRACE(shot.cls);
        SObject* weapon = instanceOf(shot.cls);
        ASSERT_NE(weapon, nullptr);
        const Box whole = boxOf(weapon);
        const WideLayout& wide = *std::find_if(kWideLayouts.begin(), kWideLayouts.end(),
                                               [&](const WideLayout& layout) { return layout.cls == shot.cls; });
        std::vector<std::pair<std::string, Box>> inks;
        for (const char* effect : {"mc_FireBurst", "mc_BarrelSmoke"})
            inks.emplace_back(effect, everyFrame(child(weapon, effect)));
        // Mirrored by every other shot, the puff reaches as far up as down.
        const double across = shot.puffWidth / puffWide, upDown = shot.puffHeight / puffHigh;
        const double reach = std::max(-clouds.top, clouds.bottom) * upDown;
        inks.emplace_back("puff", Box{shot.puffFrom + clouds.left * across, shot.puffY - reach,
                                      shot.puffTo + shot.drift + clouds.right * across, shot.puffY + reach});
        struct Layout {
            const char* name;
            double x, y, width;
            Box shown;
            bool wholly;
        };
        const Layout layouts[] = {
            {"wide", wide.x, wide.y, wide.width, zoomIn, true},
            {"tight", shot.tightX, shot.tightY, shot.tightWidth, zoomOut, false},
        };
        for (const Layout& layout : layouts) {
            const double scale = layout.width / (whole.right - whole.left);
            // Right-handed, then mirrored about the stage's middle with the
            // buttons at the left edge; at rest, then at the recoil's end.
            for (const int facing : {1, -1}) {
                const auto mirrored = [&](Box b) {
                    return facing > 0 ? b : Box{1024 - b.right, b.top, 1024 - b.left, b.bottom};
                };
                const Box buttons[] = {mirrored(gear), mirrored(layout.shown)};
                for (const bool kicked : {false, true}) {
                    const double turn = kicked ? facing * shot.turn * M_PI / 180 : 0;
                    const double x = (facing > 0 ? layout.x : 1024 - layout.x) - (kicked ? facing * layout.width / shot.kickDivisor : 0);
                    for (const auto& [name, ink] : inks) {
                        Box on{1e9, 1e9, -1e9, -1e9};
                        for (const double u : {ink.left, ink.right})
                            for (const double v : {ink.top, ink.bottom}) {
                                const double sx = facing * scale * u, sy = scale * v;
                                const double stageX = x + sx * std::cos(turn) - sy * std::sin(turn);
                                const double stageY = layout.y + sx * std::sin(turn) + sy * std::cos(turn);
                                on = join(on, Box{stageX, stageY, stageX, stageY});
                            }
                        const std::string where = std::string(layout.name) + (facing > 0 ? " right-handed " : " left-handed ")
                                                  + (kicked ? "kicked " : "at rest ") + name;
                        if (layout.wholly)
                            EXPECT_TRUE(on.left >= 0 && on.right <= 1024 && on.top >= 0 && on.bottom <= 768)
                                << where << " at " << on.left << ", " << on.top << " to " << on.right << ", " << on.bottom;
                        for (const Box& b : buttons)
                            EXPECT_FALSE(on.meets(b)) << where << " under a button at " << b.left << ", " << b.top;
                    }
                }
            }
        }
    }
}

TEST_F(GameMovieTest, WeaponPartsAreDrawnWithinTheirWeaponAndTouchAreasLieAboveTheirParts)
{
    const auto boundsOf = [](const SObject* node) {
        SRECT out;
        node->computeBounds(out, false, true, false);
        return out;
    };
    for (const LibraryClip& clip : kWeaponClips) {
        SCOPED_TRACE(std::string(clip.cls));
        const SObject* weapon = instanceOf(std::string(clip.cls));
        ASSERT_NE(weapon, nullptr);
        const SRECT whole = boundsOf(weapon);
        std::map<std::string, const SObject*> parts;
        for (const SObject* part = weapon->firstChild(); part; part = part->nextSibling()) {
            if (nodeName(part) == "-")
                continue;
            parts[nodeName(part)] = part;
            const SRECT own = boundsOf(part);
            ASSERT_FALSE(own.isEmpty()) << nodeName(part);
            EXPECT_TRUE(own.xmin >= whole.xmin && own.xmax <= whole.xmax && own.ymin >= whole.ymin && own.ymax <= whole.ymax)
                << nodeName(part);
        }
        for (const auto& [name, area] : parts) {
            if (name.rfind("mc_hitbox_", 0) != 0)
                continue;
            const auto part = parts.find("mc_" + name.substr(10));
            if (part == parts.end())
                continue;
            // The rifle's lever takes the touch that begins on it and lets
            // the rest of it through to its area beneath.
            const bool partOnTop = std::string(clip.cls) == "Win1873_All" && name == "mc_hitbox_Lever";
            if (partOnTop)
                EXPECT_LT(area->depth(), part->second->depth()) << name << " below its part";
            else
                EXPECT_GT(area->depth(), part->second->depth()) << name << " above its part";
            const SRECT a = boundsOf(area), b = boundsOf(part->second);
            EXPECT_TRUE(a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax) << name << " over its part";
        }
    }
}

}
}

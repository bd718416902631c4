// BitmapData.draw and drawWithQuality as the movie's code calls them: a
// bitmap's pixels under matrices, colour transforms and clips; a sprite's
// subtree drawn where the matrix puts it whatever its own place and
// visibility, with the nodes' stage state untouched; a bitmap drawn into
// itself; the qualities' anti-aliasing; the errors in the order the
// arguments are checked; the blend modes against cairo and numpy; content
// no security context names refused; the resampled copy of the pixels; a
// subtree under matrices against the stage's software frame of it;
// applyFilter against the same filter through a cached sprite; and a cached
// mask's alpha over a cached sprite, its drawings composed by cairo.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "gmock/gmock.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/EventTestSupport.h"
#include "tests/player/render/raster/CairoOperators.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using testing::HasSubstr;

constexpr int32_t kSandboxRemote = 0;
// The blend mode code of "normal".
constexpr int32_t kNormal = 1;

class BitmapDataDrawApiTest : public EventApiFixture {
protected:
    static constexpr size_t kMaxArguments = 12;

    void SetUp() override
    {
        EventApiFixture::SetUp();
        showTree();
        movie->setSecurityContext(hold(player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.1/m.swf", nullptr), kSandboxRemote, 10, true, false)));
    }

    PlayerCodeContext* movieCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom uintValue(uint32_t value) { return razuvez::VmCore::atomFromUint32(value); }
    Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }

    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        CodeContextScope scope(core, movieCode());
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[kMaxArguments + 1] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return hold(razuvez::atomObject(classObject->construct(int32_t(arguments.size()), argv)))->toAtom();
    }
    Atom bitmapData(int32_t width, int32_t height, bool transparent = true, uint32_t fill = 0)
    {
        return construct(classes::zephyl_display_BitmapData, {razuvez::intAtom(width), razuvez::intAtom(height),
                                                              razuvez::booleanAtom(transparent), uintValue(fill)});
    }
    Atom matrix(double a, double b, double c, double d, double tx, double ty)
    {
        return construct(classes::zephyl_geom_Matrix,
                         {number(a), number(b), number(c), number(d), number(tx), number(ty)});
    }
    Atom rect(double x, double y, double w, double h)
    {
        return construct(classes::zephyl_geom_Rectangle, {number(x), number(y), number(w), number(h)});
    }
    Atom colorTransform(double redMultiplier, double alphaMultiplier)
    {
        return construct(classes::zephyl_geom_ColorTransform,
                         {number(redMultiplier), number(1), number(1), number(alphaMultiplier)});
    }

    // The method called as the movie's code; its error's text, else "".
    std::string run(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        Atom argv[kMaxArguments + 1] = {object};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, movieCode());
            razuvez::atomObject(get(object, name))->call(int32_t(arguments.size()), argv);
        });
        return error.raised ? error.text : "";
    }

    void set(Atom object, const char* name, Atom value)
    {
        CodeContextScope scope(core, movieCode());
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    // A sprite the movie's code made with a square of the colour drawn at
    // (x, y) in its own space.
    Atom square(uint32_t rgb, double x, double y, double side)
    {
        const Atom sprite = construct(classes::zephyl_display_Sprite);
        const Atom graphics = get(sprite, "graphics");
        EXPECT_EQ(run(graphics, "beginFill", {uintValue(rgb), number(1)}), "");
        EXPECT_EQ(run(graphics, "drawRect", {number(x), number(y), number(side), number(side)}), "");
        return sprite;
    }
    // A sprite with a rectangle of the colour and alpha at its origin.
    Atom rectangle(uint32_t rgb, double alpha, double width, double height)
    {
        const Atom sprite = construct(classes::zephyl_display_Sprite);
        const Atom graphics = get(sprite, "graphics");
        EXPECT_EQ(run(graphics, "beginFill", {uintValue(rgb), number(alpha)}), "");
        EXPECT_EQ(run(graphics, "drawRect", {number(0), number(0), number(width), number(height)}), "");
        return sprite;
    }
    // A cached sprite at (6, 8) of a blue square 44 px wide and a rectangle
    // of 0.6 alpha over its right half: a mask's product shows in both.
    // Without a drawing of its own, the sprite keeps its surface when it
    // moves.
    Atom twoPartSprite()
    {
        const Atom sprite = construct(classes::zephyl_display_Sprite);
        const Atom faint = rectangle(0xe04000, 0.6, 20, 44);
        set(faint, "x", number(24));
        EXPECT_EQ(run(sprite, "addChild", {square(0x2060e0, 0, 0, 44)}), "");
        EXPECT_EQ(run(sprite, "addChild", {faint}), "");
        set(sprite, "x", number(6));
        set(sprite, "y", number(8));
        set(sprite, "cacheAsBitmap", razuvez::trueAtom);
        return sprite;
    }
    // A cached sprite of a 36 px square whose alpha falls from 1 at its left
    // side to 0 at its right.
    Atom alphaGradientSquare()
    {
        // The gradient square's side in pixels, which a gradient's matrix scales.
        constexpr double kGradientSide = 1638.4;
        const Atom sprite = construct(classes::zephyl_display_Sprite);
        const Atom graphics = get(sprite, "graphics");
        EXPECT_EQ(run(graphics, "beginGradientFill",
                      {string("linear"), array({uintValue(0), uintValue(0)}), array({number(1), number(0)}),
                       array({number(0), number(255)}), matrix(36 / kGradientSide, 0, 0, 36 / kGradientSide, 18, 18)}),
                  "");
        EXPECT_EQ(run(graphics, "drawRect", {number(0), number(0), number(36), number(36)}), "");
        set(sprite, "cacheAsBitmap", razuvez::trueAtom);
        return sprite;
    }
    Atom circle(uint32_t rgb, double x, double y, double radius)
    {
        const Atom sprite = construct(classes::zephyl_display_Sprite);
        const Atom graphics = get(sprite, "graphics");
        EXPECT_EQ(run(graphics, "beginFill", {uintValue(rgb), number(1)}), "");
        EXPECT_EQ(run(graphics, "drawCircle", {number(x), number(y), number(radius)}), "");
        return sprite;
    }

    static BitmapDataCore& coreOf(Atom bitmap)
    {
        return *static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core();
    }
    static SObject* nodeOf(Atom object)
    {
        return static_cast<DisplayObjectObject*>(razuvez::atomObject(object))->displayNode();
    }
    // Stored words, row by row.
    static std::vector<uint32_t> wordsOf(Atom bitmap)
    {
        BitmapDataCore& core = coreOf(bitmap);
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < core.getHeight(); ++y)
            words.insert(words.end(), core.rowAddress(y), core.rowAddress(y) + core.getWidth());
        return words;
    }
    static void setWords(Atom bitmap, const std::vector<uint32_t>& words)
    {
        BitmapDataCore& core = coreOf(bitmap);
        for (int32_t y = 0; y < core.getHeight(); ++y)
            std::copy_n(words.begin() + int64_t(y) * core.getWidth(), core.getWidth(), core.rowAddress(y));
    }
    static uint32_t word(Atom bitmap, int32_t x, int32_t y) { return coreOf(bitmap).rowAddress(y)[x]; }
    // The rectangle of words that are not the fill, as x0 y0 x1 y1 (x1, y1
    // past the last), or "none".
    static std::string inkBox(Atom bitmap, uint32_t fill)
    {
        BitmapDataCore& core = coreOf(bitmap);
        int32_t x0 = core.getWidth(), y0 = core.getHeight(), x1 = 0, y1 = 0;
        for (int32_t y = 0; y < core.getHeight(); ++y) {
            for (int32_t x = 0; x < core.getWidth(); ++x) {
                if (core.rowAddress(y)[x] == fill)
                    continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
        if (x1 == 0)
            return "none";
        return std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1);
    }
    Atom array(std::initializer_list<Atom> values)
    {
        return razuvez::ArrayClass::of(toplevel)->newArrayFromValues(values.begin(), uint32_t(values.size()))->toAtom();
    }
    // The stage's software frame of the movie as it stands, painted whole
    // at factor 4 over white: width x height words.
    std::vector<uint32_t> stageFrame(int32_t width, int32_t height)
    {
        DisplayList* list = root->getTargetDisplayList();
        RenderTarget* stage = list->stageTarget();
        const Atom screen = bitmapData(width, height, false, 0xffffffff);
        coreOf(screen).syncToPlatformBitmap();
        StageMatrixRequest request;
        request.frame = SRECT{0, width * 20, 0, height * 20};
        request.view = SRECT{0, width, 0, height};
        request.shift = 2;
        list->computeStageMatrix(request);
        stage->setAntialiasFactor(4);
        stage->setSurface(coreOf(screen).surface());
        list->invalidateStage();
        list->renderFrame();
        stage->setSurface(nullptr);
        return wordsOf(screen);
    }
    // The largest difference of the two words' channels.
    static int32_t channelDistance(uint32_t a, uint32_t b)
    {
        int32_t largest = 0;
        for (int32_t shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(int32_t(a >> shift & 0xff) - int32_t(b >> shift & 0xff)));
        return largest;
    }
    // A 4 x 4 opaque bitmap whose pixel (x, y) is 0xff000000 | (x << 16) | (y << 8) | 0x40.
    Atom ramp()
    {
        const Atom made = bitmapData(4, 4, false);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                coreOf(made).setPixel32(x, y, 0xff000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40);
        return made;
    }
};

// A bitmap's pixels where the matrix puts them: at identity a copy, moved
// by whole pixels, doubled without smoothing, through a colour transform,
// and only inside the clip.
TEST_F(BitmapDataDrawApiTest, ABitmapIsDrawnThroughItsMatrixColourAndClip)
{
    const Atom source = ramp();
    struct Case {
        const char* what;
        std::function<std::vector<Atom>()> arguments;
        int32_t x, y;
        uint32_t expected;
    } const cases[] = {
        {"identity", [&] { return std::vector<Atom>{source}; }, 3, 2, 0xff030240},
        {"moved by (2, 3)", [&] { return std::vector<Atom>{source, matrix(1, 0, 0, 1, 2, 3)}; }, 5, 5, 0xff030240},
        {"doubled", [&] { return std::vector<Atom>{source, matrix(2, 0, 0, 2, 0, 0)}; }, 7, 5, 0xff030240},
        {"red halved",
         [&] { return std::vector<Atom>{source, razuvez::nullObjectAtom, colorTransform(0.5, 1)}; }, 3, 2,
         0xff010240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Atom target = bitmapData(8, 8, false, 0xffffffff);
        const std::vector<Atom> arguments = c.arguments();
        Atom argv[kMaxArguments + 1] = {target};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, movieCode());
            razuvez::atomObject(get(target, "draw"))->call(int32_t(arguments.size()), argv);
        });
        ASSERT_FALSE(error.raised) << error.text;
        EXPECT_EQ(word(target, c.x, c.y), c.expected);
    }
    const Atom clipped = bitmapData(8, 8, false, 0xffffffff);
    ASSERT_EQ(run(clipped, "draw", {source, razuvez::nullObjectAtom, razuvez::nullObjectAtom,
                                     razuvez::nullObjectAtom, rect(1, 1, 2, 2)}),
              "");
    EXPECT_EQ(inkBox(clipped, 0xffffffff), "1 1 3 3");
}

// Drawn into itself at identity the pixels stay as they were, and the
// change is still reported to what shows them.
TEST_F(BitmapDataDrawApiTest, ABitmapDrawnIntoItselfStaysAndIsStillReported)
{
    const Atom self = ramp();
    const std::vector<uint32_t> before = wordsOf(self);
    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    const SRECT changed =
        coreOf(self).drawBitmapData(coreOf(self), identity, ColorTransform{}, kNormal, SRECT{0, 4, 0, 4}, false, 1);
    EXPECT_EQ(wordsOf(self), before);
    EXPECT_EQ(changed.xmin, 0);
    EXPECT_EQ(changed.xmax, 4);
    EXPECT_EQ(changed.ymin, 0);
    EXPECT_EQ(changed.ymax, 4);
}

// A sprite's subtree drawn where the matrix puts it: its own place and
// visibility do not count, a child stands at its own place inside it, and
// the nodes keep their stage bounds and flags.
TEST_F(BitmapDataDrawApiTest, ASubtreeIsDrawnWhereTheMatrixPutsItAndTheStageStateStays)
{
    const Atom parent = square(0xff0000, 0, 0, 4);
    const Atom child = square(0x0000ff, 0, 0, 2);
    ASSERT_EQ(run(parent, "addChild", {child}), "");
    set(child, "x", number(6));
    set(parent, "x", number(40));
    set(parent, "visible", razuvez::falseAtom);
    const SRECT parentBounds = nodeOf(parent)->bounds();
    const SRECT childBounds = nodeOf(child)->bounds();
    const Atom target = bitmapData(16, 8, true, 0);
    ASSERT_EQ(run(target, "draw", {parent, matrix(1, 0, 0, 1, 1, 1)}), "");
    EXPECT_EQ(word(target, 1, 1), 0xffff0000);
    EXPECT_EQ(word(target, 4, 4), 0xffff0000);
    EXPECT_EQ(word(target, 7, 1), 0xff0000ff);
    EXPECT_EQ(word(target, 8, 2), 0xff0000ff);
    EXPECT_EQ(inkBox(target, 0), "1 1 9 5");
    EXPECT_FALSE(nodeOf(parent)->hasFlags(SObject::kVisible)) << "the draw shows it only for itself";
    EXPECT_EQ(nodeOf(parent)->bounds().xmin, parentBounds.xmin);
    EXPECT_EQ(nodeOf(parent)->bounds().xmax, parentBounds.xmax);
    EXPECT_EQ(nodeOf(child)->bounds().xmin, childBounds.xmin);
    EXPECT_EQ(nodeOf(child)->bounds().ymax, childBounds.ymax);
}

// "low" draws at one sample a pixel, so a circle's edge has only whole
// pixels; "high" and "best" blend the edge; the colour transform reaches
// the subtree's fills.
TEST_F(BitmapDataDrawApiTest, TheQualityDecidesTheEdgesAndTheColourReachesTheFills)
{
    const Atom round = circle(0x00ff00, 8, 8, 6);
    struct Case {
        const char* quality;
        bool partial;
    } const cases[] = {{"low", false}, {"medium", true}, {"high", true}, {"best", true}, {"16x16linear", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const Atom target = bitmapData(16, 16, true, 0);
        ASSERT_EQ(run(target, "drawWithQuality", {round, razuvez::nullObjectAtom, razuvez::nullObjectAtom,
                                                   razuvez::nullObjectAtom, razuvez::nullObjectAtom,
                                                   razuvez::falseAtom, string(c.quality)}),
                  "");
        std::set<uint32_t> alphas;
        for (uint32_t w : wordsOf(target))
            alphas.insert(w >> 24);
        EXPECT_EQ(alphas.size() > 2, c.partial) << alphas.size() << " alpha levels";
        EXPECT_EQ(word(target, 8, 8), 0xff00ff00);
    }
    const Atom faded = bitmapData(16, 16, true, 0);
    ASSERT_EQ(run(faded, "draw", {round, razuvez::nullObjectAtom, colorTransform(1, 0.5)}), "");
    EXPECT_NEAR(double(word(faded, 8, 8) >> 24), 128, 1);
}

// The numpy reference's blend of each source word onto its destination.
std::vector<uint32_t> numpyBlend(const char* mode, const std::vector<uint32_t>& sources,
                                 const std::vector<uint32_t>& destinations)
{
    std::string command =
        std::string(VYR_API_PYTHON) + " " + VYR_API_REFERENCES + "/blend_modes_reference.py " + mode;
    char pair[24];
    for (size_t i = 0; i < sources.size(); ++i) {
        std::snprintf(pair, sizeof pair, " %08x:%08x", sources[i], destinations[i]);
        command += pair;
    }
    std::vector<uint32_t> out;
    FILE* answer = popen(command.c_str(), "r");
    if (!answer) {
        ADD_FAILURE() << command;
        return out;
    }
    unsigned word = 0;
    while (std::fscanf(answer, "%x", &word) == 1)
        out.push_back(word);
    EXPECT_EQ(pclose(answer), 0) << command;
    return out;
}

// A draw's blend mode composites what it draws onto the bitmap's pixels as
// one layer, a subtree and a bitmap alike: judged by cairo's operator where
// cairo has the mode, else by the numpy reference, over destinations of
// every alpha, from an opaque and a half-transparent source.
TEST_F(BitmapDataDrawApiTest, TheBlendModeCompositesTheDrawingOntoThePixels)
{
    const std::vector<uint32_t> destinations = {0xff204080, 0x80402010, 0x40101030,
                                                0x00000000, 0xffffffff, 0xc0c08040};
    const auto width = int32_t(destinations.size());
    struct Mode {
        const char* name;
        std::optional<cairo_operator_t> op;
    } const modes[] = {
        {"normal", CAIRO_OPERATOR_OVER},         {"layer", CAIRO_OPERATOR_OVER},
        {"multiply", CAIRO_OPERATOR_MULTIPLY},   {"screen", CAIRO_OPERATOR_SCREEN},
        {"lighten", CAIRO_OPERATOR_LIGHTEN},     {"darken", CAIRO_OPERATOR_DARKEN},
        {"difference", CAIRO_OPERATOR_DIFFERENCE}, {"add", CAIRO_OPERATOR_ADD},
        {"subtract", std::nullopt},              {"invert", std::nullopt},
        {"alpha", CAIRO_OPERATOR_DEST_IN},       {"erase", CAIRO_OPERATOR_DEST_OUT},
        {"overlay", CAIRO_OPERATOR_OVERLAY},     {"hardlight", CAIRO_OPERATOR_HARD_LIGHT},
        // Without a shader program the shader mode is normal.
        {"shader", CAIRO_OPERATOR_OVER},
    };
    const Atom none = razuvez::nullObjectAtom;
    for (const auto& [rgb, alpha] : {std::pair{0xff8000u, 1.0}, std::pair{0x3366ccu, 0.5}}) {
        const Atom sprite = rectangle(rgb, alpha, width, 1);
        // What the sprite paints onto nothing is the source of every blend.
        const Atom painted = bitmapData(width, 1, true, 0);
        ASSERT_EQ(run(painted, "draw", {sprite}), "");
        const std::vector<uint32_t> sources = wordsOf(painted);
        for (const Mode& mode : modes) {
            const std::vector<uint32_t> expected =
                mode.op ? cairoBlend(sources, destinations, *mode.op) : numpyBlend(mode.name, sources, destinations);
            ASSERT_EQ(expected.size(), destinations.size());
            for (const auto& [what, source] : {std::pair{"a sprite", sprite}, std::pair{"a bitmap", painted}}) {
                SCOPED_TRACE(std::string(mode.name) + ", " + what + ", alpha " + std::to_string(alpha));
                const Atom target = bitmapData(width, 1, true, 0);
                setWords(target, destinations);
                ASSERT_EQ(run(target, "draw", {source, none, none, string(mode.name)}), "");
                const std::vector<uint32_t> blended = wordsOf(target);
                for (size_t i = 0; i < blended.size(); ++i) {
                    for (int shift = 0; shift < 32; shift += 8) {
                        EXPECT_LE(std::abs(int(blended[i] >> shift & 0xff) - int(expected[i] >> shift & 0xff)), 2)
                            << std::hex << sources[i] << " onto " << destinations[i] << ": " << blended[i]
                            << " against " << expected[i];
                    }
                }
            }
        }
    }
}

// The checks in the order the arguments come, before anything is drawn.
TEST_F(BitmapDataDrawApiTest, WrongSourcesBlendModesAndQualitiesAreRefused)
{
    const Atom target = bitmapData(4, 4);
    const Atom disposed = bitmapData(4, 4);
    ASSERT_EQ(run(disposed, "dispose", {}), "");
    const Atom none = razuvez::nullObjectAtom;
    struct Case {
        const char* what;
        const char* method;
        std::vector<Atom> arguments;
        const char* error;
    } const cases[] = {
        {"null source", "draw", {none}, "Error #2005"},
        {"a string", "draw", {string("pixels")}, "Error #2005"},
        {"a disposed bitmap", "draw", {disposed}, "Error #2005"},
        {"an unknown blend mode", "draw", {ramp(), none, none, string("Normal")}, "Error #2008"},
        {"an unknown quality", "drawWithQuality", {ramp(), none, none, none, none, razuvez::falseAtom, string("4x4")},
         "Error #2004"},
        {"a known blend mode", "draw", {ramp(), none, none, string("multiply")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Atom argv[kMaxArguments + 1] = {target};
        std::copy(c.arguments.begin(), c.arguments.end(), argv + 1);
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, movieCode());
            razuvez::atomObject(get(target, c.method))->call(int32_t(c.arguments.size()), argv);
        });
        if (*c.error)
            EXPECT_THAT(error.text, HasSubstr(c.error));
        else
            EXPECT_FALSE(error.raised) << error.text;
    }
}

// Content whose movie and maker no security context names is refused with code 4
// and "unknown URL", where an open check would have drawn it.
TEST_F(BitmapDataDrawApiTest, ContentOfNoKnownOriginIsRefused)
{
    const Atom sprite = square(0xff0000, 0, 0, 4);
    const Atom target = bitmapData(4, 4, true, 0);
    SecurityContext* requester = movie->securityContext();
    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    BitmapDataCore::DrawRefusal refusal;
    EXPECT_EQ(coreOf(target).drawDisplayObject(requester, *nodeOf(sprite), identity, ColorTransform{}, kNormal,
                                               SRECT{0, 4, 0, 4}, refusal, -1, 0, false),
              0);
    EXPECT_EQ(word(target, 1, 1), 0xffff0000);
    movie->setSecurityContext(nullptr);
    static_cast<DisplayObjectObject*>(razuvez::atomObject(sprite))->setCreatorContext(nullptr);
    coreOf(target).setPixel32(1, 1, 0);
    EXPECT_EQ(coreOf(target).drawDisplayObject(requester, *nodeOf(sprite), identity, ColorTransform{}, kNormal,
                                               SRECT{0, 4, 0, 4}, refusal, -1, 0, false),
              BitmapDataCore::kDrawRefused);
    EXPECT_EQ(refusal.code, 4);
    EXPECT_STREQ(refusal.url, "unknown URL");
    EXPECT_EQ(word(target, 1, 1), 0u) << "nothing drawn";
    movie->setSecurityContext(requester);
}

// A Loader's record of a load, as the fixture gives it.
class RecordedLoad final : public LoaderLink {
public:
    explicit RecordedLoad(const LoadRecord& record) : m_record(record) {}
    bool hasLoader() const override { return true; }
    void dispatchSecurityError(int32_t, const char*) override {}
    void dispatchOpen() override {}
    void dispatchProgress(int32_t, int32_t) override {}
    void setLoaderBytesTotal(int32_t) override {}
    void reportLocalizedWarning(int32_t, int32_t, const char*) override {}
    int32_t accessQuery(const SObject&, LoadRecord& record) const override
    {
        record = m_record;
        return kRecordDecides;
    }

private:
    LoadRecord m_record;
};

// What decides whether an object may be read: the code that made its
// script object, over the movie it belongs to; and for a loaded movie's
// root, its Loader's record of the load over both.
TEST_F(BitmapDataDrawApiTest, ContentAnswersToItsMakerAndALoadedRootToItsLoad)
{
    SecurityContext* requester = movie->securityContext();
    SecurityContext* other = hold(player->securityContexts().createContext(
        UrlResolution::fromString("http://127.0.0.2/other.swf", nullptr), kSandboxRemote, 10, true, false));
    const Atom sprite = square(0xff0000, 0, 0, 4);
    SObject& node = *nodeOf(sprite);
    auto* script = static_cast<DisplayObjectObject*>(razuvez::atomObject(sprite));
    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    const auto draw = [&](BitmapDataCore::DrawRefusal& refusal) {
        const Atom target = bitmapData(4, 4, true, 0);
        return coreOf(target).drawDisplayObject(requester, node, identity, ColorTransform{}, kNormal,
                                                SRECT{0, 4, 0, 4}, refusal, -1, 0, false);
    };
    BitmapDataCore::DrawRefusal refusal;
    ASSERT_EQ(draw(refusal), 0) << "made by the movie's own code";

    script->setCreatorContext(other);
    ASSERT_EQ(draw(refusal), BitmapDataCore::kDrawRefused) << "made by another host's code, in this movie";
    EXPECT_STREQ(refusal.url, "http://127.0.0.2/other.swf");
    const Atom target = bitmapData(4, 4, true, 0);
    EXPECT_THAT(run(target, "draw", {sprite}), HasSubstr("SecurityError: Error #2193"));
    script->setCreatorContext(requester);

    // Another host's sandbox answers 2 (no grant between remote hosts);
    // bytes the sandbox refused, 4.
    struct Case {
        const char* what;
        LoaderLink::LoadRecord record;
        int32_t answer;
        int32_t code;
        const char* url;
    } const cases[] = {
        {"the load's sandbox is another host's", {other, "http://127.0.0.2/c.swf", true}, BitmapDataCore::kDrawRefused,
         2, "http://127.0.0.2/other.swf"},
        {"the load's sandbox is the requester's", {requester, "http://127.0.0.1/c.swf", true}, 0, 0, nullptr},
        {"no sandbox yet, bytes refused", {nullptr, "http://127.0.0.2/c.swf", false}, BitmapDataCore::kDrawRefused,
         4, "http://127.0.0.2/c.swf"},
        {"no sandbox yet, bytes granted: the maker decides", {nullptr, "http://127.0.0.2/c.swf", true}, 0, 0,
         nullptr},
    };
    ScriptThread* thread = node.thread();
    LoaderLink* link = movie->loaderLink();
    node.setFlags(SObject::kMovieRootOfScriptMovie);
    node.setThread(movie);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedLoad load(c.record);
        movie->setLoaderLink(&load);
        refusal = {};
        EXPECT_EQ(draw(refusal), c.answer);
        if (c.url) {
            EXPECT_EQ(refusal.code, c.code);
            EXPECT_STREQ(refusal.url, c.url);
        }
    }
    movie->setLoaderLink(link);
    node.setThread(thread);
    node.clearFlags(SObject::kMovieRootOfScriptMovie);
}

// A draw of display objects leaves the player's counts of draws and
// offscreen renders, and the stage target's mark, as they were, and asks
// the stage for no repaint; a draw made while another is in progress
// leaves the outer one's mark, and the count never falls below 0.
TEST_F(BitmapDataDrawApiTest, ADrawLeavesTheDrawCountsAndTheStageAsTheyWere)
{
    const Atom sprite = square(0x00ff00, 0, 0, 4);
    ASSERT_EQ(run(atomOf(root), "addChild", {sprite}), "");
    RenderTarget* stage = root->getTargetDisplayList()->stageTarget();
    // The stage target records what asks for a repaint once it has a surface.
    const Atom screen = bitmapData(32, 32, false, 0xffffffff);
    coreOf(screen).syncToPlatformBitmap();
    ASSERT_NE(coreOf(screen).surface(), nullptr);
    stage->setSurface(coreOf(screen).surface());
    stage->clearDirty();
    const Atom target = bitmapData(8, 8, true, 0);
    ASSERT_EQ(run(target, "draw", {sprite, matrix(1, 0, 0, 1, 2, 2)}), "");
    EXPECT_EQ(word(target, 3, 3), 0xff00ff00);
    EXPECT_TRUE(stage->dirtyBounds().isEmpty()) << "the stage is not asked to repaint";
    EXPECT_FALSE(stage->offscreenDraw());
    EXPECT_EQ(player->bitmapDrawCount(), 0);
    EXPECT_EQ(player->offscreenRenderCount(), 0);

    player->enterBitmapDraw(false);
    ASSERT_EQ(run(target, "draw", {sprite}), "");
    EXPECT_EQ(player->bitmapDrawCount(), 1) << "the inner draw leaves the outer's mark";
    player->enterBitmapDraw(true);
    player->enterBitmapDraw(true);
    EXPECT_EQ(player->bitmapDrawCount(), 0) << "never below 0";
    stage->setSurface(nullptr);
}

// The resampled copy covers the new size whole, each source pixel over
// its share without smoothing, and stays until the pixels change.
TEST_F(BitmapDataDrawApiTest, TheScaledCopyCoversItsSizeAndIsKeptUntilThePixelsChange)
{
    const Atom source = ramp();
    BitmapDataCore& core = coreOf(source);
    PlatformBitmap* scaled = core.makeScaledSurface(8, 8, false);
    ASSERT_NE(scaled, nullptr);
    ASSERT_TRUE(scaled->lock(nullptr));
    const auto* rows = static_cast<const uint8_t*>(scaled->getBits());
    const auto at = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(rows + int64_t(y) * scaled->getRowBytes())[x];
    };
    EXPECT_EQ(at(0, 0), 0xff000040u);
    EXPECT_EQ(at(7, 7), 0xff030340u);
    EXPECT_EQ(at(7, 0) >> 24, 0xffu) << "the last column is covered";
    scaled->unlock();
    EXPECT_EQ(core.makeScaledSurface(8, 8, false), scaled);
    core.setPixel32(0, 0, 0xffffffff);
    EXPECT_EQ(core.makeScaledSurface(8, 8, false), scaled) << "made again in the same surface";
    ASSERT_TRUE(scaled->lock(nullptr));
    EXPECT_EQ(at(0, 0), 0xffffffffu);
    scaled->unlock();
}

// A subtree drawn under a matrix shows, once the stage shows the drawing,
// what the stage shows of the subtree under the same matrix: a circle, an
// alpha fill, a blurred child and a turned cached one through their
// caches, a masked child and a multiply blend. Edge pixels may differ by a
// level, as a partly covered pixel's alpha is rounded down in the drawing
// where the stage blends its coverage with the background at once; what
// the drawing holds opaque or not at all is the stage's to the level at
// identity. Made in 16.16 where the stage's matrices are float, a turned
// circle's edge moved by a quarter pixel (65 levels).
TEST_F(BitmapDataDrawApiTest, ASubtreeUnderAMatrixIsDrawnAsTheStageShowsIt)
{
    const Atom holder = construct(classes::zephyl_display_Sprite);
    ASSERT_EQ(run(holder, "addChild", {circle(0x00c000, 12, 12, 9)}), "");
    const Atom half = rectangle(0xff0000, 0.5, 14, 10);
    set(half, "x", number(6));
    set(half, "y", number(8));
    ASSERT_EQ(run(holder, "addChild", {half}), "");
    const Atom blurred = square(0x2040c0, 0, 0, 8);
    set(blurred, "x", number(26));
    set(blurred, "y", number(4));
    set(blurred, "filters",
        array({construct(classes::zephyl_filters_BlurFilter, {number(4), number(4), razuvez::intAtom(2)})}));
    ASSERT_EQ(run(holder, "addChild", {blurred}), "");
    const Atom cached = square(0xe0a000, 0, 0, 10);
    set(cached, "x", number(8));
    set(cached, "y", number(26));
    set(cached, "rotation", number(30));
    set(cached, "cacheAsBitmap", razuvez::trueAtom);
    ASSERT_EQ(run(holder, "addChild", {cached}), "");
    const Atom masked = square(0x800080, 0, 0, 12);
    set(masked, "x", number(26));
    set(masked, "y", number(24));
    const Atom shield = circle(0, 32, 30, 5);
    ASSERT_EQ(run(holder, "addChild", {masked}), "");
    ASSERT_EQ(run(holder, "addChild", {shield}), "");
    set(masked, "mask", shield);
    const Atom darker = rectangle(0x808080, 1, 8, 30);
    set(darker, "x", number(40));
    set(darker, "y", number(2));
    set(darker, "blendMode", string("multiply"));
    ASSERT_EQ(run(holder, "addChild", {darker}), "");
    ASSERT_EQ(run(atomOf(root), "addChild", {holder}), "");

    struct Case {
        const char* name;
        double a, b, c, d, tx, ty;
    } const cases[] = {
        {"identity", 1, 0, 0, 1, 0, 0},
        {"moved by parts of pixels", 1, 0, 0, 1, 3.5, 2.25},
        {"turned and shrunk", 0.7, 0.25, -0.25, 0.7, 12, 4},
        {"stretched and skewed", 1.25, 0, 0.3, 0.8, 2, 6},
    };
    constexpr int32_t kSide = 60;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set(holder, "visible", razuvez::trueAtom);
        set(get(holder, "transform"), "matrix", matrix(k.a, k.b, k.c, k.d, k.tx, k.ty));
        const std::vector<uint32_t> shown = stageFrame(kSide, kSide);
        const Atom drawn = bitmapData(kSide, kSide, true, 0);
        ASSERT_EQ(run(drawn, "draw", {holder, matrix(k.a, k.b, k.c, k.d, k.tx, k.ty)}), "");
        set(holder, "visible", razuvez::falseAtom);
        const Atom picture = construct(classes::zephyl_display_Bitmap, {drawn});
        ASSERT_EQ(run(atomOf(root), "addChild", {picture}), "");
        const std::vector<uint32_t> drawnShown = stageFrame(kSide, kSide);
        ASSERT_EQ(run(atomOf(root), "removeChild", {picture}), "");
        const std::vector<uint32_t> words = wordsOf(drawn);
        size_t inked = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const int32_t x = int32_t(i) % kSide, y = int32_t(i) / kSide;
            inked += shown[i] != 0xffffffff;
            ASSERT_LE(channelDistance(shown[i], drawnShown[i]), 1) << "at " << x << "," << y;
            const uint32_t alpha = words[i] >> 24;
            if (k.a == 1 && k.tx == 0 && (alpha == 0 || alpha == 0xff))
                ASSERT_EQ(shown[i], drawnShown[i]) << "at " << x << "," << y;
        }
        EXPECT_GT(inked, shown.size() / 6) << "the subtree shows";
    }
}

// applyFilter over a drawing of a sprite gives what the same filter gives
// through the sprite's cache on the stage (its filter surface composited
// into a drawing of the stage's caches), word for word, for each kind that
// reads nothing beyond its source: the convolution without clamping or
// bias, as a cache clamps to its surface's edge pixels where the bitmap has
// its own pixels beyond them, and a bias lifts every pixel the filter
// covers, which for applyFilter is the whole bitmap.
TEST_F(BitmapDataDrawApiTest, ApplyFilterGivesWhatACachedSpritesFilterShows)
{
    const Atom holder = construct(classes::zephyl_display_Sprite);
    const Atom sprite = square(0x2080c0, 0, 0, 10);
    ASSERT_EQ(run(sprite, "addChild", {circle(0xc04000, 6, 6, 5)}), "");
    set(sprite, "x", number(20));
    set(sprite, "y", number(20));
    ASSERT_EQ(run(holder, "addChild", {sprite}), "");
    ASSERT_EQ(run(atomOf(root), "addChild", {holder}), "");
    struct Case {
        const char* name;
        std::function<Atom()> make;
    } const cases[] = {
        {"blur", [&] { return construct(classes::zephyl_filters_BlurFilter, {number(4), number(6), razuvez::intAtom(2)}); }},
        {"glow", [&] { return construct(classes::zephyl_filters_GlowFilter, {uintValue(0xff00ff), number(0.8), number(6), number(6),
                                                             number(2), razuvez::intAtom(1)}); }},
        {"inner glow", [&] { return construct(classes::zephyl_filters_GlowFilter, {uintValue(0x00ff00), number(1), number(4), number(4),
                                                                   number(1), razuvez::intAtom(1), razuvez::trueAtom}); }},
        {"drop shadow", [&] { return construct(classes::zephyl_filters_DropShadowFilter, {number(5), number(45), uintValue(0), number(0.7), number(4), number(4), number(1),
                                razuvez::intAtom(2)}); }},
        {"bevel", [&] { return construct(classes::zephyl_filters_BevelFilter, {number(3), number(45), uintValue(0xffffff), number(1), uintValue(0), number(1), number(3),
                          number(3), number(1), razuvez::intAtom(1)}); }},
        {"gradient glow", [&] {
             return construct(classes::zephyl_filters_GradientGlowFilter,
                              {number(4), number(45), array({uintValue(0xffffff), uintValue(0xff0000)}),
                               array({number(0), number(1)}), array({number(0), number(255)}), number(5), number(5),
                               number(1), razuvez::intAtom(1), string("outer")});
         }},
        {"colour matrix", [&] {
             return construct(classes::zephyl_filters_ColorMatrixFilter,
                              {array({number(0.2), number(0.5), number(0.3), number(0), number(0), number(0.1),
                                      number(0.2), number(0.7), number(0), number(0), number(0.9), number(0),
                                      number(0.1), number(0), number(0), number(0), number(0), number(0), number(0.75),
                                      number(0)})});
         }},
        {"convolution", [&] {
             return construct(classes::zephyl_filters_ConvolutionFilter,
                              {number(3), number(3),
                               array({number(0), number(1), number(0), number(1), number(2), number(1), number(0),
                                      number(1), number(0)}),
                               number(6), number(0), razuvez::falseAtom, razuvez::falseAtom, uintValue(0), number(0)});
         }},
    };
    // The stage's frame sets the anti-aliasing the drawings take.
    stageFrame(60, 60);
    const Atom plain = bitmapData(60, 60, true, 0);
    ASSERT_EQ(run(plain, "draw", {holder}), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom made = c.make();
        set(sprite, "filters", array({made}));
        stageFrame(60, 60);
        const Atom viaCache = bitmapData(60, 60, true, 0);
        ASSERT_EQ(run(viaCache, "draw", {holder}), "");
        const Atom applied = bitmapData(60, 60, true, 0);
        ASSERT_EQ(run(applied, "applyFilter",
                      {plain, get(plain, "rect"), construct(classes::zephyl_geom_Point, {number(0), number(0)}), made}),
                  "");
        EXPECT_NE(wordsOf(viaCache), wordsOf(plain)) << "the filter shows";
        EXPECT_EQ(wordsOf(viaCache), wordsOf(applied));
    }
}

// A mask with a cache of its own masks a cached sprite by its surface's
// alpha: what the stage shows is the sprite's drawing painted over white
// through the mask's drawing, as cairo composes the two (the sprite's alpha
// times the mask's). The masks are soft: an alpha gradient, and a blurred
// disc whose filter surface masks. The sprite is drawn again when the mask
// moves by whole or part pixels or is scaled, and when the sprite moves
// against it by whole pixels, which alone would only move its kept surface
// with the old mask's alpha in it.
TEST_F(BitmapDataDrawApiTest, ACachedMaskMasksACachedSpriteByItsAlpha)
{
    constexpr int32_t kSide = 64;
    struct Case {
        const char* name;
        std::function<Atom()> make;
    } const cases[] = {
        {"alpha gradient", [&] { return alphaGradientSquare(); }},
        {"blurred disc",
         [&] {
             const Atom shield = circle(0, 18, 18, 12);
             set(shield, "filters", array({construct(classes::zephyl_filters_BlurFilter,
                                                     {number(8), number(8), razuvez::intAtom(2)})}));
             return shield;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Atom holder = construct(classes::zephyl_display_Sprite);
        const Atom masked = twoPartSprite();
        const Atom shield = k.make();
        set(shield, "x", number(10));
        set(shield, "y", number(12));
        ASSERT_EQ(run(holder, "addChild", {masked}), "");
        ASSERT_EQ(run(holder, "addChild", {shield}), "");
        ASSERT_EQ(run(atomOf(root), "addChild", {holder}), "");
        set(masked, "mask", shield);
        stageFrame(kSide, kSide);

        const std::vector<uint32_t> white(size_t(kSide) * kSide, 0xffffffff);
        // The two drawings as the stage's caches hold them, each alone.
        const auto drawingWithout = [&](Atom hidden) {
            set(hidden, "visible", razuvez::falseAtom);
            const Atom drawn = bitmapData(kSide, kSide, true, 0);
            EXPECT_EQ(run(drawn, "draw", {holder}), "");
            set(hidden, "visible", razuvez::trueAtom);
            return wordsOf(drawn);
        };
        struct Step {
            const char* name;
            std::function<void()> change;
        } const steps[] = {
            {"as placed", [] {}},
            {"the mask moved by whole pixels", [&] { set(shield, "x", number(14)); }},
            {"the mask moved by part of a pixel", [&] { set(shield, "y", number(15.5)); }},
            {"the mask scaled", [&] { set(shield, "scaleX", number(0.75)); }},
            {"the sprite moved against the mask", [&] { set(masked, "x", number(9)); }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            const std::vector<uint32_t> shown = stageFrame(kSide, kSide);
            // Unmasked, the mask shows as itself: the drawings come from the
            // caches as they stand.
            set(masked, "mask", razuvez::nullObjectAtom);
            stageFrame(kSide, kSide);
            const std::vector<uint32_t> sprite = drawingWithout(shield);
            const std::vector<uint32_t> alpha = drawingWithout(masked);
            set(masked, "mask", shield);
            const std::vector<uint32_t> expected = cairoMaskedOver(sprite, alpha, white, kSide, kSide);
            size_t soft = 0;
            for (size_t i = 0; i < shown.size(); ++i) {
                const uint32_t a = alpha[i] >> 24;
                soft += a > 16 && a < 240 && (sprite[i] >> 24) == 0xff;
                ASSERT_LE(channelDistance(shown[i], expected[i]), 2)
                    << "at " << i % kSide << "," << i / kSide << ": shown " << std::hex << shown[i] << ", expected "
                    << expected[i];
            }
            EXPECT_GT(soft, size_t(40)) << "the mask's edge is soft over the sprite";
            // The restored mask relation settles before the next change.
            stageFrame(kSide, kSide);
        }
        ASSERT_EQ(run(atomOf(root), "removeChild", {holder}), "");
    }
}

// A mask and the sprite it masks, either or both inside a cached holder,
// whose surface they are then drawn into: a cached mask's surface is worked
// into the cached sprite's space and masks it by its alpha, a mask without
// a cache clips by its geometry in the holder's space. The stage shows what
// it shows with the holder uncached, where both lie flat in the stage
// (judged above), as placed, with the mask moved by whole and by half
// pixels, and with the holder moved by whole pixels.
TEST_F(BitmapDataDrawApiTest, AMaskInsideAnotherCacheMasksAsItDoesFlatInTheStage)
{
    constexpr int32_t kSide = 64;
    struct Case {
        const char* name;
        bool spriteInside;
        bool maskInside;
        bool cached;
    } const cases[] = {
        {"both cached, inside the holder", true, true, true},
        {"both cached, the sprite inside the holder", true, false, true},
        {"both cached, the mask inside the holder", false, true, true},
        {"uncached, both inside the holder", true, true, false},
        {"uncached, the sprite inside the holder", true, false, false},
        {"uncached, the mask inside the holder", false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A green square of the holder's own, so that it caches something
        // whichever of the two it holds.
        const Atom holder = square(0x30a030, 48, 48, 8);
        set(holder, "x", number(3));
        set(holder, "y", number(2));
        set(holder, "cacheAsBitmap", razuvez::trueAtom);
        const Atom masked = twoPartSprite();
        const Atom shield = alphaGradientSquare();
        set(shield, "x", number(10));
        set(shield, "y", number(12));
        if (!k.cached) {
            set(masked, "cacheAsBitmap", razuvez::falseAtom);
            set(shield, "cacheAsBitmap", razuvez::falseAtom);
        }
        ASSERT_EQ(run(atomOf(root), "addChild", {holder}), "");
        ASSERT_EQ(run(k.spriteInside ? holder : atomOf(root), "addChild", {masked}), "");
        ASSERT_EQ(run(k.maskInside ? holder : atomOf(root), "addChild", {shield}), "");
        set(masked, "mask", shield);
        stageFrame(kSide, kSide);
        struct Step {
            const char* name;
            std::function<void()> change;
        } const steps[] = {
            {"as placed", [] {}},
            {"the mask moved by whole pixels", [&] { set(shield, "x", number(14)); }},
            {"the mask moved by part of a pixel", [&] { set(shield, "y", number(15.5)); }},
            {"the holder moved by whole pixels", [&] { set(holder, "x", number(5)); }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            const std::vector<uint32_t> nested = stageFrame(kSide, kSide);
            set(holder, "cacheAsBitmap", razuvez::falseAtom);
            const std::vector<uint32_t> flat = stageFrame(kSide, kSide);
            set(holder, "cacheAsBitmap", razuvez::trueAtom);
            size_t soft = 0;
            for (size_t i = 0; i < nested.size(); ++i) {
                const int32_t red = int32_t(flat[i] >> 16 & 0xff);
                const int32_t blue = int32_t(flat[i] & 0xff);
                soft += red < 0xe0 && blue > 0xe8 && blue < 0xfc;
                ASSERT_LE(channelDistance(nested[i], flat[i]), 1)
                    << "at " << i % kSide << "," << i / kSide << ": nested " << std::hex << nested[i] << ", flat "
                    << flat[i];
            }
            if (k.cached)
                EXPECT_GT(soft, size_t(40)) << "the mask's soft alpha over the blue square";
            else
                EXPECT_EQ(soft, size_t(0)) << "the mask's outline clips";
            stageFrame(kSide, kSide);
        }
        ASSERT_EQ(run(atomOf(root), "removeChild", {holder}), "");
        if (!k.spriteInside)
            ASSERT_EQ(run(atomOf(root), "removeChild", {masked}), "");
        if (!k.maskInside)
            ASSERT_EQ(run(atomOf(root), "removeChild", {shield}), "");
    }
}

} // namespace
} // namespace coreplayer::api

// The renderer's gradient ramps: which pairs of gradient and colour
// transform share a ramp, where the table keeps them (chains on the
// chaining vendor's drivers, most-recently-used runs elsewhere), and the
// ramp texture on Mesa: built at the first bind, rebuilt when its entry is
// reused or its upload failed, gone with the table.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GradientTexture.h"
#include "player/gpu/renderer/GradientTextureHost.h"
#include "player/gpu/renderer/GradientTextureTable.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/MesaTextureHost.h"

namespace coreplayer {
namespace {

// The renderer's half of the table: a vendor the test picks and the list
// of registered sources.
class RecordingRampHost : public GradientTextureHost {
public:
    // The default leaves no texture host behind textureHost(), which dereferences the pointer, so
    // a host built without one suits only the tests that look ramps up and never bind them.
    explicit RecordingRampHost(GLTextureHost* textures = nullptr) : m_textures(textures) {}
    GLTextureHost& textureHost() override { return *m_textures; }
    void registerTexture(GPUTextureSource* source) override { registered.push_back(source); }
    // Erases every entry equal to the source and leaves the list alone when there is none, so the
    // list's size tells how many registrations are still open.
    void unregisterTexture(GPUTextureSource* source) override { std::erase(registered, source); }
    int32_t gpuVendor() const override { return vendor; }

    // Any value other than kChainingVendor stands for the vendors whose entries are kept in runs;
    // a test that wants chains sets this before it builds its table.
    int32_t vendor = 1;
    std::vector<GPUTextureSource*> registered;

private:
    GLTextureHost* m_textures;
};

using Stops = std::initializer_list<std::pair<uint8_t, uint32_t>>;

// Splits the stops into the two parallel arrays setStops takes, where one index names both the
// colour and the ratio of a stop. The arrays end with this call, so the fill must not depend on
// them afterwards.
std::unique_ptr<GpuGradientFill> gradient(Stops stops, GpuGradientFill::Type type = GpuGradientFill::kLinear)
{
    auto fill = std::make_unique<GpuGradientFill>(type);
    std::vector<uint32_t> colors;
    std::vector<uint8_t> ratios;
    for (const auto& [ratio, argb] : stops) {
        ratios.push_back(ratio);
        colors.push_back(argb);
    }
    fill->setStops(int32_t(colors.size()), colors.data(), ratios.data());
    return fill;
}

// A multiplier of 256 is one, so 128 halves red and 64 quarters it. The flag is needed as well: a
// transform whose flags are 0 counts as none, whatever its multipliers hold.
ColorTransform multiplied(int16_t redMultiplier)
{
    ColorTransform transform;
    transform.flags = 1;
    transform.red.multiplier = redMultiplier;
    return transform;
}

// A default transform is unflagged and leaves the hash as it is, so this is also the home of a
// pair looked up with a null transform.
int32_t homeOf(const GpuGradientFill& fill)
{
    return GradientTextureTable::homeSlot(fill.rampHash, ColorTransform());
}

// Opaque one-stop gradients whose home is the slot, as many as asked.
std::vector<std::unique_ptr<GpuGradientFill>> gradientsAtHome(int32_t home, size_t count)
{
    std::vector<std::unique_ptr<GpuGradientFill>> found;
    // Each colour is tried once, so the gradients found differ from one another and no two can
    // share a ramp. The search ends after the last 24-bit colour and may then return fewer than
    // asked, which is why the callers assert the size.
    for (uint32_t rgb = 1; found.size() < count && rgb < 0x1000000; ++rgb) {
        auto fill = gradient({{0, 0xff000000 | rgb}});
        if (homeOf(*fill) == home)
            found.push_back(std::move(fill));
    }
    return found;
}

TEST(GradientTextureTableTest, HomeSlotsMixTheTransformIntoTheGradientsHash)
{
    ColorTransform unflagged = multiplied(128);
    unflagged.flags = 0;
    // The offset sits in the upper half of blue's word, above the bits that make a home. The low
    // 16 bits of e are 0x1300 with or without it, so only the fold of e >> 16 separates this home,
    // 0x0ed, from 0x112.
    ColorTransform offsetBlue = multiplied(128);
    offsetBlue.blue.offset = -1;
    const struct {
        const char* name;
        uint32_t hash;
        ColorTransform transform;
        int32_t home;
    } cases[] = {
        {"no transform: the hash's low 9 bits", 0x12345, ColorTransform(), 0x145},
        {"an unflagged transform counts as none", 0x12345, unflagged, 0x145},
        // e = 0x100 ^ 0x80 << 2 ^ 0x100 << 4 ^ 0x100 << 8 = 0x11300, then
        // 0x11301 after e ^= e >> 16, and h = e ^ 0x13.
        {"red halved", 0, multiplied(128), 0x112},
        // Blue's word 0xffff0100 shifted by 8 gives e = 0xff011300, then
        // 0xff01ec01, and h = e ^ 0xec.
        {"red halved, blue offset -1", 0, offsetBlue, 0x0ed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GradientTextureTable::homeSlot(c.hash, c.transform), c.home) << c.name;
}

TEST(GradientTextureTableTest, PairsShareARampOnlyWhenTheirTexelsWouldBeEqual)
{
    const ColorTransform halfRed = multiplied(128);
    const ColorTransform otherRed = multiplied(64);
    // A list initialised from braces keeps its backing array as long as the list itself lives, so
    // it can be handed to gradient() several times in this test.
    const Stops stops = {{0, 0xffff0000}, {255, 0x800000ff}};
    const auto first = gradient(stops);
    // Spread and focal point decide where a ramp is sampled and not what its texels hold. Each
    // pair here has the same stops and differs in that one property, so a shared entry is
    // expected.
    const auto reflected = gradient(stops);
    reflected->setSpread(GpuGradientFill::kReflect);
    // The two focal fills are compared with each other and not with the linear one, because a
    // different kind alone already keeps two gradients apart.
    const auto focal = gradient(stops, GpuGradientFill::kFocal);
    const auto focalElsewhere = gradient(stops, GpuGradientFill::kFocal);
    focalElsewhere->setFocal(0.5f);
    const auto radial = gradient(stops, GpuGradientFill::kRadial);
    const auto movedStop = gradient({{0, 0xffff0000}, {200, 0x800000ff}});
    const auto linearLight = gradient(stops);
    linearLight->setInterpolation(GpuGradientFill::kLinearRgb);
    // Each case is two lookups, a with ta and then b with tb, where a null transform means none.
    // The field shared says whether the second must return the entry of the first.
    const struct {
        const char* name;
        const GpuGradientFill* a;
        const ColorTransform* ta;
        const GpuGradientFill* b;
        const ColorTransform* tb;
        bool shared;
    } cases[] = {
        {"spread differs", first.get(), nullptr, reflected.get(), nullptr, true},
        {"focal point differs", focal.get(), nullptr, focalElsewhere.get(), nullptr, true},
        {"same transform twice", first.get(), &halfRed, first.get(), &halfRed, true},
        {"two colour transforms", first.get(), &halfRed, first.get(), &otherRed, false},
        {"a transform and none", first.get(), &halfRed, first.get(), nullptr, false},
        {"kind differs", first.get(), nullptr, radial.get(), nullptr, false},
        {"a ratio differs", first.get(), nullptr, movedStop.get(), nullptr, false},
        {"interpolation differs", first.get(), nullptr, linearLight.get(), nullptr, false},
    };
    for (int32_t vendor : {1, GradientTextureHost::kChainingVendor}) {
        for (const auto& c : cases) {
            // A new host and table for each case keep an earlier case's ramps from being hit. The
            // host is declared first so that it outlives the table built on it.
            RecordingRampHost host;
            host.vendor = vendor;
            GradientTextureTable table(host);
            GradientTexture* a = table.gradientTexture(*c.a, c.ta);
            GradientTexture* b = table.gradientTexture(*c.b, c.tb);
            EXPECT_EQ(a == b, c.shared) << c.name << ", vendor " << vendor;
            // Asking for the first pair again shows that the second lookup neither took over its
            // entry nor hid it.
            EXPECT_EQ(table.gradientTexture(*c.a, c.ta), a) << c.name << ", vendor " << vendor;
        }
    }
}

TEST(GradientTextureTableTest, TheChainingVendorPushesMissesOntoTheHomeSlotsChain)
{
    const auto fills = gradientsAtHome(40, 3);
    ASSERT_EQ(fills.size(), 3u);
    RecordingRampHost host;
    host.vendor = GradientTextureHost::kChainingVendor;
    GradientTextureTable table(host);
    // Three misses on one home: each new entry becomes the head and takes the former head as its
    // next, so slot 40 ends as c, b, a.
    GradientTexture* a = table.gradientTexture(*fills[0], nullptr);
    GradientTexture* b = table.gradientTexture(*fills[1], nullptr);
    GradientTexture* c = table.gradientTexture(*fills[2], nullptr);
    // The pair asked for is the oldest, at the end of the chain, where a move to the front would
    // show in the order checked below.
    EXPECT_EQ(table.gradientTexture(*fills[0], nullptr), a) << "a hit leaves the chain as it is";
    EXPECT_EQ(table.slot(40), c);
    EXPECT_EQ(c->next.get(), b);
    EXPECT_EQ(b->next.get(), a);
    EXPECT_EQ(a->next, nullptr);
    // Misses hang from the home slot's entry and do not spill into the following slot, as they do
    // in the runs of the other vendors.
    EXPECT_EQ(table.slot(41), nullptr);
}

TEST(GradientTextureTableTest, OtherVendorsKeepEachHomesEntriesMostRecentlyUsedFirst)
{
    const int32_t home = GradientTextureTable::kSlots - 2; // the run wraps to slot 0
    const auto fills = gradientsAtHome(home, 4);
    // An entry whose home is slot 1 stands right behind the wrapped run and limits it to three
    // slots: kSlots - 2, kSlots - 1 and 0.
    const auto neighbour = gradientsAtHome(1, 1);
    ASSERT_EQ(fills.size(), 4u);
    ASSERT_EQ(neighbour.size(), 1u);
    RecordingRampHost host;
    GradientTextureTable table(host);
    auto slots = [&table](std::initializer_list<int32_t> indexes) {
        std::vector<GradientTexture*> entries;
        for (int32_t index : indexes)
            entries.push_back(table.slot(index));
        return entries;
    };

    GradientTexture* a = table.gradientTexture(*fills[0], nullptr);
    GradientTexture* b = table.gradientTexture(*fills[1], nullptr);
    GradientTexture* c = table.gradientTexture(*fills[2], nullptr);
    // Each new pair enters at the home slot and pushes the older ones one slot on: a, then b a,
    // then c b a.
    EXPECT_EQ(slots({home, home + 1, 0}), (std::vector<GradientTexture*>{c, b, a}));
    EXPECT_EQ(table.gradientTexture(*fills[0], nullptr), a);
    // The hit was on the last of the three, so a goes to the home slot while c and b each move one
    // slot back.
    EXPECT_EQ(slots({home, home + 1, 0}), (std::vector<GradientTexture*>{a, c, b})) << "a hit moves to the front";

    GradientTexture* d = table.gradientTexture(*neighbour[0], nullptr);
    EXPECT_EQ(table.slot(1), d);
    // The order was a, c, b and slot 1 now belongs to another home, so there is no room for a
    // fourth entry. The pair in b, used longest ago, gives way: the same object is returned for
    // the new gradient and moves to the front.
    EXPECT_EQ(table.gradientTexture(*fills[3], nullptr), b)
        << "the run meets another home: its least recently used entry takes the pair";
    EXPECT_EQ(slots({home, home + 1, 0, 1}), (std::vector<GradientTexture*>{b, a, c, d}));
    // The gradient that b used to hold is now a miss. The last entry of the run is c, so it is
    // taken in turn and the pair it held is lost; d keeps its slot throughout.
    EXPECT_EQ(table.gradientTexture(*fills[1], nullptr), c) << "the pair that lost its entry takes the next";
    EXPECT_EQ(slots({home, home + 1, 0, 1}), (std::vector<GradientTexture*>{c, b, a, d}));
}

class GradientTextureTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        textures.formats.initialize(false, false);
    }
    void TearDown() override
    {
        // The table deletes its textures through GL, so it has to be emptied while the fixture's
        // context still exists.
        table.clear();
        GlslContextFixture::TearDown();
    }

    // Asks for the 2D binding of the active texture unit, so the answer is the ramp's name only if
    // nothing else has been bound since the ramp was.
    GLuint boundTexture()
    {
        GLint name = 0;
        gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return GLuint(name);
    }
    // The R, G, B, A bytes of the bound ramp's entry.
    std::vector<uint8_t> entry(int32_t index)
    {
        // The member named host does not hide the namespace here, because a name in front of :: is
        // looked up among namespaces and types only.
        const host::GlApi& gl = context->gl();
        const GLuint texture = boundTexture();
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // OpenGL ES has no call that reads a texture back, so the ramp is attached to a temporary
        // framebuffer and one pixel of its row 0 is read, the column being the entry's index.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> bytes(4);
        gl.glReadPixels(index, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return bytes;
    }

    // Declaration order matters: the host points to textures and the table refers to the host, so
    // the table is destroyed first and the textures last.
    MesaTextureHost textures{*this};
    RecordingRampHost host{&textures};
    GradientTextureTable table{host};
    const std::unique_ptr<GpuGradientFill> redFade = gradient({{0, 0xffff0000}, {255, 0x00ff0000}});
};

TEST_F(GradientTextureTest, TheFirstBindRegistersAndBuildsTheRampLaterBindsOnlyBind)
{
    host::GlApiWrapper wrapper(*context);
    GradientTexture* ramp = table.gradientTexture(*redFade, nullptr);
    ramp->bindTexture(nullptr, 0, 0, GLTexture::kLinearFilter);
    EXPECT_EQ(host.registered, (std::vector<GPUTextureSource*>{ramp}));
    EXPECT_FALSE(ramp->needsBuild());
    // Texels are premultiplied. Alpha falls from 255 to 0 along the ramp, so entry 128 has alpha
    // 127 and red 255 * 127 >> 8 = 126. Entry 0 has red 255 * 255 >> 8 = 254, because the shift
    // divides by 256 and not by 255.
    EXPECT_EQ(entry(128), (std::vector<uint8_t>{126, 0, 0, 127}));
    EXPECT_EQ(entry(0), (std::vector<uint8_t>{254, 0, 0, 255}));

    // Drops the calls of the first bind, so the counts below belong to the second alone.
    wrapper.resetCalls();
    ramp->bindTexture(nullptr, 0, 0, GLTexture::kLinearFilter);
    EXPECT_EQ(host.registered.size(), 1u);
    EXPECT_EQ(wrapper.calls("glTexImage2D") + wrapper.calls("glTexSubImage2D"), 0);
    EXPECT_EQ(wrapper.calls("glBindTexture"), 1);
}

TEST_F(GradientTextureTest, AReusedEntryKeepsItsTextureAndRebuildsTheRamp)
{
    const int32_t home = homeOf(*redFade);
    // The blocker's home is the slot after red's, which leaves red's run a single slot long. The
    // remainder wraps the index if red sits in the last slot.
    const auto blocker = gradientsAtHome((home + 1) % GradientTextureTable::kSlots, 1);
    const auto sameHome = gradientsAtHome(home, 1);
    ASSERT_EQ(blocker.size(), 1u);
    ASSERT_EQ(sameHome.size(), 1u);
    const GpuGradientFill& blue = *sameHome[0];
    GradientTexture* red = table.gradientTexture(*redFade, nullptr);
    red->bindTexture(nullptr, 0, 0, 0);
    const GLuint name = boundTexture();
    // The blocker has to be in place before blue is looked up; with a free slot behind it, red
    // would move over and blue would get an entry of its own.
    table.gradientTexture(*blocker[0], nullptr);

    host::GlApiWrapper wrapper(*context);
    ASSERT_EQ(table.gradientTexture(blue, nullptr), red);
    red->bindTexture(nullptr, 0, 0, 0);
    EXPECT_EQ(boundTexture(), name);
    EXPECT_EQ(wrapper.calls("glGenTextures"), 0);
    EXPECT_EQ(wrapper.calls("glTexImage2D"), 1) << "the upload only";
    // A one-stop opaque gradient has the same texel everywhere, so any index would do. Scaling by
    // 255 >> 8 takes one off each channel that is not 0, for example 128 * 255 >> 8 = 127, while
    // alpha stays 255.
    const uint32_t rgb = blue.colors[0] & 0xffffff;
    EXPECT_EQ(entry(200), (std::vector<uint8_t>{uint8_t((rgb >> 16) * 255 >> 8), uint8_t((rgb >> 8 & 0xff) * 255 >> 8),
                                                 uint8_t((rgb & 0xff) * 255 >> 8), 255}));
}

TEST_F(GradientTextureTest, ARampGLRefusedIsBuiltAgainAtTheNextBind)
{
    GradientTexture* ramp = table.gradientTexture(*redFade, nullptr);
    {
        // The block ends the wrapper's life, and the injected error with it, before the second
        // bind.
        host::GlApiWrapper wrapper(*context);
        wrapper.injectError(GL_OUT_OF_MEMORY);
        ramp->bindTexture(nullptr, 0, 0, 0);
    }
    // A failed upload must leave the entry marked as unbuilt; otherwise the next bind would use a
    // texture without its texels.
    EXPECT_TRUE(ramp->needsBuild());
    ramp->bindTexture(nullptr, 0, 0, 0);
    EXPECT_FALSE(ramp->needsBuild());
    EXPECT_EQ(entry(128), (std::vector<uint8_t>{126, 0, 0, 127}));
}

TEST_F(GradientTextureTest, AReleasedRampIsBuiltAgainAndTheTablesClearDeletesEveryTexture)
{
    GradientTexture* ramp = table.gradientTexture(*redFade, nullptr);
    // The same gradient again without a transform, so it must be the same entry as ramp. The
    // lookup that carries a transform is the one for other.
    GradientTexture* halfRed = table.gradientTexture(*redFade, nullptr);
    const ColorTransform half = multiplied(128);
    GradientTexture* other = table.gradientTexture(*redFade, &half);
    ASSERT_EQ(halfRed, ramp);
    other->bindTexture(nullptr, 1, 0, 0);
    const GLuint otherName = boundTexture();
    // Whichever way the texture is released, the following bind must bring the right texels back.
    for (bool keep : {true, false}) {
        ramp->bindTexture(nullptr, 0, 0, 0);
        ramp->releaseTexture(nullptr, keep);
        ramp->bindTexture(nullptr, 0, 0, 0);
        EXPECT_EQ(entry(128), (std::vector<uint8_t>{126, 0, 0, 127})) << "keep " << keep;
    }
    // Read after the loop, since a release may leave the ramp with a different texture name. Both
    // names are copied before the clear because the entries are no longer to be used after it.
    const GLuint name = boundTexture();
    // ramp and other are listed once each, however often ramp was released and bound again.
    EXPECT_EQ(host.registered.size(), 2u);

    table.clear();
    EXPECT_TRUE(host.registered.empty());
    EXPECT_EQ(table.slot(homeOf(*redFade)), nullptr);
    EXPECT_FALSE(gl().glIsTexture(name));
    EXPECT_FALSE(gl().glIsTexture(otherName));
}

} // namespace
} // namespace coreplayer

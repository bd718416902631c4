// The main program plays the 3D demo headless from a bundle whose
// descriptor asks for depth and stencil. In the direct render mode the
// stage's first Dudud3A gets a context and the frames show the scene its
// document class draws under the stage's label, pixel for pixel as the
// test paints it on the CPU; in the software mode the request ends in the
// 3702 error event, whose marker shows on the stage without the scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ios/Scene3DDemo.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/scene/ScenePictures.h"

namespace vyr::scene3d_program {
namespace {

// Frames played: the request is served on the first, the scene drawn from
// the second on.
constexpr int32_t kFrames = 6;
constexpr uint32_t kWhite = 0xffffffff;

uint32_t opaque(int32_t color) { return 0xff000000 | uint32_t(color); }

double edge(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The stage as the CPU paints it, pixel by pixel.
class Reference {
public:
    explicit Reference(uint32_t background)
        : m_pixels(size_t(kScene3DWidth) * kScene3DHeight, background)
    {
    }

    uint32_t at(int32_t x, int32_t y) const { return m_pixels[size_t(y) * kScene3DWidth + size_t(x)]; }
    // Every pixel whose centre lies inside, where the test passes.
    template <typename Inside>
    void fill(Inside inside, uint32_t colour)
    {
        for (int32_t y = 0; y < kScene3DHeight; ++y) {
            for (int32_t x = 0; x < kScene3DWidth; ++x) {
                if (inside(x + 0.5, y + 0.5))
                    m_pixels[size_t(y) * kScene3DWidth + size_t(x)] = colour;
            }
        }
    }
    void fill(const Scene3DRect& r)
    {
        fill([&](double x, double y) { return x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height; },
             opaque(r.color));
    }

private:
    std::vector<uint32_t> m_pixels;
};

// The scene: the quads that face the viewer from the farthest to the
// nearest, as the depth test leaves them, the triangle in front, and the
// stage's label over it all.
Reference sceneReference()
{
    Reference reference(opaque(kScene3DClearColor));
    std::vector<Scene3DQuad> facing;
    for (const Scene3DQuad& q : kScene3DQuads) {
        if (!q.reversed)
            facing.push_back(q);
    }
    std::sort(facing.begin(), facing.end(), [](const Scene3DQuad& a, const Scene3DQuad& b) { return a.z > b.z; });
    for (const Scene3DQuad& q : facing)
        reference.fill([&](double x, double y) { return x > q.x0 && x < q.x1 && y > q.y0 && y < q.y1; },
                       opaque(q.color));
    const Scene3DTriangle& t = kScene3DTriangle;
    reference.fill(
        [&](double x, double y) {
            return edge(t.x[0], t.y[0], t.x[1], t.y[1], x, y) > 0 && edge(t.x[1], t.y[1], t.x[2], t.y[2], x, y) > 0
                   && edge(t.x[2], t.y[2], t.x[0], t.y[0], x, y) > 0;
        },
        opaque(t.color));
    reference.fill(kScene3DLabel);
    return reference;
}

class Scene3DProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(testing::TempDir()) / ("scene3d-frames-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "bundle" / "META-INF" / "VYR");
        std::ofstream(folder / "bundle" / "META-INF" / "VYR" / "application.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<application xmlns=\"http://ns.kelvane.com/vyr/application/2.7\">\n"
               "  <id>com.example.scene3d</id><filename>Scene3D</filename><versionNumber>1.0.0</versionNumber>\n"
               "  <initialWindow><content>scene3d.swf</content><visible>true</visible><renderMode>direct</renderMode>"
               "<depthAndStencil>true</depthAndStencil></initialWindow>\n"
               "</application>\n";
        std::filesystem::copy_file(VYR_SCENE3D_DEMO, folder / "bundle" / "scene3d.swf");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The last frame the main program writes in the mode.
    std::optional<scene::Picture> lastFrame(const std::string& mode)
    {
        const std::filesystem::path frames = folder / mode;
        const std::string log = (folder / (mode + ".log")).string();
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames " + std::to_string(kFrames)
                                    + " --render-mode " + mode + " --png " + frames.string() + " --bundle "
                                    + (folder / "bundle").string() + " app:/scene3d.swf >" + log + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
        const std::vector<std::filesystem::path> files = stagetest::framesInOrder(frames);
        if (files.empty())
            return std::nullopt;
        return stagetest::readFramePng(files.back().string());
    }

    // The pixels that differ from the reference, the first few told.
    static int32_t differences(const scene::Picture& frame, const Reference& reference)
    {
        int32_t wrong = 0;
        for (int32_t y = 0; y < kScene3DHeight; ++y) {
            for (int32_t x = 0; x < kScene3DWidth; ++x) {
                const uint32_t shown = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
                if (shown != reference.at(x, y) && ++wrong <= 8)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shown << " for "
                                  << reference.at(x, y);
            }
        }
        return wrong;
    }

    std::filesystem::path folder;
};

TEST_F(Scene3DProgramTest, TheDirectFrameShowsTheSceneUnderTheStagesLabel)
{
    const std::optional<scene::Picture> frame = lastFrame("direct");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, kScene3DWidth);
    ASSERT_EQ(frame->height, kScene3DHeight);
    EXPECT_EQ(differences(*frame, sceneReference()), 0);
}

TEST_F(Scene3DProgramTest, TheSoftwareStageShowsTheUnavailableMarkerAndNoScene)
{
    const std::optional<scene::Picture> frame = lastFrame("cpu");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, kScene3DWidth);
    ASSERT_EQ(frame->height, kScene3DHeight);
    Reference reference(kWhite);
    reference.fill(kScene3DLabel);
    reference.fill(kScene3DUnavailableMarker);
    EXPECT_EQ(differences(*frame, reference), 0);
}

} // namespace
} // namespace vyr::scene3d_program

// A frame of 50 visible text fields drawn in software into a 1024 × 768
// stage: 25 in DejaVu Sans embedded as a DefineFont3 and drawn as outlines,
// 25 in the device's 14 px "_sans", each redrawn every frame, the device
// fields into the cached surfaces they keep while their size stays.
// Reported, with no goal: the frame time and the bytes the bitmap memory
// accounting holds for the fields' cached surfaces.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ios/text/DeviceFonts.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EFont.h"
#include "player/text/field/TextBitmapSource.h"
#include "tests/player/text/field/FieldPaint.h"
#include "tests/player/text/field/FieldTestSupport.h"

namespace {

using namespace coreplayer;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kFields = 50;
constexpr int32_t kColumns = 5;

class FieldsScene : public test::FieldFixture {
public:
    void TestBody() override {}

    void start()
    {
        SetUp();
        vyr::installDeviceFonts();
        player->setMainDisplayList(list);
        ScriptPlayer* movie = startOn(list, description(), false);
        for (SObject* node = movie->displayNode()->firstChild(); node; node = node->nextSibling())
            m_nodes.push_back(node);
        m_painter = std::make_unique<test::StagePainter>(*list, kWidth, kHeight);
        frame();
    }
    void stop()
    {
        m_painter.reset();
        player->setMainDisplayList(nullptr);
        TearDown();
        EFont::installFactory(nullptr);
        EDevice::installFactory(nullptr);
        DrawingContext::installFactory(nullptr);
    }

    // Every field changed, so that each draws again.
    void frame()
    {
        for (SObject* node : m_nodes)
            node->setDirty(SObject::kChanged);
        m_painter->paint(player);
    }

    size_t fieldCount() const { return m_nodes.size(); }
    uint32_t cachedBytes() { return player->bitmapCache().bytes(TextBitmapSource::kCategory); }

private:
    // Two fields a row: the embedded one, then the device one.
    static std::string description()
    {
        std::string text = "movie version 10\n" + test::dejaVuFont(3, "abcdefghijklmnopqrstuvwxyz ,.")
                           + "font 3 version 2 name \"_sans\"\nend\n";
        const std::string words = "the quick brown fox jumps over the lazy dog, twice.";
        text += "edit_text 2 bounds 0 3800 0 400 font 1 height 280 outlines read_only text \"" + words + "\"\n";
        text += "edit_text 4 bounds 0 3800 0 400 font 3 height 280 read_only text \"" + words + "\"\n";
        for (int32_t i = 0; i < kFields; ++i) {
            const int32_t x = (i % kColumns) * 200, y = (i / kColumns) * 30 + 10;
            text += "place " + std::string(i % 2 ? "4" : "2") + " depth " + std::to_string(i + 1) + " matrix translate "
                    + std::to_string(x) + "px " + std::to_string(y) + "px\n";
        }
        return text + "frame\n";
    }

    std::vector<SObject*> m_nodes;
    std::unique_ptr<test::StagePainter> m_painter;
};

void BM_FiftyVisibleFields(benchmark::State& state)
{
    FieldsScene scene;
    scene.start();
    if (scene.fieldCount() != size_t(kFields)) {
        state.SkipWithError("the fields were not placed");
        scene.stop();
        return;
    }
    for (auto _ : state)
        scene.frame();
    state.counters["text_bitmap_bytes"] = double(scene.cachedBytes());
    scene.stop();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_FiftyVisibleFields", BM_FiftyVisibleFields)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

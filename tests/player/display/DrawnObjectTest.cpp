// Shapes and sprites that a script drew into: painted by the software
// renderer as the same outlines written as shape records are, and hit by
// their drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/display/GraphicsCommandList.h"
#include "player/display/PointHitQuery.h"
#include "player/display/StrokeBuilder.h"
#include "tests/player/display/RenderScene.h"

namespace coreplayer {
namespace {

constexpr int32_t kDrawnPx = 20;

// One subpath of an outline, in twips: lines, or quadratic curves when a
// step has a control point.
struct DrawnStep {
    bool curve;
    SPOINT control;
    SPOINT anchor;
};
struct DrawnSubpath {
    SPOINT start;
    std::vector<DrawnStep> steps;
};

bool sameTwip(const SPOINT& a, const SPOINT& b) { return a.x == b.x && a.y == b.y; }

DrawnStep lineStep(int32_t x, int32_t y) { return DrawnStep{false, {}, SPOINT{x * kDrawnPx, y * kDrawnPx}}; }
DrawnStep curveStep(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    return DrawnStep{true, SPOINT{cx * kDrawnPx, cy * kDrawnPx}, SPOINT{x * kDrawnPx, y * kDrawnPx}};
}
DrawnSubpath subpathAt(int32_t x, int32_t y, std::vector<DrawnStep> steps)
{
    return DrawnSubpath{SPOINT{x * kDrawnPx, y * kDrawnPx}, std::move(steps)};
}

class DrawnObjectTest : public test::RenderScene {
protected:
    // The outline as a DefineShape3 of one solid fill: every subpath is
    // closed, as a shape's outline must be.
    SCharacter* recordsOf(const std::vector<DrawnSubpath>& outline, uint32_t argb)
    {
        test::ShapeBits bits;
        bits.u8(1).u8(0).u8(argb >> 16 & 0xff).u8(argb >> 8 & 0xff).u8(argb & 0xff).u8(argb >> 24);
        bits.u8(0);
        bits.ub(4, 1).ub(4, 0);
        SRECT bounds;
        bool first = true;
        for (const DrawnSubpath& subpath : outline) {
            const uint32_t flags = ShapeParser::kMoveTo | (first ? ShapeParser::kFill1 : 0);
            bits.ub(1, 0).ub(5, flags).ub(5, 17).sb(17, subpath.start.x).sb(17, subpath.start.y);
            if (first)
                bits.ub(1, 1);
            first = false;
            SPOINT pen = subpath.start;
            SRECT::includePoint(bounds, pen);
            std::vector<DrawnStep> steps = subpath.steps;
            if (!(sameTwip(steps.back().anchor, subpath.start)))
                steps.push_back(DrawnStep{false, {}, subpath.start});
            for (const DrawnStep& step : steps) {
                if (step.curve) {
                    bits.ub(1, 1).ub(1, 0).ub(4, 15).sb(17, step.control.x - pen.x).sb(17, step.control.y - pen.y);
                    bits.sb(17, step.anchor.x - step.control.x).sb(17, step.anchor.y - step.control.y);
                    SRECT::includePoint(bounds, step.control);
                } else {
                    bits.ub(1, 1).ub(1, 1).ub(4, 15).ub(1, 1).sb(17, step.anchor.x - pen.x).sb(17, step.anchor.y - pen.y);
                }
                pen = step.anchor;
                SRECT::includePoint(bounds, pen);
            }
        }
        bits.endRecord().align();
        return record(SCharacter::kShape, 32, bounds, std::move(bits.bytes));
    }

    // The same outline drawn into the node's list: a fill that ends
    // (endFill) or is left open, its last step back to the start left out
    // when it is a line.
    static void drawInto(SObject* node, const std::vector<DrawnSubpath>& outline, uint32_t rgb, double alphaPercent,
                         bool endFill)
    {
        GraphicsCommandList* list = node->ensureGraphics();
        list->appendFill(node, int32_t(rgb), false, alphaPercent);
        for (const DrawnSubpath& subpath : outline) {
            list->appendMoveTo(node, subpath.start.x / 20.0, subpath.start.y / 20.0);
            for (size_t i = 0; i < subpath.steps.size(); ++i) {
                const DrawnStep& step = subpath.steps[i];
                if (!endFill && !step.curve && i + 1 == subpath.steps.size() && sameTwip(step.anchor, subpath.start))
                    break;
                if (step.curve)
                    list->appendCurveTo(node, step.control.x / 20.0, step.control.y / 20.0, step.anchor.x / 20.0,
                                        step.anchor.y / 20.0);
                else
                    list->appendLineTo(node, step.anchor.x / 20.0, step.anchor.y / 20.0);
            }
        }
        if (endFill)
            list->appendEndFill(node);
    }

    SCharacter* emptyShape() { return record(SCharacter::kShape, 32, SRECT(), {}); }
    SCharacter* emptySprite() { return record(SCharacter::kSprite, 39, SRECT(), {}); }

    // The stage with node alone on it, painted.
    std::vector<uint32_t> paintAlone(SObject* node)
    {
        root()->setFirstChild(node);
        node->setNextSibling(nullptr);
        node->setDirty(SObject::kChanged);
        paint();
        std::vector<uint32_t> painted = pixels;
        root()->setFirstChild(nullptr);
        return painted;
    }
    static int32_t differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int32_t count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            count += a[i] != b[i];
        return count;
    }

    RenderTransform stageTransform() const
    {
        RenderTransform t = RenderTransform::identity(player);
        t.matrix = deviceMatrix();
        return t;
    }
    // The topmost node under a stage point (pixels), as hitTestPoint finds it.
    SObject* drawnTopAt(double x, double y)
    {
        PointHitQuery query;
        query.point = SPOINT{int32_t(x * factor), int32_t(y * factor)};
        query.stagePoint = query.point;
        SObject* hit = nullptr;
        root()->hitTestPoint(hit, stageTransform(), nullptr, query);
        return hit;
    }
};

// Each outline is painted once from shape records and once from a drawing
// list, on a shape and on a sprite, alone on the stage: the pixels agree.
TEST_F(DrawnObjectTest, DrawnSolidFillsPaintAsTheirShapeRecordsDo)
{
    const std::vector<DrawnSubpath> square = {subpathAt(3, 4, {lineStep(30, 4), lineStep(30, 25), lineStep(3, 25), lineStep(3, 4)})};
    const std::vector<DrawnSubpath> curved = {
        subpathAt(5, 20, {curveStep(5, 2, 20, 3), curveStep(37, 5, 33, 20), lineStep(20, 37), curveStep(2, 38, 5, 20)})};
    const std::vector<DrawnSubpath> frame = {
        subpathAt(2, 2, {lineStep(36, 2), lineStep(36, 36), lineStep(2, 36), lineStep(2, 2)}),
        subpathAt(10, 12, {lineStep(28, 12), lineStep(20, 30), lineStep(10, 12)})};
    MATRIX turned;
    MATRIX::setFromDoubles(turned, 300, -100, 0.8, 0.35, -0.35, 0.8);
    ColorTransform tinted;
    tinted.red.multiplier = 128;
    tinted.green.offset = 60;
    tinted.flags = 3;

    struct Case {
        const char* name;
        const std::vector<DrawnSubpath>& outline;
        uint32_t rgb;
        double alphaPercent;
        bool endFill;
        const MATRIX* matrix;
        const ColorTransform* color;
    };
    const Case cases[] = {
        {"an opaque square", square, 0x2060c0, 100, true, nullptr, nullptr},
        {"a fifth opaque square", square, 0xc03010, 20, true, nullptr, nullptr},
        {"curves and a line", curved, 0x10a040, 100, true, nullptr, nullptr},
        {"a fill never ended, closed back to its start", square, 0x10a040, 100, false, nullptr, nullptr},
        {"a frame around a hole, one fill", frame, 0x803080, 100, true, nullptr, nullptr},
        {"turned and scaled", curved, 0x2060c0, 100, true, &turned, nullptr},
        {"under a colour transform", frame, 0x2060c0, 100, false, nullptr, &tinted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 255 times 20 % is 51 exactly, as the drawing stores it.
        const uint32_t alpha = uint32_t(c.alphaPercent * 255 / 100);
        auto place = [&](SCharacter* character) {
            SObject* node = add(root(), character, 1);
            if (c.matrix)
                node->setMatrixField(*c.matrix);
            if (c.color)
                node->setColorTransform(*c.color);
            return node;
        };
        const std::vector<uint32_t> expected = paintAlone(place(recordsOf(c.outline, alpha << 24 | c.rgb)));
        EXPECT_NE(expected, std::vector<uint32_t>(expected.size(), kWhite)) << "the shape paints something";
        for (SCharacter* character : {emptyShape(), emptySprite()}) {
            SObject* drawn = place(character);
            drawInto(drawn, c.outline, c.rgb, c.alphaPercent, c.endFill);
            EXPECT_EQ(differingPixels(paintAlone(drawn), expected), 0)
                << (character->kind == SCharacter::kShape ? "Shape" : "Sprite");
        }
    }
}

// A drawn sprite is hit where its drawing covers the point, holes left
// out; a drawn shape inside a container is hit as any shape is; what is
// drawn after the last frame is hit at once.
TEST_F(DrawnObjectTest, DrawnSpritesAndShapesAreHitByTheirDrawing)
{
    SObject* sprite = add(root(), emptySprite(), 1);
    drawInto(sprite, {subpathAt(2, 2, {lineStep(18, 2), lineStep(18, 18), lineStep(2, 18), lineStep(2, 2)}),
                      subpathAt(6, 6, {lineStep(14, 6), lineStep(14, 14), lineStep(6, 14), lineStep(6, 6)})},
             0xff0000, 100, true);
    SObject* holder = add(root(), emptySprite(), 2, 20 * kDrawnPx, 20 * kDrawnPx);
    SObject* shape = add(holder, emptyShape(), 1);
    drawInto(shape, {subpathAt(0, 0, {curveStep(10, -8, 16, 8), lineStep(0, 16)})}, 0x0000ff, 50, false);
    paint();

    struct Case {
        const char* name;
        double x, y;
        const SObject* hit;
    };
    const Case cases[] = {
        {"the sprite's frame", 3.5, 10.5, sprite},
        {"the frame's hole", 10.5, 10.5, nullptr},
        {"beside the sprite", 19.5, 10.5, nullptr},
        {"the shape in the moved container", 23.5, 28.5, shape},
        {"under the shape's curve", 30.5, 21.5, shape},
        {"above the shape's curve", 34, 21, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawnTopAt(c.x, c.y), c.hit) << c.name;

    EXPECT_EQ(drawnTopAt(30.5, 5.5), nullptr);
    drawInto(sprite, {subpathAt(28, 2, {lineStep(36, 2), lineStep(36, 8), lineStep(28, 8)})}, 0x00ff00, 100, true);
    EXPECT_EQ(drawnTopAt(30.5, 5.5), sprite) << "drawn since the last paint";
    EXPECT_TRUE(sprite->hitTestShapes(SPOINT{int32_t(30.5 * factor), int32_t(5.5 * factor)}, nullptr));
    EXPECT_EQ(drawnTopAt(17.5, 3.5), sprite);
    sprite->setGraphics(shape->graphics()->copy(sprite));
    EXPECT_EQ(drawnTopAt(17.5, 3.5), nullptr) << "another drawing copied in";
    EXPECT_EQ(drawnTopAt(3.5, 3.5), sprite);
    sprite->graphics()->clear(sprite);
    EXPECT_EQ(drawnTopAt(3.5, 3.5), nullptr) << "cleared";
}

// A 10 px square stroked 10 px wide with miter joints of limit 3: a joint
// may reach 20 px out, the square's reach 5 px, as its round caps do.
TEST_F(DrawnObjectTest, MiterJointsBoundADrawingWhereTheyReach)
{
    SObject* node = add(root(), emptySprite(), 1);
    GraphicsCommandList* list = node->ensureGraphics();
    list->appendLineStyle(node, 10, 0, false, StrokeBuilder::kMiterJoin, 3 * 256, 100);
    list->appendMoveTo(node, 10, 10);
    for (auto [x, y] : {std::pair{20, 10}, {20, 20}, {10, 20}, {10, 10}})
        list->appendLineTo(node, x, y);
    ASSERT_TRUE(list->strokeBoundsInexact());
    EXPECT_EQ(list->strokeBounds().xmin, 200 - 400) << "reckoned from the limit";

    SRECT bounds;
    node->getLocalBounds(true, bounds);
    EXPECT_FALSE(list->strokeBoundsInexact());
    for (auto [edge, expected] : {std::pair{bounds.xmin, 100}, {bounds.ymin, 100}, {bounds.xmax, 500}, {bounds.ymax, 500}})
        EXPECT_NEAR(edge, expected, 2);
    node->getLocalBounds(false, bounds);
    EXPECT_EQ(bounds.xmin, 200) << "the outline alone";
    EXPECT_EQ(bounds.xmax, 400);
}

} // namespace
} // namespace coreplayer

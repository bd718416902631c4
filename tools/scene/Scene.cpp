#include "tools/scene/Scene.h"

#include <charconv>
#include <memory>
#include <sstream>

#include "player/render/raster/BlendModes.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"

namespace scene {

using coreplayer::REdge;
using coreplayer::TestPiece;
using coreplayer::TestSegment;

namespace {

struct GroupMode {
    const char* name;
    uint8_t mode;
    cairo_operator_t judged;
};

// Subtract and invert have no cairo operator to judge them.
constexpr GroupMode kGroupModes[] = {
    {"normal", coreplayer::kBlendNormal, CAIRO_OPERATOR_OVER},
    {"layer", coreplayer::kBlendLayer, CAIRO_OPERATOR_OVER},
    {"multiply", coreplayer::kBlendMultiply, CAIRO_OPERATOR_MULTIPLY},
    {"screen", coreplayer::kBlendScreen, CAIRO_OPERATOR_SCREEN},
    {"lighten", coreplayer::kBlendLighten, CAIRO_OPERATOR_LIGHTEN},
    {"darken", coreplayer::kBlendDarken, CAIRO_OPERATOR_DARKEN},
    {"difference", coreplayer::kBlendDifference, CAIRO_OPERATOR_DIFFERENCE},
    {"add", coreplayer::kBlendAdd, CAIRO_OPERATOR_ADD},
    {"alpha", coreplayer::kBlendAlpha, CAIRO_OPERATOR_DEST_IN},
    {"erase", coreplayer::kBlendErase, CAIRO_OPERATOR_DEST_OUT},
    {"overlay", coreplayer::kBlendOverlay, CAIRO_OPERATOR_OVERLAY},
    {"hardlight", coreplayer::kBlendHardlight, CAIRO_OPERATOR_HARD_LIGHT},
};

// Mode 1, normal: the level inside its groups that is the shape's own.
constexpr uint8_t kShapeLevelMode = 1;
// Group ids apart from the ones shapes get from their queueing order.
constexpr uint16_t kFirstGroupId = 0x4000;
// The last level of a fill's stack is its own.
constexpr size_t kMaxGroupDepth = coreplayer::LayerStack::kMaxLevels - 1;

cairo_operator_t judgedOperator(uint8_t mode)
{
    for (const GroupMode& entry : kGroupModes) {
        if (entry.mode == mode)
            return entry.judged;
    }
    return CAIRO_OPERATOR_OVER;
}

struct PathCursor {
    double startX = 0, startY = 0, x = 0, y = 0;
    bool open = false;
};

bool parseHex(const std::string& word, uint32_t& value)
{
    if (word.empty() || word.size() > 8)
        return false;
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value, 16);
    return result.ec == std::errc() && result.ptr == end;
}

// One command; false with the reason.
bool parseLine(std::istringstream& words, const std::string& command, Scene& scene, PathCursor& cursor,
               std::string& reason)
{
    auto numbers = [&](double* out, int count) {
        for (int i = 0; i < count; ++i) {
            if (!(words >> out[i])) {
                reason = command + " needs " + std::to_string(count) + " numbers";
                return false;
            }
        }
        return true;
    };
    auto needShape = [&]() {
        if (scene.shapes.empty())
            reason = command + " before any fill";
        else if (command != "move" && !cursor.open)
            reason = command + " before a move";
        return reason.empty();
    };
    double v[4];
    if (command == "size" || command == "factor") {
        if (!numbers(v, command == "size" ? 2 : 1))
            return false;
        if (command == "factor") {
            scene.factor = int32_t(v[0]);
            if (scene.factor != 1 && scene.factor != 2 && scene.factor != 4 && scene.factor != 8 && scene.factor != 16)
                reason = "the factor is 1, 2, 4, 8 or 16";
        } else {
            scene.width = int32_t(v[0]);
            scene.height = int32_t(v[1]);
            if (scene.width <= 0 || scene.height <= 0 || scene.width > 4096 || scene.height > 4096)
                reason = "sides from 1 to 4096";
        }
        return reason.empty();
    }
    std::string word;
    if (command == "group") {
        words >> word;
        const GroupMode* found = nullptr;
        for (const GroupMode& entry : kGroupModes)
            found = word == entry.name ? &entry : found;
        if (!found)
            reason = "unknown blend mode " + word;
        else if (scene.openGroups.size() == kMaxGroupDepth)
            reason = "groups nest " + std::to_string(kMaxGroupDepth) + " deep at most";
        else
            scene.openGroups.push_back(GroupLevel{uint16_t(kFirstGroupId + scene.groupsMade++), found->mode});
        return reason.empty();
    }
    if (command == "end") {
        if (scene.openGroups.empty())
            reason = "end without a group";
        else
            scene.openGroups.pop_back();
        cursor.open = false;
        return reason.empty();
    }
    if (command == "format") {
        words >> word;
        if (word != "premultiplied" && word != "opaque")
            reason = "the format is premultiplied or opaque";
        scene.opaque = word == "opaque";
        return reason.empty();
    }
    if (command == "background" || command == "fill") {
        uint32_t colour = 0;
        if (!(words >> word) || !parseHex(word, colour)) {
            reason = command + " needs a colour in hexadecimal";
            return false;
        }
        if (command == "background") {
            scene.hasBackground = true;
            scene.background = colour & 0xffffff;
            return true;
        }
        Shape shape;
        shape.groups = scene.openGroups;
        shape.argb = colour;
        if (words >> word) {
            if (word != "nonzero" && word != "evenodd") {
                reason = "the rule is nonzero or evenodd";
                return false;
            }
            shape.rule = word == "evenodd" ? REdge::kEvenOdd : REdge::kNonZero;
        }
        scene.shapes.push_back(shape);
        cursor.open = false;
        return true;
    }
    if (command == "move" || command == "line" || command == "curve" || command == "close") {
        if (!needShape())
            return false;
        std::vector<TestSegment>& path = scene.shapes.back().path;
        if (command == "close") {
            if (cursor.x != cursor.startX || cursor.y != cursor.startY)
                path.push_back(coreplayer::testLine(cursor.x, cursor.y, cursor.startX, cursor.startY));
            cursor.x = cursor.startX;
            cursor.y = cursor.startY;
            return true;
        }
        if (!numbers(v, command == "curve" ? 4 : 2))
            return false;
        if (command == "move") {
            cursor = PathCursor{v[0], v[1], v[0], v[1], true};
        } else if (command == "line") {
            path.push_back(coreplayer::testLine(cursor.x, cursor.y, v[0], v[1]));
            cursor.x = v[0];
            cursor.y = v[1];
        } else {
            path.push_back(coreplayer::testCurve(cursor.x, cursor.y, v[0], v[1], v[2], v[3]));
            cursor.x = v[2];
            cursor.y = v[3];
        }
        return true;
    }
    reason = "unknown command " + command;
    return false;
}

} // namespace

bool parseScene(const std::string& text, Scene& scene, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    PathCursor cursor;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string command;
        if (!(words >> command))
            continue;
        std::string reason;
        if (!parseLine(words, command, scene, cursor, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    if (scene.width == 0) {
        error = "the scene has no size";
        return false;
    }
    if (!scene.openGroups.empty()) {
        error = "a group is not ended";
        return false;
    }
    return true;
}

Picture paintOurs(const Scene& scene)
{
    Picture picture{scene.width, scene.height,
                    std::vector<uint32_t>(size_t(scene.width) * size_t(scene.height), 0)};
    coreplayer::RasterContext context;
    context.beginPaint(nullptr, nullptr, scene.factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(picture.pixels.data()), scene.width * 4, scene.height,
                              scene.opaque ? coreplayer::kDestinationOpaque32 : coreplayer::kDestinationAlpha32);
    context.setPaintBounds(coreplayer::SRECT{0, scene.width, 0, scene.height});
    context.resetEdges();
    // As the display list paints, over a background: fills never see the
    // destination's old pixels.
    context.addBackground(scene.background, !scene.hasBackground, nullptr, 0);
    std::vector<std::unique_ptr<coreplayer::RColor>> fills;
    std::vector<std::vector<REdge>> edgeLists;
    for (const Shape& shape : scene.shapes) {
        auto fill = std::make_unique<coreplayer::RColor>();
        fill->setSolid(nullptr, int32_t(shape.argb >> 16 & 0xff), int32_t(shape.argb >> 8 & 0xff),
                       int32_t(shape.argb & 0xff), int32_t(shape.argb >> 24));
        fill->prepare(&context);
        edgeLists.push_back(coreplayer::testEdgesFromPieces(coreplayer::testMonotonePieces(shape.path, scene.factor),
                                                            fill.get(), shape.rule));
        // The groups' levels, and one inside them that queueing makes the
        // shape's own.
        coreplayer::LayerStack stack;
        for (const GroupLevel& group : shape.groups)
            stack.pushLevel(group.id, group.mode, nullptr);
        stack.pushLevel(0, kShapeLevelMode, nullptr);
        if (!edgeLists.back().empty())
            context.addEdges(edgeLists.back().data(), fill.get(), nullptr, shape.groups.empty() ? nullptr : &stack);
        fills.push_back(std::move(fill));
    }
    context.paintDirtyBits();
    context.releaseBackground();
    if (scene.opaque) {
        for (uint32_t& pixel : picture.pixels)
            pixel |= 0xff000000u;
    }
    return picture;
}

void traceCairoPieces(cairo_t* cr, const std::vector<TestPiece>& pieces)
{
    bool open = false;
    int32_t lastX = 0, lastY = 0;
    for (const TestPiece& p : pieces) {
        if (!open || p.x0 != lastX || p.y0 != lastY) {
            if (open)
                cairo_close_path(cr);
            cairo_move_to(cr, p.x0, p.y0);
            open = true;
        }
        if (p.line)
            cairo_line_to(cr, p.x1, p.y1);
        else
            cairo_curve_to(cr, p.x0 + 2.0 / 3 * (p.cx - p.x0), p.y0 + 2.0 / 3 * (p.cy - p.y0),
                           p.x1 + 2.0 / 3 * (p.cx - p.x1), p.y1 + 2.0 / 3 * (p.cy - p.y1), p.x1, p.y1);
        lastX = p.x1;
        lastY = p.y1;
    }
    if (open)
        cairo_close_path(cr);
}

Picture paintCairo(const Scene& scene)
{
    cairo_surface_t* surface = cairo_image_surface_create(scene.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                          scene.width, scene.height);
    cairo_t* cr = cairo_create(surface);
    if (scene.hasBackground) {
        const uint32_t below = scene.background;
        cairo_set_source_rgb(cr, (below >> 16 & 0xff) / 255.0, (below >> 8 & 0xff) / 255.0, (below & 0xff) / 255.0);
        cairo_paint(cr);
    }
    // cairo flattens curves to within 0.1 of its units by default.
    cairo_set_tolerance(cr, 0.001);
    cairo_scale(cr, 1.0 / scene.factor, 1.0 / scene.factor);
    std::vector<GroupLevel> open;
    auto endGroup = [&]() {
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, judgedOperator(open.back().mode));
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        open.pop_back();
    };
    for (const Shape& shape : scene.shapes) {
        size_t shared = 0;
        while (shared < open.size() && shared < shape.groups.size() && open[shared].id == shape.groups[shared].id)
            ++shared;
        while (open.size() > shared)
            endGroup();
        for (size_t i = shared; i < shape.groups.size(); ++i) {
            cairo_push_group(cr);
            open.push_back(shape.groups[i]);
        }
        cairo_set_fill_rule(cr, shape.rule == REdge::kNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr);
        traceCairoPieces(cr, coreplayer::testMonotonePieces(shape.path, scene.factor));
        cairo_set_source_rgba(cr, (shape.argb >> 16 & 0xff) / 255.0, (shape.argb >> 8 & 0xff) / 255.0,
                              (shape.argb & 0xff) / 255.0, (shape.argb >> 24) / 255.0);
        cairo_fill(cr);
    }
    while (!open.empty())
        endGroup();
    cairo_surface_flush(surface);
    Picture picture{scene.width, scene.height, std::vector<uint32_t>(size_t(scene.width) * size_t(scene.height))};
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < scene.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int32_t x = 0; x < scene.width; ++x)
            picture.pixels[size_t(y) * size_t(scene.width) + size_t(x)] = scene.opaque ? row[x] | 0xff000000u : row[x];
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return picture;
}

} // namespace scene

// The path natives of Graphics: the pen's moves and segments, the outlines
// of rectangles and rounded rectangles in twips, and stored paths and
// triangle lists.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "api/display/GraphicsObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/SObject.h"
#include "player/geom/SaturatingRound.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrNotAcceptedValue = 2008;

// Interned constant strings the winding and culling names are compared with.
constexpr int32_t kNoneName = 222;
constexpr int32_t kEvenOddName = 234;
constexpr int32_t kNonZeroName = 235;
constexpr int32_t kPositiveName = 236;
constexpr int32_t kNegativeName = 237;

// Codes handed to appendPath and appendTriangles. No culling is a plain 0 and has no constant.
constexpr int32_t kEvenOddWinding = 1;
constexpr int32_t kNonZeroWinding = 2;
constexpr int32_t kCullPositive = 1;
constexpr int32_t kCullNegative = 255;

// Quarter arcs as two quadratics of 45 degrees each.
constexpr double kCos22 = 0.923879532511;
// Sine of 22.5 degrees, half the span of one quadratic; this name and the cosine's drop the
// fraction.
constexpr double kSin22 = 0.382683432365;
constexpr double kCos45 = 0.707106781187;
// Quarter arcs of the complex rectangle: 2 - sqrt(2) and 1 - sqrt(2) / 2.
constexpr double kControlInset = 0.585786437626905;
constexpr double kMiddleInset = 0.292893218813453;

// Meant for positions, where NaN counts as 0. Sizes and radii are multiplied by 20 directly, since
// their callers have already refused NaN.
double twips(double pixels) { return std::isnan(pixels) ? 0 : pixels * 20; }

[[noreturn]] void throwInvalidParameter(razuvez::MethodEnv* env)
{
    env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

// Appends points given in unrounded twips, each coordinate rounded on its
// own, and remembers the last point as rounded.
class TwipsOutline {
public:
    // Holds a reference to the list and a bare node pointer, so an outline must not outlive the
    // native that builds it.
    TwipsOutline(GraphicsCommandList& list, SObject* node) : m_list(list), m_node(node) {}

    void moveTo(double x, double y)
    {
        land(x, y);
        m_list.appendMoveToTwips(m_node, m_x, m_y);
    }
    void lineTo(double x, double y)
    {
        land(x, y);
        m_list.appendLineToTwips(m_node, m_x, m_y);
    }
    // The control point is rounded as well but not remembered; x() and y() give the anchor, where
    // the pen now stands.
    void curveTo(double cx, double cy, double x, double y)
    {
        land(x, y);
        m_list.appendCurveToTwips(m_node, saturatingRound(cx), saturatingRound(cy), m_x, m_y);
    }
    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }

private:
    // Runs before each append, so that the point stored and the point sent are the same integers.
    // Absolute positions are rounded, not steps, so rounding errors do not add up along an
    // outline.
    void land(double x, double y)
    {
        m_x = saturatingRound(x);
        m_y = saturatingRound(y);
    }

    GraphicsCommandList& m_list;
    SObject* m_node;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// The rectangle from its bottom-right corner, without arcs.
void appendSquareCorners(TwipsOutline& out, double x, double y, double w, double h)
{
    // The first and last points come from the same sums and so round alike, which closes the
    // outline exactly.
    out.moveTo(x + w, y + h);
    out.lineTo(x, y + h);
    out.lineTo(x, y);
    out.lineTo(x + w, y);
    out.lineTo(x + w, y + h);
}

// Every value in twips; the ellipse is held to the rectangle's size.
void appendRoundRect(TwipsOutline& out, double x, double y, double w, double h, double ew, double eh)
{
    // After this the two arcs on a side can at most meet, never overlap: an ellipse 500 wide in a
    // rectangle 300 wide becomes 300, giving radii of 150.
    eh = std::min(eh, h);
    ew = std::min(ew, w);
    // One flat axis is enough to lose the arcs, so an ellipse of 400 by 0 also gives square
    // corners.
    if (ew == 0 || eh == 0) {
        appendSquareCorners(out, x, y, w, h);
        return;
    }
    // These are the centres of the corner arcs, not the rectangle's edges. With x = 0, w = 2000
    // and ew = 400, rx is 200, left is 200 and right is 1800; the edge itself is right + rx =
    // 2000.
    const double rx = ew / 2, ry = eh / 2;
    const double right = x + w - rx, bottom = y + h - ry, left = x + rx, top = y + ry;
    // The tangents at both ends of a 45-degree arc meet at radius / cos(22.5) from the centre,
    // halfway between the ends in angle. For a radius of 200 that is 216.48, which puts point a at
    // (200, 82.84) and b at (82.84, 200).
    const double ax = rx / kCos22, ay = ry / kCos22;
    // Control points on a vertical side (a), on a horizontal side (b), and
    // the arc's 45-degree point (d), from the corner's centre.
    const double aX = ax * kCos22, aY = ay * kSin22;
    const double bX = ax * kSin22, bY = ay * kCos22;
    const double dX = rx * kCos45, dY = ry * kCos45;
    out.moveTo(right + rx, bottom);
    // Read before the next segment moves the pen. The rounded start is used again below, and
    // rounding it a second time leaves it unchanged, so the last line ends exactly where the
    // outline began.
    const int32_t startX = out.x(), startY = out.y();
    out.curveTo(right + aX, bottom + aY, right + dX, bottom + dY);
    out.curveTo(right + bX, bottom + bY, right, bottom + ry);
    // When the ellipse is as wide as the rectangle, left and right coincide and this line has no
    // length. It is still appended; only the complex rectangle leaves such sides out.
    out.lineTo(left, bottom + ry);
    out.curveTo(left - bX, bottom + bY, left - dX, bottom + dY);
    out.curveTo(left - aX, bottom + aY, left - rx, startY);
    out.lineTo(left - rx, top);
    out.curveTo(left - aX, top - aY, left - dX, top - dY);
    out.curveTo(left - bX, top - bY, left, top - ry);
    out.lineTo(right, top - ry);
    out.curveTo(right + bX, top - bY, right + dX, top - dY);
    out.curveTo(right + aX, top - aY, startX, top);
    // Draws the right side, from the end of the top-right arc down to the start.
    out.lineTo(startX, startY);
}

// In twips. The struct is passed by value to appendComplexRoundRect, so fitting the corners
// changes only that copy.
struct CornerRadii {
    double topLeft, topRight, bottomLeft, bottomRight;
};

// Pairs of corners that do not fit a side share it equally, the horizontal
// pairs first.
void fitCorners(CornerRadii& r, double w, double h)
{
    // The share is equal, not in proportion: radii of 90 and 30 on a side of 100 both become 50,
    // so the smaller one grows.
    if (w < r.topLeft + r.topRight)
        r.topLeft = r.topRight = w / 2;
    if (w < r.bottomLeft + r.bottomRight)
        r.bottomLeft = r.bottomRight = w / 2;
    // Works on radii the horizontal tests may already have changed, so the order of the four tests
    // affects the result.
    if (h < r.topLeft + r.bottomLeft)
        r.topLeft = r.bottomLeft = h / 2;
    if (h < r.topRight + r.bottomRight)
        r.topRight = r.bottomRight = h / 2;
}

// Every value in twips. A side is left out when it would not move the pen
// along its own direction; a corner of radius 0 is left out.
void appendComplexRoundRect(TwipsOutline& out, double x, double y, double w, double h, CornerRadii r)
{
    // Must come first, as every point below is taken from the fitted radii.
    fitCorners(r, w, h);
    const double right = x + w, bottom = y + h;
    const double m = kControlInset, n = kMiddleInset;
    // Starts on the right side, where the bottom-right arc begins, then goes round by the
    // bottom-left, top-left and top-right corners.
    out.moveTo(right, bottom - r.bottomRight);
    // With right and bottom at 1000 and a radius of 100, the pen goes from (1000, 900) by control
    // (1000, 941.42) to (970.71, 970.71), then by (941.42, 1000) to (900, 1000).
    if (const double br = r.bottomRight; br != 0) {
        out.curveTo(right, bottom - br * m, right - br * n, bottom - br * n);
        out.curveTo(right - br * m, bottom, right - br, bottom);
    }
    // Compares rounded values, because the pen holds rounded ones. With w = 200 and both bottom
    // radii 100, the arcs meet at x + 100 and no line is needed.
    if (saturatingRound(x + r.bottomLeft) != out.x())
        out.lineTo(x + r.bottomLeft, bottom);
    if (const double bl = r.bottomLeft; bl != 0) {
        out.curveTo(x + bl * m, bottom, x + bl * n, bottom - bl * n);
        out.curveTo(x, bottom - bl * m, x, bottom - bl);
    }
    if (saturatingRound(y + r.topLeft) != out.y())
        out.lineTo(x, y + r.topLeft);
    if (const double tl = r.topLeft; tl != 0) {
        out.curveTo(x, y + tl * m, x + tl * n, y + tl * n);
        out.curveTo(x + tl * m, y, x + tl, y);
    }
    if (saturatingRound(right - r.topRight) != out.x())
        out.lineTo(right - r.topRight, y);
    if (const double tr = r.topRight; tr != 0) {
        out.curveTo(right - tr * m, y, right - tr * n, y + tr * n);
        out.curveTo(right, y + tr * m, right, y + tr);
    }
    // Closes the outline at its starting point. If the two right-hand arcs meet, the pen is
    // already there and nothing is added.
    if (saturatingRound(bottom - r.bottomRight) != out.y())
        out.lineTo(right, bottom - r.bottomRight);
}

bool isEmpty(razuvez::VectorBaseObject* vector) { return !vector || vector->getLength() == 0; }

// A script string against one of the player's interned names.
bool isName(razuvez::String* value, int32_t nameIndex, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    // Strings of equal content intern to one object, so comparing identities is enough. Callers
    // deal with null before they ask.
    return core->internStringObject(value) == PlayerToplevel::from(env->toplevel())->playerCore()->constantString(nameIndex);
}

// Null selects even-odd. Any name other than the two known ones raises ArgumentError 2008 naming
// the parameter.
int32_t windingCode(razuvez::String* winding, razuvez::MethodEnv* env)
{
    if (!winding || isName(winding, kEvenOddName, env))
        return kEvenOddWinding;
    if (isName(winding, kNonZeroName, env))
        return kNonZeroWinding;
    env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "winding");
}

// Null means no culling, the same as the name for none; an unknown name raises as it does for
// winding.
int32_t cullingCode(razuvez::String* culling, razuvez::MethodEnv* env)
{
    if (!culling || isName(culling, kNoneName, env))
        return 0;
    if (isName(culling, kPositiveName, env))
        return kCullPositive;
    if (isName(culling, kNegativeName, env))
        return kCullNegative;
    env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "culling");
}

// A null vector gives an empty copy, which lets drawTriangles pass on optional vectors without a
// case of their own.
std::vector<int32_t> intsOf(razuvez::IntVectorObject* vector)
{
    std::vector<int32_t> values(vector ? vector->getLength() : 0);
    for (uint32_t i = 0; i < values.size(); ++i)
        values[i] = razuvez::IntVectorObject::getAtUint(vector, i);
    return values;
}

std::vector<double> numbersOf(razuvez::DoubleVectorObject* vector)
{
    std::vector<double> values(vector ? vector->getLength() : 0);
    for (uint32_t i = 0; i < values.size(); ++i)
        values[i] = razuvez::DoubleVectorObject::getAtUint(vector, i);
    return values;
}

// Indices come in threes and name vertices, whose count is half the
// coordinates'; without them the coordinates come in threes of vertices.
void checkTriangleIndices(razuvez::IntVectorObject* indices, uint32_t coordinateCount, razuvez::MethodEnv* env)
{
    if (!indices) {
        // Six coordinates make one triangle: 12 give two triangles, while 8 are refused.
        if (coordinateCount % 6 != 0)
            throwInvalidParameter(env);
        return;
    }
    const uint32_t count = indices->getLength();
    if (count % 3 != 0)
        throwInvalidParameter(env);
    // Halving drops an odd last coordinate: 7 coordinates hold 3 vertices, so the valid indices
    // are 0 to 2. The signed 64-bit type keeps the comparison with a signed index free of
    // conversion surprises.
    const int64_t vertexCount = coordinateCount / 2;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = razuvez::IntVectorObject::getAtUint(indices, i);
        if (index < 0 || index >= vertexCount)
            throwInvalidParameter(env);
    }
}

// Texture data has two or three values per whole vertex: 6 or 9 of them for 6 coordinates, and the
// same for 7. Null means no texture, but an empty vector does not count as null and is refused
// once there is a whole vertex.
void checkTexturePoints(razuvez::DoubleVectorObject* uvtData, uint32_t coordinateCount, razuvez::MethodEnv* env)
{
    if (!uvtData)
        return;
    const uint32_t length = uvtData->getLength();
    if (length != (coordinateCount & ~1u) && length != coordinateCount / 2 * 3)
        throwInvalidParameter(env);
}

} // namespace

// This and the next three natives hand script pixels straight to the list, which does the
// conversion, instead of going through TwipsOutline. Without a node they quietly do nothing.
void GraphicsObject::moveTo(GraphicsObject* self, double x, double y, razuvez::MethodEnv*)
{
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendMoveTo(self->ownerNode(), x, y);
}

void GraphicsObject::lineTo(GraphicsObject* self, double x, double y, razuvez::MethodEnv*)
{
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendLineTo(self->ownerNode(), x, y);
}

void GraphicsObject::curveTo(GraphicsObject* self, double controlX, double controlY, double anchorX, double anchorY,
                             razuvez::MethodEnv*)
{
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendCurveTo(self->ownerNode(), controlX, controlY, anchorX, anchorY);
}

void GraphicsObject::cubicCurveTo(GraphicsObject* self, double control1X, double control1Y, double control2X,
                                  double control2Y, double anchorX, double anchorY, razuvez::MethodEnv*)
{
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendCubicTo(self->ownerNode(), control1X, control1Y, control2X, control2Y, anchorX, anchorY);
}

// The far corner is summed in twips before it is rounded.
void GraphicsObject::drawRect(GraphicsObject* self, double x, double y, double width, double height,
                              razuvez::MethodEnv* env)
{
    // Checked before the list is asked for, so a NaN size raises even when the owner has no node.
    // A NaN position is accepted and becomes 0.
    if (std::isnan(width) || std::isnan(height))
        throwInvalidParameter(env);
    GraphicsCommandList* list = self->ensureDrawing();
    if (!list)
        return;
    const double left = twips(x), top = twips(y);
    TwipsOutline out(*list, self->ownerNode());
    out.moveTo(left, top);
    // For x = 0.07 and width = 1.07 the sum is 1.4 + 21.4 = 22.8 and rounds to 23; rounding each
    // part first would give 1 + 21 = 22.
    out.lineTo(left + width * 20, top);
    out.lineTo(left + width * 20, top + height * 20);
    out.lineTo(left, top + height * 20);
    out.lineTo(left, top);
}

void GraphicsObject::drawRoundRect(GraphicsObject* self, double x, double y, double width, double height,
                                   double ellipseWidth, double ellipseHeight, razuvez::MethodEnv* env)
{
    // Must precede the NaN test: a missing height takes the width, so testing the width then
    // covers both.
    if (std::isnan(ellipseHeight))
        ellipseHeight = ellipseWidth;
    if (std::isnan(width) || std::isnan(height) || std::isnan(ellipseWidth))
        throwInvalidParameter(env);
    GraphicsCommandList* list = self->ensureDrawing();
    if (!list)
        return;
    TwipsOutline out(*list, self->ownerNode());
    appendRoundRect(out, twips(x), twips(y), width * 20, height * 20, ellipseWidth * 20, ellipseHeight * 20);
}

void GraphicsObject::drawRoundRectComplex(GraphicsObject* self, double x, double y, double width, double height,
                                          double topLeft, double topRight, double bottomLeft, double bottomRight,
                                          razuvez::MethodEnv* env)
{
    // The position is left out on purpose of this test, since twips() turns a NaN there into 0.
    for (double value : {width, height, topLeft, topRight, bottomLeft, bottomRight}) {
        if (std::isnan(value))
            throwInvalidParameter(env);
    }
    GraphicsCommandList* list = self->ensureDrawing();
    if (!list)
        return;
    TwipsOutline out(*list, self->ownerNode());
    appendComplexRoundRect(out, twips(x), twips(y), width * 20, height * 20,
                           CornerRadii{topLeft * 20, topRight * 20, bottomLeft * 20, bottomRight * 20});
}

void GraphicsObject::drawPath(GraphicsObject* self, razuvez::IntVectorObject* commands,
                              razuvez::DoubleVectorObject* data, razuvez::String* winding, razuvez::MethodEnv* env)
{
    // Asked for before the arguments are looked at, so the list may be created even if the call
    // then draws nothing or raises. Its null test waits until after the checks, so that bad
    // arguments raise without a node too.
    GraphicsCommandList* list = self->ensureDrawing();
    if (isEmpty(commands) || isEmpty(data))
        return;
    // Coordinates come in x, y pairs. Empty vectors have already returned quietly, so only an odd
    // count raises here.
    if (data->getLength() % 2 != 0)
        throwInvalidParameter(env);
    const int32_t rule = windingCode(winding, env);
    if (!list)
        return;
    // Copied only now: nothing below raises.
    const std::vector<int32_t> steps = intsOf(commands);
    const std::vector<double> coordinates = numbersOf(data);
    // The pointers lead into the local copies, which are gone when this native returns.
    list->appendPath(self->ownerNode(), steps.data(), int32_t(steps.size()), coordinates.data(),
                     int32_t(coordinates.size()), rule);
}

// Every check runs before anything is appended, or copied into memory that
// a raise would leave behind: an index naming no vertex is refused with the
// other invalid parameters.
void GraphicsObject::drawTriangles(GraphicsObject* self, razuvez::DoubleVectorObject* vertices,
                                   razuvez::IntVectorObject* indices, razuvez::DoubleVectorObject* uvtData,
                                   razuvez::String* culling, razuvez::MethodEnv* env)
{
    GraphicsCommandList* list = self->ensureDrawing();
    if (isEmpty(vertices))
        return;
    // Counts single coordinates, not vertices; both checks below expect it in that form.
    const uint32_t coordinateCount = vertices->getLength();
    // The order decides which error script sees when several arguments are bad: indices, then
    // texture data, then culling.
    checkTriangleIndices(indices, coordinateCount, env);
    checkTexturePoints(uvtData, coordinateCount, env);
    const int32_t cullingMode = cullingCode(culling, env);
    if (!list)
        return;
    const std::vector<int32_t> corners = intsOf(indices);
    const std::vector<double> points = numbersOf(vertices);
    const std::vector<double> texture = numbersOf(uvtData);
    // With null indices or texture data the count is 0 and the pointer may be null, so the counts
    // tell the list what was given.
    list->appendTriangles(self->ownerNode(), points.data(), int32_t(points.size()), corners.data(),
                          int32_t(corners.size()), texture.data(), int32_t(texture.size()), cullingMode);
}

} // namespace coreplayer::api

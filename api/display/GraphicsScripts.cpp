// The bindings of Graphics' natives, and its compiled methods: circles and
// ellipses are rounded rectangles whose corners meet, drawn through the
// object's own drawRoundRect.

#include "api/ApiIndices.h"
#include "api/display/GraphicsObject.h"
#include "api/library/ApiBindings.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Calls by property name instead of calling the C++ native, so the lookup on the object decides
// which method runs. The frame supplies the name, the atoms and the call.
void drawRoundRectThroughTable(razuvez::CompiledFrame& frame, GraphicsObject* self, double x, double y, double width,
                               double height)
{
    // The box size is passed again as the ellipse size, so the corner arcs use up every side. A
    // box of 100 by 60 gets radii of 50 and 30, and the four arcs form the whole ellipse.
    frame.callProperty(frame.publicName("drawRoundRect"), self->toAtom(), frame.toAtom(x), frame.toAtom(y),
                       frame.toAtom(width), frame.toAtom(height), frame.toAtom(width), frame.toAtom(height));
}

// Turns centre and radius into a box: centre (50, 50) with radius 20 gives the corner (30, 30) and
// a size of 40 by 40. A NaN radius makes the size NaN, which the native drawRoundRect refuses with
// error 2004.
Atom drawCircle(GraphicsObject* self, double x, double y, double radius, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    drawRoundRectThroughTable(frame, self, x - radius, y - radius, 2 * radius, 2 * radius);
    return razuvez::undefinedAtom;
}

// Here x and y are the top-left corner of the bounding box, not the centre as in drawCircle, so
// they pass through unchanged.
Atom drawEllipse(GraphicsObject* self, double x, double y, double width, double height, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    drawRoundRectThroughTable(frame, self, x, y, width, height);
    // The result of the inner call is dropped; script gets undefined.
    return razuvez::undefinedAtom;
}

// The first list pairs method indices with natives, the second with the compiled methods above,
// which build their own frame and return an atom. A new method belongs in the list that matches
// its form.
const ApiBindings kGraphicsBindings{
    {
        native<&GraphicsObject::clear>(methods::zephyl_display_Graphics_clear),
        native<&GraphicsObject::beginFill>(methods::zephyl_display_Graphics_beginFill),
        native<&GraphicsObject::beginGradientFill>(methods::zephyl_display_Graphics_beginGradientFill),
        native<&GraphicsObject::beginBitmapFill>(methods::zephyl_display_Graphics_beginBitmapFill),
        native<&GraphicsObject::beginShaderFill>(methods::zephyl_display_Graphics_beginShaderFill),
        native<&GraphicsObject::lineGradientStyle>(methods::zephyl_display_Graphics_lineGradientStyle),
        native<&GraphicsObject::lineStyle>(methods::zephyl_display_Graphics_lineStyle),
        native<&GraphicsObject::lineBitmapStyle>(methods::zephyl_display_Graphics_lineBitmapStyle),
        native<&GraphicsObject::lineShaderStyle>(methods::zephyl_display_Graphics_lineShaderStyle),
        native<&GraphicsObject::moveTo>(methods::zephyl_display_Graphics_moveTo),
        native<&GraphicsObject::lineTo>(methods::zephyl_display_Graphics_lineTo),
        native<&GraphicsObject::curveTo>(methods::zephyl_display_Graphics_curveTo),
        native<&GraphicsObject::cubicCurveTo>(methods::zephyl_display_Graphics_cubicCurveTo),
        native<&GraphicsObject::endFill>(methods::zephyl_display_Graphics_endFill),
        native<&GraphicsObject::drawRect>(methods::zephyl_display_Graphics_drawRect),
        native<&GraphicsObject::drawRoundRect>(methods::zephyl_display_Graphics_drawRoundRect),
        native<&GraphicsObject::drawRoundRectComplex>(methods::zephyl_display_Graphics_drawRoundRectComplex),
        native<&GraphicsObject::drawPath>(methods::zephyl_display_Graphics_drawPath),
        native<&GraphicsObject::drawTriangles>(methods::zephyl_display_Graphics_drawTriangles),
        native<&GraphicsObject::copyFrom>(methods::zephyl_display_Graphics_copyFrom),
    },
    {
        compiled<&drawCircle>(methods::zephyl_display_Graphics_drawCircle),
        compiled<&drawEllipse>(methods::zephyl_display_Graphics_drawEllipse),
    }};

} // namespace

} // namespace coreplayer::api

/*
 * Shows a grid of sprites with filters and other display settings, and beside it bitmaps that are
 * redrawn from that grid each frame. The constructor builds the scene row by row and stores on the
 * document object whatever later frames need: the scene, the two sprites that change, the target
 * bitmaps and the palette tables. Each tick first alters the sprites and then draws the scene into
 * one bitmap, from which three smaller panels are worked out. That order matters, since the panels
 * read the bitmap and the bitmap reads the scene as it stands at that moment.
 */
#include "platform/ios/EffectsDemo.h"

#include <initializer_list>

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/EffectsIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::effects {
extern const ::razuvez::CompiledAbcRecord kEffectsAbcRecord;
// Declared with writable pointers because bindEffectsDemo() fills the table in.
extern const void* kEffectsAbcRecordMethods[];
} // namespace vyr::effects

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using demoscript::text;

// The scene's grid: four columns and three rows of 30-pixel cells.
constexpr double kCell = 30;
// Columns and rows lie 38 pixels apart, which leaves 8 pixels between cells for glows, blurs and
// shadows to spill into.
constexpr double kColumns[] = {8, 46, 84, 122};
constexpr double kRows[] = {8, 46, 84};
// How far the cached sprite travels, and how often the glow's blur
// repeats, in frames.
constexpr int32_t kTravel = 8;

Atom number(CompiledFrame& frame, double value) { return frame.toAtom(value); }
// Passed as a double because a colour with its alpha byte does not fit a signed integer:
// 0xffffffff would become -1 as an int32_t but stays 4294967295 here.
Atom colour(CompiledFrame& frame, uint32_t value) { return frame.toAtom(double(value)); }

// The name is looked up within the package on each call, so it must be the bare class name.
Atom displayClass(CompiledFrame& frame, const char* name)
{
    return frame.getLex(frame.packageName("zephyl.display", name));
}
Atom filterClass(CompiledFrame& frame, const char* name)
{
    return frame.getLex(frame.packageName("zephyl.filters", name));
}
Atom geomClass(CompiledFrame& frame, const char* name) { return frame.getLex(frame.packageName("zephyl.geom", name)); }

// [values...]
Atom arrayOf(CompiledFrame& frame, std::initializer_list<Atom> values)
{
    // The array is made empty and then filled by push, because the Array constructor takes a
    // single number as a length: new Array(9) has nine empty places, not the element 9.
    const Atom made = frame.construct(frame.getLex(frame.publicName("Array")));
    for (Atom value : values)
        frame.callProperty(frame.publicName("push"), made, value);
    return made;
}
Atom numbers(CompiledFrame& frame, std::initializer_list<double> values)
{
    const Atom made = arrayOf(frame, {});
    for (double value : values)
        frame.callProperty(frame.publicName("push"), made, frame.toAtom(value));
    return made;
}
// 256 entries, entry i being i << shift.
Atom channelTable(CompiledFrame& frame, int32_t shift)
{
    // The shift picks the byte of the colour that the entry lands in. For i = 255, a shift of 0
    // gives 0x0000ff, 8 gives 0x00ff00 and 16 gives 0xff0000.
    const Atom made = arrayOf(frame, {});
    for (uint32_t i = 0; i < 256; ++i)
        frame.callProperty(frame.publicName("push"), made, colour(frame, i << shift));
    return made;
}

Atom rectangle(CompiledFrame& frame, double x, double y, double width, double height)
{
    return frame.construct(geomClass(frame, "Rectangle"), number(frame, x), number(frame, y), number(frame, width),
                           number(frame, height));
}
Atom point(CompiledFrame& frame, double x, double y)
{
    return frame.construct(geomClass(frame, "Point"), number(frame, x), number(frame, y));
}

// var shape = new Sprite(); shape.graphics.beginFill(rgb); a square or a
// circle filling the cell; shape.x = x; shape.y = y; parent.addChild(shape)
Atom filled(CompiledFrame& frame, Atom parent, uint32_t rgb, bool circle, double x, double y)
{
    // Both shapes cover the same 30 by 30 box from the sprite's origin, the circle with centre
    // (15, 15) and radius 15, so x and y are the cell's top left corner either way.
    const Atom sprite = frame.construct(displayClass(frame, "Sprite"));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), sprite);
    frame.callProperty(frame.publicName("beginFill"), graphics, colour(frame, rgb));
    if (circle)
        frame.callProperty(frame.publicName("drawCircle"), graphics, number(frame, kCell / 2),
                           number(frame, kCell / 2), number(frame, kCell / 2));
    else
        frame.callProperty(frame.publicName("drawRect"), graphics, number(frame, 0), number(frame, 0),
                           number(frame, kCell), number(frame, kCell));
    frame.callProperty(frame.publicName("endFill"), graphics);
    frame.setProperty(frame.publicName("x"), sprite, number(frame, x));
    frame.setProperty(frame.publicName("y"), sprite, number(frame, y));
    frame.callProperty(frame.publicName("addChild"), parent, sprite);
    return sprite;
}

// Replaces the object's whole filter list with a new array, so filters set earlier do not stay on.
void setFilters(CompiledFrame& frame, Atom object, std::initializer_list<Atom> filters)
{
    frame.setProperty(frame.publicName("filters"), object, arrayOf(frame, filters));
}

// new GlowFilter(0x2040d0, 1, blur, blur, 2, 1)
Atom glow(CompiledFrame& frame, double blur)
{
    return frame.construct(filterClass(frame, "GlowFilter"), colour(frame, 0x2040d0), number(frame, 1),
                           number(frame, blur), number(frame, blur), number(frame, 2), frame.toAtom(1));
}

// The first row: a glow, a blur, a drop shadow and a bevel.
void buildShadowFamily(CompiledFrame& frame, Atom demo, Atom scene)
{
    const Atom glowing = filled(frame, scene, 0xd02020, false, kColumns[0], kRows[0]);
    setFilters(frame, glowing, {glow(frame, 4)});
    // Kept on the demo because animate() gives this sprite a new glow each frame.
    frame.setProperty(frame.publicName("glowing"), demo, glowing);
    setFilters(frame, filled(frame, scene, 0x20a040, true, kColumns[1], kRows[0]),
               {frame.construct(filterClass(frame, "BlurFilter"), number(frame, 6), number(frame, 6),
                                frame.toAtom(2))});
    // Distance 4 at 45 degrees throws the shadow down and to the right; black at an alpha of 0.8
    // with a blur of 4 both ways.
    setFilters(frame, filled(frame, scene, 0x2040d0, false, kColumns[2], kRows[0]),
               {frame.construct(filterClass(frame, "DropShadowFilter"), number(frame, 4), number(frame, 45),
                                colour(frame, 0x000000), number(frame, 0.8), number(frame, 4), number(frame, 4))});
    // White at full alpha is the highlight and black at full alpha the shadow, so the sprite's two
    // lit edges brighten and the opposite two darken.
    setFilters(frame, filled(frame, scene, 0xe0c020, false, kColumns[3], kRows[0]),
               {frame.construct(filterClass(frame, "BevelFilter"), number(frame, 3), number(frame, 45),
                                colour(frame, 0xffffff), number(frame, 1), colour(frame, 0x000000), number(frame, 1),
                                number(frame, 3), number(frame, 3))});
}

// The second row: a colour matrix that swaps red and blue, a box
// convolution, a gradient glow and a gradient bevel.
void buildMatrixFamily(CompiledFrame& frame, Atom scene)
{
    // Each group of five numbers makes one output channel from red, green, blue, alpha and an
    // offset. The first group takes blue, the third takes red, so 0xd06020 is shown as 0x2060d0.
    setFilters(frame, filled(frame, scene, 0xd06020, false, kColumns[0], kRows[1]),
               {frame.construct(filterClass(frame, "ColorMatrixFilter"),
                                numbers(frame, {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}))});
    const Atom striped = filled(frame, scene, 0x202020, false, kColumns[1], kRows[1]);
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), striped);
    frame.callProperty(frame.publicName("beginFill"), graphics, colour(frame, 0xf0f0f0));
    // Light stripes 3 pixels wide start at 0, 6, 12, 18 and 24 over the dark square, which gives
    // the convolution edges to soften.
    for (double x = 0; x < kCell; x += 6)
        frame.callProperty(frame.publicName("drawRect"), graphics, number(frame, x), number(frame, 0),
                           number(frame, 3), number(frame, kCell));
    frame.callProperty(frame.publicName("endFill"), graphics);
    // Nine ones divided by 9 make a plain average, so even areas keep their brightness. At a
    // stripe's edge two light columns and a dark one mix to (240 + 240 + 32) / 3, about 171.
    setFilters(frame, striped,
               {frame.construct(filterClass(frame, "ConvolutionFilter"), number(frame, 3), number(frame, 3),
                                numbers(frame, {1, 1, 1, 1, 1, 1, 1, 1, 1}), number(frame, 9))});
    // Colours, alphas and ratios are parallel lists and must have equal length. Alpha 0 at ratio 0
    // lets the glow fade out at its far edge, and with a distance of 0 the angle has no effect.
    setFilters(frame, filled(frame, scene, 0x808080, true, kColumns[2], kRows[1]),
               {frame.construct(filterClass(frame, "GradientGlowFilter"), number(frame, 0), number(frame, 45),
                                numbers(frame, {double(0xff0000), double(0x0000ff)}), numbers(frame, {0, 1}),
                                numbers(frame, {0, 255}), number(frame, 8), number(frame, 8), number(frame, 2),
                                frame.toAtom(1), text(frame, "outer"))});
    // The middle colour, at ratio 128, has alpha 0, so the flat face keeps its own colour and just
    // the inner edges are tinted.
    setFilters(frame, filled(frame, scene, 0x40a0a0, false, kColumns[3], kRows[1]),
               {frame.construct(filterClass(frame, "GradientBevelFilter"), number(frame, 3), number(frame, 45),
                                numbers(frame, {double(0xffffff), double(0x808080), double(0x000000)}),
                                numbers(frame, {1, 0, 1}), numbers(frame, {0, 128, 255}), number(frame, 4),
                                number(frame, 4), number(frame, 1), frame.toAtom(1), text(frame, "inner"))});
}

// The third row: a striped bitmap displaced over a noise map, a multiply
// blend, a scroll rectangle over an opaque background, and the cached
// sprite that moves.
void buildSettings(CompiledFrame& frame, Atom demo, Atom scene)
{
    const Atom bitmapData = displayClass(frame, "BitmapData");
    // The bitmap is as large as a cell, and opaque, so the white needs no transparency.
    const Atom stripes = frame.construct(bitmapData, frame.toAtom(30), frame.toAtom(30), frame.toAtom(false),
                                         colour(frame, 0xffffffff));
    for (double y = 0; y < kCell; y += 6)
        frame.callProperty(frame.publicName("fillRect"), stripes, rectangle(frame, 0, y, kCell, 3),
                           colour(frame, 0xff6020a0));
    // The map has the size of the striped bitmap, so with the map point at (0, 0) each striped
    // pixel has a map pixel of its own.
    const Atom map = frame.construct(bitmapData, frame.toAtom(30), frame.toAtom(30), frame.toAtom(false));
    // A fixed seed gives the same noise on each run. Channel mask 3 is red (1) plus green (2), the
    // two channels that the displacement below reads for x and y.
    frame.callProperty(frame.publicName("noise"), map, frame.toAtom(7), colour(frame, 0), colour(frame, 255),
                       colour(frame, 3), frame.toAtom(false));
    const Atom shown = frame.construct(displayClass(frame, "Bitmap"), stripes);
    frame.setProperty(frame.publicName("x"), shown, number(frame, kColumns[0]));
    frame.setProperty(frame.publicName("y"), shown, number(frame, kRows[2]));
    // With a scale of 6 a channel value of 128 moves nothing, 0 shifts by -3 pixels and 255 by
    // almost 3. The clamp mode repeats the border pixels where a shift reaches past the edge.
    setFilters(frame, shown,
               {frame.construct(filterClass(frame, "DisplacementMapFilter"), map, point(frame, 0, 0),
                                colour(frame, 1), colour(frame, 2), number(frame, 6), number(frame, 6),
                                text(frame, "clamp"))});
    frame.callProperty(frame.publicName("addChild"), scene, shown);

    filled(frame, scene, 0xf0c040, false, kColumns[1], kRows[2]);
    // Added after the yellow square, so that it blends with it, and set 8 pixels to the right, so
    // that part of the square stays bare. Where they overlap, 0xf0c040 times 0x40a0f0 gives about
    // 0x3c783c.
    const Atom multiplied = filled(frame, scene, 0x40a0f0, true, kColumns[1] + 8, kRows[2]);
    frame.setProperty(frame.publicName("blendMode"), multiplied, text(frame, "multiply"));

    const Atom scrolled = filled(frame, scene, 0xa02060, true, kColumns[2], kRows[2]);
    // Cuts the circle down to x from 5 to 25 and y from 5 to 30, and shows that part from the
    // sprite's own position. The opaque background fills what the circle leaves free.
    frame.setProperty(frame.publicName("scrollRect"), scrolled, rectangle(frame, 5, 5, 20, 25));
    frame.setProperty(frame.publicName("opaqueBackground"), scrolled, colour(frame, 0x80c0ff));

    const Atom mover = filled(frame, scene, 0x208060, true, kColumns[3], kRows[2]);
    frame.setProperty(frame.publicName("cacheAsBitmap"), mover, frame.toAtom(true));
    // Kept on the demo for animate(), which moves and tints it.
    frame.setProperty(frame.publicName("mover"), demo, mover);
}

// new BitmapData(side, side, false, white) shown as a Bitmap at (x, y).
Atom shownBitmap(CompiledFrame& frame, Atom demo, double width, double height, double x, double y)
{
    // The pixel data is returned and not the Bitmap that shows it, because later frames draw into
    // the data; the Bitmap stays reachable through the display list.
    const Atom made = frame.construct(displayClass(frame, "BitmapData"), number(frame, width), number(frame, height),
                                      frame.toAtom(false), colour(frame, 0xffffffff));
    const Atom shown = frame.construct(displayClass(frame, "Bitmap"), made);
    frame.setProperty(frame.publicName("x"), shown, number(frame, x));
    frame.setProperty(frame.publicName("y"), shown, number(frame, y));
    frame.callProperty(frame.publicName("addChild"), demo, shown);
    return made;
}

// public function Effects(): the scene, the bitmaps that show it, the
// palette's tables and the frame listener.
Atom effectsConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    coreplayer::api::constructSuper(env, demo, {});
    const Atom scene = frame.construct(displayClass(frame, "Sprite"));
    frame.setProperty(frame.publicName("scene"), demo, scene);
    frame.callProperty(frame.publicName("addChild"), demo, scene);
    buildShadowFamily(frame, demo, scene);
    buildMatrixFamily(frame, scene);
    buildSettings(frame, demo, scene);
    // Placed one scene width to the right, so the live scene and its drawn copy stand side by
    // side.
    frame.setProperty(frame.publicName("drawn"), demo,
                      shownBitmap(frame, demo, kEffectsSceneWidth, kEffectsSceneHeight, kEffectsSceneWidth, 0));
    // These strings are also the property names under which drawScene() looks the panels up, so
    // the two places must agree.
    const char* const panels[] = {"thresholded", "mapped", "channelled"};
    for (int32_t i = 0; i < 3; ++i)
        frame.setProperty(frame.publicName(panels[i]), demo,
                          shownBitmap(frame, demo, kEffectsPanelSide, kEffectsPanelSide, i * kEffectsPanelStep,
                                      kEffectsPanelTop));
    // Built once here, since each table takes 256 push calls, and reused by each frame's
    // paletteMap.
    frame.setProperty(frame.publicName("redToBlue"), demo, channelTable(frame, 0));
    frame.setProperty(frame.publicName("greenKept"), demo, channelTable(frame, 8));
    frame.setProperty(frame.publicName("blueToRed"), demo, channelTable(frame, 16));
    // Registered last: tick reads the scene, the sprites, the bitmaps and the tables, which must
    // exist by then.
    demoscript::listen(frame, demo, "enterFrame", demo, "tick");
    return razuvez::undefinedAtom;
}

// mover.transform.matrix = new Matrix(1, 0, 0, 1, x, y); its colour
// transform fades its red; the glow's blur grows and shrinks.
void animate(CompiledFrame& frame, Atom demo, int32_t frames)
{
    // Runs from 0 to 7 and starts over. The first tick has the count 1 and so step 1; the eighth
    // returns to 0.
    const int32_t step = frames % kTravel;
    const Atom mover = frame.getProperty(frame.publicName("mover"), demo);
    const Atom transform = frame.getProperty(frame.publicName("transform"), mover);
    // The position is the column plus the step, x from 122 to 129, and is set outright, so the
    // sprite jumps back at step 0 and does not drift.
    frame.setProperty(frame.publicName("matrix"), transform,
                      frame.construct(geomClass(frame, "Matrix"), number(frame, 1), number(frame, 0),
                                      number(frame, 0), number(frame, 1), number(frame, kColumns[3] + step),
                                      number(frame, kRows[2])));
    // From step 0 to 7 the red multiplier falls from 1.0 to 0.3 while the blue offset climbs from
    // 0 to 112; green and alpha are left as they are.
    frame.setProperty(frame.publicName("colorTransform"), transform,
                      frame.construct(geomClass(frame, "ColorTransform"), number(frame, 1.0 - 0.1 * step),
                                      number(frame, 1), number(frame, 1), number(frame, 1), number(frame, 0),
                                      number(frame, 0), number(frame, 16.0 * step)));
    // The blur goes from 2 to 9 with the step. A new filter list is assigned because that is how
    // the sprite takes up the change.
    setFilters(frame, frame.getProperty(frame.publicName("glowing"), demo), {glow(frame, 2 + step)});
}

// drawn: the scene on white; the panels: drawn's top left corner through
// the three operations.
void drawScene(CompiledFrame& frame, Atom demo)
{
    const Atom drawn = frame.getProperty(frame.publicName("drawn"), demo);
    // Wiped to white first, because draw() paints over what is there: otherwise the moving sprite
    // and the changing glow would leave traces of earlier frames.
    frame.callProperty(frame.publicName("fillRect"), drawn,
                       rectangle(frame, 0, 0, kEffectsSceneWidth, kEffectsSceneHeight), colour(frame, 0xffffffff));
    frame.callProperty(frame.publicName("draw"), drawn, frame.getProperty(frame.publicName("scene"), demo));
    const Atom corner = rectangle(frame, 0, 0, kEffectsPanelSide, kEffectsPanelSide);
    const Atom origin = point(frame, 0, 0);
    // Pixels whose masked value is below the masked threshold get the fixed colour. The last
    // argument copies the others from drawn; without it they would keep what the panel held
    // before.
    frame.callProperty(frame.publicName("threshold"), frame.getProperty(frame.publicName("thresholded"), demo),
                       drawn, corner, origin, text(frame, "<"), colour(frame, kEffectsThresholdRed),
                       colour(frame, kEffectsThresholdColor), colour(frame, kEffectsThresholdMask),
                       frame.toAtom(true));
    // Each source channel is looked up in its table and the results are added. The glowing
    // square's 0xd02020 gives 0x0000d0, 0x002000 and 0x200000, together 0x2020d0.
    frame.callProperty(frame.publicName("paletteMap"), frame.getProperty(frame.publicName("mapped"), demo), drawn,
                       corner, origin, frame.getProperty(frame.publicName("redToBlue"), demo),
                       frame.getProperty(frame.publicName("greenKept"), demo),
                       frame.getProperty(frame.publicName("blueToRed"), demo));
    const Atom channelled = frame.getProperty(frame.publicName("channelled"), demo);
    // The full copy has to come first, as it would overwrite the channel set next. Channel 1 is
    // red and 4 is blue, so 0xd02020 ends as 0xd020d0.
    frame.callProperty(frame.publicName("copyPixels"), channelled, drawn, corner, origin);
    frame.callProperty(frame.publicName("copyChannel"), channelled, drawn, corner, origin, colour(frame, 1),
                       colour(frame, 4));
}

// public function tick(e:Event):void
Atom effectsTick(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    // The count is a script property and not a C++ variable, so each instance animates on its own.
    const int32_t frames = frame.toInt32(frame.getProperty(frame.publicName("frames"), demo)) + 1;
    frame.setProperty(frame.publicName("frames"), demo, frame.toAtom(frames));
    // The sprites change before the scene is drawn, so the bitmaps show this frame and not the
    // last one.
    animate(frame, demo, frames);
    drawScene(frame, demo);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindEffectsDemo()
{
    using namespace effects;
    const void** code = kEffectsAbcRecordMethods;
    // The table holds untyped pointers, so a changed parameter list in one of these functions
    // would still compile; it must stay in step with the way the method is called.
    code[methods::Effects_iinit] = reinterpret_cast<const void*>(&effectsConstruct);
    code[methods::Effects_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::Effects_tick] = reinterpret_cast<const void*>(&effectsTick);
    code[methods::effects_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::Effects>);
    return &kEffectsAbcRecord;
}

} // namespace vyr

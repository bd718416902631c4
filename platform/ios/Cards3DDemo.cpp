/*
 * Builds a scene of flat cards that turn in depth and moves them on by one step at each enterFrame
 * event. The constructor makes the display objects and stores the four turning cards as properties
 * of the document object, because the tick handler finds them again by those names. Three cards
 * take an angle worked out from a frame count, one of them inside a container with a perspective
 * of its own, while the fourth keeps both place and turn in a Matrix3D. The method table has to be
 * bound before the record is used, since the script reaches these functions through it.
 */
#include "platform/ios/Cards3DDemo.h"

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/Cards3DIndices.h"
#include "platform/ios/DemoScript.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::cards3d {
extern const ::razuvez::CompiledAbcRecord kCards3DAbcRecord;
// The pointers themselves are writable: bindCards3DDemo() fills them in at run time.
extern const void* kCards3DAbcRecordMethods[];
} // namespace vyr::cards3d

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

// graphics.beginFill(colour); graphics.drawRect(x, y, w, h)
void fillRect(CompiledFrame& frame, Atom graphics, int32_t colour, double x, double y, double w, double h)
{
    // The fill stays current until the next beginFill or endFill, so a caller can draw several
    // rectangles in a row and end the last fill once.
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(colour));
    frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(x), frame.toAtom(y), frame.toAtom(w),
                       frame.toAtom(h));
}

// var card = new Shape(); a rectangle of colour about its origin, a white
// band across its top so that its turn shows; card.x = x; card.y = y;
// parent.addChild(card)
Atom addCard(CompiledFrame& frame, Atom parent, int32_t colour, double x, double y)
{
    const Atom card = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), card);
    // Drawing from minus half the size puts the origin in the card's middle, x from -40 to 40 and
    // y from -28 to 28, so a rotation turns the card about its centre and not about a corner.
    fillRect(frame, graphics, colour, -kCards3DCardWidth / 2, -kCards3DCardHeight / 2, kCards3DCardWidth,
             kCards3DCardHeight);
    // The band is inset by 8 pixels on the left, right and top: it starts at (-32, -20) and is 64
    // wide and 8 high.
    fillRect(frame, graphics, 0xffffff, -kCards3DCardWidth / 2 + 8, -kCards3DCardHeight / 2 + 8,
             kCards3DCardWidth - 16, 8);
    frame.callProperty(frame.publicName("endFill"), graphics);
    frame.setProperty(frame.publicName("x"), card, frame.toAtom(x));
    frame.setProperty(frame.publicName("y"), card, frame.toAtom(y));
    frame.callProperty(frame.publicName("addChild"), parent, card);
    return card;
}

// var deck = new Sprite(); var p = new PerspectiveProjection();
// p.fieldOfView = ...; p.projectionCenter = new Point(x, y);
// deck.transform.perspectiveProjection = p; addChild(deck)
Atom addDeck(CompiledFrame& frame, Atom self)
{
    const Atom deck = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Sprite")));
    const Atom projection = frame.construct(frame.getLex(frame.packageName("zephyl.geom", "PerspectiveProjection")));
    frame.setProperty(frame.publicName("fieldOfView"), projection, frame.toAtom(kCards3DOwnFieldOfView));
    // The projection centre is the same point at which the constructor places the deck's card, so
    // the card's origin lies on the vanishing point and its turn looks even on both sides. Moving
    // one without the other skews the view.
    const Atom centre = frame.construct(frame.getLex(frame.packageName("zephyl.geom", "Point")),
                                        frame.toAtom(kCards3DOwnX), frame.toAtom(kCards3DOwnY));
    frame.setProperty(frame.publicName("projectionCenter"), projection, centre);
    const Atom transform = frame.getProperty(frame.publicName("transform"), deck);
    // The projection is given its field of view and centre before it is assigned, so the deck
    // receives it complete.
    frame.setProperty(frame.publicName("perspectiveProjection"), transform, projection);
    frame.callProperty(frame.publicName("addChild"), self, deck);
    return deck;
}

// var m = new Matrix3D(); m.appendTranslation(x, y, 0); card.transform.matrix3D = m
void driveByMatrix(CompiledFrame& frame, Atom card)
{
    const Atom matrix = frame.construct(frame.getLex(frame.packageName("zephyl.geom", "Matrix3D")));
    // The card was added at (0, 0), so the matrix alone carries its position; tick relies on that
    // when it picks the pivot.
    frame.callProperty(frame.publicName("appendTranslation"), matrix, frame.toAtom(kCards3DDrivenX),
                       frame.toAtom(kCards3DDrivenY), frame.toAtom(0.0));
    frame.setProperty(frame.publicName("matrix3D"), frame.getProperty(frame.publicName("transform"), card), matrix);
}

// var b = new Bitmap(new BitmapData(w, h, false, colour)); b.x = x; b.y = y; addChild(b)
void addBitmap(CompiledFrame& frame, Atom self)
{
    // The third argument, false, makes the pixels opaque, so the colour can be given without an
    // alpha byte.
    const Atom data = frame.construct(frame.getLex(frame.packageName("zephyl.display", "BitmapData")),
                                      frame.toAtom(kCards3DBitmapWidth), frame.toAtom(kCards3DBitmapHeight),
                                      frame.toAtom(false), frame.toAtom(kCards3DBitmapColor));
    const Atom bitmap = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Bitmap")), data);
    frame.setProperty(frame.publicName("x"), bitmap, frame.toAtom(kCards3DBitmapX));
    frame.setProperty(frame.publicName("y"), bitmap, frame.toAtom(kCards3DBitmapY));
    frame.callProperty(frame.publicName("addChild"), self, bitmap);
}

// var s = new Shape(); three rectangles, each its own fill; addChild(s)
void addRectangles(CompiledFrame& frame, Atom self)
{
    const Atom shape = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), shape);
    // The shape stays at (0, 0), so these are coordinates of the demo itself: three boxes 10
    // pixels apart, 20 pixels below the bitmap's lower edge at y = 180.
    fillRect(frame, graphics, 0x8c1e78, 200, 200, 30, 20);
    fillRect(frame, graphics, 0x1e8c8c, 240, 200, 30, 20);
    fillRect(frame, graphics, 0x787878, 280, 200, 30, 20);
    frame.callProperty(frame.publicName("endFill"), graphics);
    frame.callProperty(frame.publicName("addChild"), self, shape);
}

// public function Cards3D(): the cards, the bitmap, the rectangles and the
// frame listener.
Atom cardsConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    // The superclass constructor runs first, so that the object is set up as a display container
    // before children are added to it.
    coreplayer::api::constructSuper(env, demo, {});
    frame.setProperty(frame.publicName("turnedAboutY"), demo,
                      addCard(frame, demo, kCards3DAboutYColor, kCards3DAboutYX, kCards3DCardsY));
    frame.setProperty(frame.publicName("turnedAboutX"), demo,
                      addCard(frame, demo, kCards3DAboutXColor, kCards3DAboutXX, kCards3DCardsY));
    const Atom deck = addDeck(frame, demo);
    // The card's parent is the deck and not the demo, which puts it under the deck's own
    // projection; the demo only keeps a reference for tick.
    frame.setProperty(frame.publicName("ownPerspective"), demo,
                      addCard(frame, deck, kCards3DOwnColor, kCards3DOwnX, kCards3DOwnY));
    const Atom driven = addCard(frame, demo, kCards3DDrivenColor, 0, 0);
    driveByMatrix(frame, driven);
    frame.setProperty(frame.publicName("driven"), demo, driven);
    addBitmap(frame, demo);
    addRectangles(frame, demo);
    // Listening comes last, when each property that tick reads has been set.
    demoscript::listen(frame, demo, "enterFrame", demo, "tick");
    return razuvez::undefinedAtom;
}

// public function tick(e:Event):void. Each frame the cards turn on by their
// steps, the driven one through its matrix about its own origin.
Atom cardsTick(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    // The count lives in a script property, so it belongs to the instance. It is raised before
    // use: the first tick works with 1 and turns the cards to 6 and 5 degrees.
    const int32_t frames = frame.toInt32(frame.getProperty(frame.publicName("frames"), demo)) + 1;
    frame.setProperty(frame.publicName("frames"), demo, frame.toAtom(frames));
    // The angle is computed afresh from the count, not added to the old one, so no rounding builds
    // up. It is not reduced to one turn: frame 60 gives 360 degrees and frame 61 gives 366.
    frame.setProperty(frame.publicName("rotationY"), frame.getProperty(frame.publicName("turnedAboutY"), demo),
                      frame.toAtom(frames * kCards3DStepY));
    frame.setProperty(frame.publicName("rotationX"), frame.getProperty(frame.publicName("turnedAboutX"), demo),
                      frame.toAtom(frames * kCards3DStepX));
    frame.setProperty(frame.publicName("rotationY"), frame.getProperty(frame.publicName("ownPerspective"), demo),
                      frame.toAtom(frames * kCards3DStepY));
    // var m = driven.transform.matrix3D; m.appendRotation(step, Vector3D.Y_AXIS,
    // new Vector3D(x, y, 0)); driven.transform.matrix3D = m
    const Atom transform =
        frame.getProperty(frame.publicName("transform"), frame.getProperty(frame.publicName("driven"), demo));
    const Atom matrix = frame.getProperty(frame.publicName("matrix3D"), transform);
    const Atom vector3D = frame.getLex(frame.packageName("zephyl.geom", "Vector3D"));
    // The translation is already in the matrix, so an appended rotation would swing the card round
    // the parent's y axis at x = 0. The pivot at the card's own position keeps it in place while
    // it turns.
    const Atom pivot = frame.construct(vector3D, frame.toAtom(kCards3DDrivenX), frame.toAtom(kCards3DDrivenY),
                                       frame.toAtom(0.0));
    // This rotation adds to what the matrix holds, unlike the angles above: 4 degrees a frame, a
    // full turn in 90 frames.
    frame.callProperty(frame.publicName("appendRotation"), matrix, frame.toAtom(kCards3DDrivenStep),
                       frame.getProperty(frame.publicName("Y_AXIS"), vector3D), pivot);
    // Assigning the matrix back hands the new turn to the card, whatever the getter returned.
    frame.setProperty(frame.publicName("matrix3D"), transform, matrix);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindCards3DDemo()
{
    using namespace cards3d;
    const void** code = kCards3DAbcRecordMethods;
    // The casts drop the function types, so the compiler cannot check them: each function must
    // keep the parameters and result that its method is called with, here self and env, and for
    // tick the event between them.
    code[methods::Cards3D_iinit] = reinterpret_cast<const void*>(&cardsConstruct);
    code[methods::Cards3D_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::Cards3D_tick] = reinterpret_cast<const void*>(&cardsTick);
    code[methods::cards3d_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::Cards3D>);
    return &kCards3DAbcRecord;
}

} // namespace vyr

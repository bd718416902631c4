/*
 * Native bodies for a script class that talks to a local XML socket and draws what happens. The
 * constructor hooks the socket's events and connects at once; after that the events drive
 * everything, with a greeting on connection and a coloured square and a reply for each message. A
 * close or a failure draws a bar and starts a frame countdown that ends the application. Progress
 * is kept in script properties (socket, received, framesLeft), and bindXmlSocketDemo must have
 * filled the method table before the VM calls these bodies.
 */
#include "platform/ios/XmlSocketDemo.h"

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/XmlSocketIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::xmlsocket {
// The method array is left writable so that bindXmlSocketDemo can fill it, while the record itself
// stays const.
extern const ::razuvez::CompiledAbcRecord kXmlSocketAbcRecord;
extern const void* kXmlSocketAbcRecordMethods[];
} // namespace vyr::xmlsocket

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

using demoscript::text;
using demoscript::listen;

// var shape:Shape = new Shape(); shape.graphics.beginFill(colour);
// drawRect(x, y, width, height); endFill(); addChild(shape)
void addRectangle(CompiledFrame& frame, Atom self, uint32_t colour, double x, double y, double width, double height)
{
    const Atom shape = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), shape);
    // The colour passes as a double, which holds every 32-bit unsigned value exactly; a signed
    // 32-bit integer would turn those from 0x80000000 up negative.
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(double(colour)));
    frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(x), frame.toAtom(y), frame.toAtom(width),
                       frame.toAtom(height));
    frame.callProperty(frame.publicName("endFill"), graphics);
    frame.callProperty(frame.publicName("addChild"), self, shape);
}

// The bar along the foot of the stage, then framesLeft = lastFrames and
// the frame listener that ends the application.
void finish(CompiledFrame& frame, Atom self, int32_t colour)
{
    // The bar spans the full width from its top down to the stage's foot. A further call adds
    // another bar over the earlier one and restarts the countdown.
    addRectangle(frame, self, uint32_t(colour), 0, kXmlSocketDemoBarTop, kXmlSocketDemoWidth,
                 kXmlSocketDemoHeight - kXmlSocketDemoBarTop);
    // framesLeft has to be set by the time tick first runs, because tick subtracts before it
    // compares: from 0 it would step to -1 and miss the exit.
    frame.setProperty(frame.publicName("framesLeft"), self, frame.toAtom(kXmlSocketDemoLastFrames));
    listen(frame, self, "enterFrame", self, "tick");
}

// public function XmlSocketDemo(): socket = new XMLSocket(), heard for
// its events, given a longer time-out and connected to the port that
// Configuration.testAutomationConfiguration names.
Atom demoConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    coreplayer::api::constructSuper(env, demo, {});
    const Atom socket = frame.construct(frame.getLex(frame.packageName("zephyl.net", "XMLSocket")));
    frame.setProperty(frame.publicName("socket"), demo, socket);
    // Listeners and time-out are in place before connect is called, so no outcome of the attempt
    // goes unheard and the time-out applies to it. The two error events share one handler because
    // the demo ends the same way for both.
    listen(frame, socket, "connect", demo, "connected");
    listen(frame, socket, "data", demo, "message");
    listen(frame, socket, "close", demo, "closed");
    listen(frame, socket, "ioError", demo, "failed");
    listen(frame, socket, "securityError", demo, "failed");
    frame.setProperty(frame.publicName("timeout"), socket, frame.toAtom(kXmlSocketDemoTimeoutMs));
    const Atom configuration = frame.getLex(frame.packageName("zephyl.automation", "Configuration"));
    // The configuration's text becomes a number here: "8080" gives 8080, while text that is not a
    // number gives 0.
    const int32_t port =
        frame.toInt32(frame.getProperty(frame.publicName("testAutomationConfiguration"), configuration));
    frame.callProperty(frame.publicName("connect"), socket, text(frame, "127.0.0.1"), frame.toAtom(port));
    return razuvez::undefinedAtom;
}

// public function connected(e:Event):void: socket.send(new XML("<hello/>"))
Atom demoConnected(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // XML is a top-level class, hence the public name without a package, unlike the socket's
    // class.
    const Atom greeting = frame.construct(frame.getLex(frame.publicName("XML")), text(frame, "<hello/>"));
    frame.callProperty(frame.publicName("send"), frame.getProperty(frame.publicName("socket"), self->toAtom()),
                       greeting);
    return razuvez::undefinedAtom;
}

// public function message(e:DataEvent):void: the square of the colour
// uint(e.data) at received * step, received += 1, and
// socket.send("got " + e.data).
Atom demoMessage(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    // The message is used in two ways: as a number for the colour and unchanged as text for the
    // answer. "0xff0000" draws a red square and is answered with "got 0xff0000"; text that is no
    // number converts to 0, which is black.
    const Atom data = frame.getProperty(frame.publicName("data"), event->toAtom());
    const int32_t received = frame.toInt32(frame.getProperty(frame.publicName("received"), demo));
    // The position uses the count before this message, so the first square stands at x = 0 and the
    // third at twice the step. Nothing wraps the row at the stage's edge.
    addRectangle(frame, demo, frame.toUint32(data), kXmlSocketDemoStep * received, 0, kXmlSocketDemoSquare,
                 kXmlSocketDemoSquare);
    frame.setProperty(frame.publicName("received"), demo, frame.toAtom(received + 1));
    razuvez::String* answer = frame.core()->concatStrings(frame.core()->internCString("got "), frame.toString(data));
    frame.callProperty(frame.publicName("send"), frame.getProperty(frame.publicName("socket"), demo),
                       frame.toAtom(answer));
    return razuvez::undefinedAtom;
}

// public function closed(e:Event):void
Atom demoClosed(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The same ending as a failure, apart from the constant that gives the bar its colour.
    finish(frame, self->toAtom(), kXmlSocketDemoClosed);
    return razuvez::undefinedAtom;
}

// public function failed(e:Event):void
Atom demoFailed(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    finish(frame, self->toAtom(), kXmlSocketDemoFailed);
    return razuvez::undefinedAtom;
}

// public function tick(e:Event):void: once framesLeft counts down to 0,
// NativeApplication.nativeApplication.exit().
Atom demoTick(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    // The decremented value is both stored and tested. Starting from 2, the first tick stores 1
    // and the second stores 0 and exits; later ticks go negative, so the equality test does not
    // ask for the exit again.
    const int32_t left = frame.toInt32(frame.getProperty(frame.publicName("framesLeft"), demo)) - 1;
    frame.setProperty(frame.publicName("framesLeft"), demo, frame.toAtom(left));
    if (left == 0)
        demoscript::exitApplication(frame);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindXmlSocketDemo()
{
    using namespace xmlsocket;
    // Each slot is picked by its generated index, not by the order of these lines. The casts drop
    // the function types, so a body's parameters must match what the VM passes: the object, the
    // event where there is one, then the environment.
    const void** code = kXmlSocketAbcRecordMethods;
    code[methods::XmlSocketDemo_iinit] = reinterpret_cast<const void*>(&demoConstruct);
    code[methods::XmlSocketDemo_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::XmlSocketDemo_connected] = reinterpret_cast<const void*>(&demoConnected);
    code[methods::XmlSocketDemo_message] = reinterpret_cast<const void*>(&demoMessage);
    code[methods::XmlSocketDemo_closed] = reinterpret_cast<const void*>(&demoClosed);
    code[methods::XmlSocketDemo_failed] = reinterpret_cast<const void*>(&demoFailed);
    code[methods::XmlSocketDemo_tick] = reinterpret_cast<const void*>(&demoTick);
    // The script's own initialiser is a shared template, given this block's class index.
    code[methods::xmlsocket_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::XmlSocketDemo>);
    return &kXmlSocketAbcRecord;
}

} // namespace vyr

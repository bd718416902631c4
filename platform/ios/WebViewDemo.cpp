/*
 * Native bodies for a script class's methods, which the script VM reaches through a table of code
 * addresses that bindWebViewDemo fills. The bodies work on script objects by property name through
 * a CompiledFrame, and the demo's state (view, completed, framesLeft) lives on the script object,
 * not in C++ variables. The constructor only hooks the frame event; the first tick builds the view
 * and starts the load, and from then on the view's events drive the handlers. A second completion
 * or an error sets framesLeft, which tick counts down to the exit.
 */
#include "platform/ios/WebViewDemo.h"

#include <cstdio>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/WebViewIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::webview {
// The record is const but the method array is writable, because bindWebViewDemo stores code
// addresses in it at run time. The extern on the record is needed: a const object at namespace
// scope has internal linkage without it.
extern const ::razuvez::CompiledAbcRecord kWebViewAbcRecord;
extern const void* kWebViewAbcRecordMethods[];
} // namespace vyr::webview

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

using demoscript::field;
using demoscript::listen;
using demoscript::text;

// The page's own script follows its link, as a user's tap would.
constexpr const char* kFollowLink = "javascript:var a = document.getElementById('next'); if (a) a.click();";

// trace(lead + " " + a [+ " " + b])
void traceLine(CompiledFrame& frame, Atom lead, Atom a, Atom b = razuvez::undefinedAtom)
{
    razuvez::VmCore* core = frame.core();
    razuvez::String* line = core->concatStrings(frame.toString(lead), core->internCString(" "));
    line = core->concatStrings(line, frame.toString(a));
    // Undefined stands for "no third part", so a caller that passes a property whose value is
    // undefined loses that part and its space as well. Null is a different atom and is still
    // traced.
    if (b != razuvez::undefinedAtom)
        line = core->concatStrings(core->concatStrings(line, core->internCString(" ")), frame.toString(b));
    demoscript::trace(frame, frame.toAtom(line));
}

// framesLeft = lastFrames: tick ends the application when it runs out.
void finish(CompiledFrame& frame, Atom demo)
{
    // This overwrites a count already running, so another ending event starts it afresh. With 2
    // stored, the next tick leaves 1 and the one after leaves 0 and exits.
    frame.setProperty(frame.publicName("framesLeft"), demo, frame.toAtom(kWebViewDemoLastFrames));
}

// view = new StageWebView(); view.stage = stage;
// view.viewPort = new Rectangle(0, 0, side, side); its events heard;
// view.loadURL("http://127.0.0.1:" + Configuration.testAutomationConfiguration + "/blocks.html")
void start(CompiledFrame& frame, Atom demo)
{
    razuvez::VmCore* core = frame.core();
    const Atom view = frame.construct(frame.getLex(frame.packageName("zephyl.media", "StageWebView")));
    // Stored before the view is set up, because tick takes a view that is set as the sign that
    // start has run. If a later step here throws, the next frame does not build a second view.
    frame.setProperty(frame.publicName("view"), demo, view);
    frame.setProperty(frame.publicName("stage"), view, field(frame, demo, "stage"));
    const Atom rectangle = frame.construct(frame.getLex(frame.packageName("zephyl.geom", "Rectangle")), frame.toAtom(0.0),
                                           frame.toAtom(0.0), frame.toAtom(double(kWebViewDemoSide)),
                                           frame.toAtom(double(kWebViewDemoSide)));
    frame.setProperty(frame.publicName("viewPort"), view, rectangle);
    // The listeners go on before loadURL, so that even an event raised during that call is heard.
    // Both focus events share one handler, which tells them apart by the event's type.
    listen(frame, view, "locationChanging", demo, "changing");
    listen(frame, view, "locationChange", demo, "changed");
    listen(frame, view, "complete", demo, "complete");
    listen(frame, view, "error", demo, "failed");
    listen(frame, view, "focusIn", demo, "focusChanged");
    listen(frame, view, "focusOut", demo, "focusChanged");
    const Atom configuration = frame.getLex(frame.packageName("zephyl.automation", "Configuration"));
    // The port stays text from the configuration to the URL and is not checked as a number: "8080"
    // yields ":8080/blocks.html" after the host.
    razuvez::String* port = frame.toString(field(frame, configuration, "testAutomationConfiguration"));
    razuvez::String* url = core->concatStrings(core->concatStrings(core->internCString("http://127.0.0.1:"), port),
                                               core->internCString("/blocks.html"));
    frame.callProperty(frame.publicName("loadURL"), view, frame.toAtom(url));
}

// public function WebViewDemo(): addEventListener("enterFrame", tick)
Atom demoConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The superclass constructor runs first, since the next line already uses the object as an
    // event dispatcher.
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    listen(frame, self->toAtom(), "enterFrame", self->toAtom(), "tick");
    return razuvez::undefinedAtom;
}

// public function tick(e:Event):void: the view at the first frame (the
// sprite is on the stage by then); once framesLeft counts down to 0,
// NativeApplication.nativeApplication.exit().
Atom demoTick(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    // An unset view marks the first frame. That frame only starts the load and returns, so it
    // never touches the countdown.
    if (razuvez::isNullOrUndefined(field(frame, demo, "view"))) {
        start(frame, demo);
        return razuvez::undefinedAtom;
    }
    const int32_t left = frame.toInt32(field(frame, demo, "framesLeft"));
    // Zero or less means no countdown is running. That is the state while pages load and again
    // after the exit was requested, so the listener can stay attached without asking for a second
    // exit.
    if (left <= 0)
        return razuvez::undefinedAtom;
    frame.setProperty(frame.publicName("framesLeft"), demo, frame.toAtom(left - 1));
    // left still holds the value from before the decrement, so 1 here means that 0 has just been
    // stored.
    if (left == 1)
        demoscript::exitApplication(frame);
    return razuvez::undefinedAtom;
}

// public function changing(e:LocationChangeEvent):void: trace("locationChanging " + e.location)
Atom demoChanging(VmObject*, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The handler reports the location and does nothing else to the event, so it does not cancel
    // the change.
    traceLine(frame, text(frame, "locationChanging"), field(frame, event->toAtom(), "location"));
    return razuvez::undefinedAtom;
}

// public function changed(e:LocationChangeEvent):void: trace("locationChange " + e.location)
Atom demoChanged(VmObject*, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    traceLine(frame, text(frame, "locationChange"), field(frame, event->toAtom(), "location"));
    return razuvez::undefinedAtom;
}

// var bitmap:BitmapData = new BitmapData(side, side);
// view.drawViewPortToBitmapData(bitmap);
// var shown:Bitmap = new Bitmap(bitmap); shown.y = bitmapTop; addChild(shown);
// trace("snapshot" + each sample's bitmap.getPixel(x, y) as six hex digits)
void showSnapshot(CompiledFrame& frame, Atom demo, Atom view)
{
    razuvez::VmCore* core = frame.core();
    const Atom bitmap = frame.construct(frame.getLex(frame.packageName("zephyl.display", "BitmapData")),
                                        frame.toAtom(double(kWebViewDemoSide)), frame.toAtom(double(kWebViewDemoSide)));
    // The bitmap must be drawn before the pixels are read below. It has the view port's side in
    // both directions, which keeps every sample point inside it.
    frame.callProperty(frame.publicName("drawViewPortToBitmapData"), view, bitmap);
    const Atom shown = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Bitmap")), bitmap);
    frame.setProperty(frame.publicName("y"), shown, frame.toAtom(double(kWebViewDemoBitmapTop)));
    frame.callProperty(frame.publicName("addChild"), demo, shown);
    std::string line = "snapshot";
    for (const auto& sample : kWebViewDemoSamples) {
        const uint32_t colour = frame.toUint32(frame.callProperty(frame.publicName("getPixel"), bitmap,
                                                                  frame.toAtom(double(sample.x)),
                                                                  frame.toAtom(double(sample.y))));
        char digits[16];
        // Zero padding keeps the columns equal: 0x00ff00 prints as " 00ff00", not " ff00". Even a
        // full 32-bit value needs just a space, eight digits and the terminator, 10 of the 16
        // bytes.
        std::snprintf(digits, sizeof digits, " %06x", unsigned(colour));
        line += digits;
    }
    demoscript::trace(frame, frame.toAtom(core->newStringFromUtf8(line.data(), line.size())));
}

// public function complete(e:Event):void: trace("complete " + view.title + " " + view.location);
// the first shows the snapshot and follows the page's link, the second ends the movie.
Atom demoComplete(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    const Atom view = field(frame, demo, "view");
    traceLine(frame, text(frame, "complete"), field(frame, view, "title"), field(frame, view, "location"));
    // The new count is stored before the branch and before the link is followed, so a completion
    // raised during loadURL would already count as the second. The first event turns 0 into 1 and
    // goes on; the next gives 2 and ends the demo.
    const int32_t completed = frame.toInt32(field(frame, demo, "completed")) + 1;
    frame.setProperty(frame.publicName("completed"), demo, frame.toAtom(completed));
    if (completed > 1) {
        finish(frame, demo);
        return razuvez::undefinedAtom;
    }
    // The snapshot comes before the link is followed, so the bitmap and the traced colours show
    // the first page and not its successor.
    showSnapshot(frame, demo, view);
    // A javascript: URL runs inside the page already loaded instead of fetching one. The click
    // then starts an ordinary navigation, whose completion arrives here as the second.
    frame.callProperty(frame.publicName("loadURL"), view, text(frame, kFollowLink));
    return razuvez::undefinedAtom;
}

// public function failed(e:ErrorEvent):void: trace("error " + e.errorID + " " + e.text)
Atom demoFailed(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The error is traced before the countdown starts, and this handler ends the demo whichever of
    // the loads failed.
    traceLine(frame, text(frame, "error"), field(frame, event->toAtom(), "errorID"), field(frame, event->toAtom(), "text"));
    finish(frame, self->toAtom());
    return razuvez::undefinedAtom;
}

// public function focusChanged(e:FocusEvent):void: trace(e.type + " " + e.direction)
Atom demoFocusChanged(VmObject*, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    traceLine(frame, field(frame, event->toAtom(), "type"), field(frame, event->toAtom(), "direction"));
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindWebViewDemo()
{
    using namespace webview;
    // The indices in methods must belong to the same compiled block as this array, since the casts
    // erase the signatures and the compiler can no longer catch a body put in the wrong slot. A
    // new script method needs its own line here. Calling this function again stores the same
    // addresses.
    const void** code = kWebViewAbcRecordMethods;
    code[methods::WebViewDemo_iinit] = reinterpret_cast<const void*>(&demoConstruct);
    code[methods::WebViewDemo_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::WebViewDemo_tick] = reinterpret_cast<const void*>(&demoTick);
    code[methods::WebViewDemo_changing] = reinterpret_cast<const void*>(&demoChanging);
    code[methods::WebViewDemo_changed] = reinterpret_cast<const void*>(&demoChanged);
    code[methods::WebViewDemo_complete] = reinterpret_cast<const void*>(&demoComplete);
    code[methods::WebViewDemo_failed] = reinterpret_cast<const void*>(&demoFailed);
    code[methods::WebViewDemo_focusChanged] = reinterpret_cast<const void*>(&demoFocusChanged);
    code[methods::webview_init] = reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::WebViewDemo>);
    return &kWebViewAbcRecord;
}

} // namespace vyr

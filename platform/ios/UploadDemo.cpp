/*
 * Carries one upload through a chain of script events. The constructor makes a file reference,
 * stores it on the demo object, subscribes to its events and opens the dialog; the choice leads to
 * demoChosen, which uploads through that same reference, and the answer or a failure leads to
 * traceAndExit. No state is held in C++: the handlers get the reference back from the demo's
 * "file" property, and the listeners name their handlers as strings.
 */
#include "platform/ios/UploadDemo.h"

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/UploadIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::upload {
extern const ::razuvez::CompiledAbcRecord kUploadAbcRecord;
extern const void* kUploadAbcRecordMethods[];
} // namespace vyr::upload

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

using demoscript::listen;
using demoscript::text;

// trace(lead + what); NativeApplication.nativeApplication.exit()
void traceAndExit(CompiledFrame& frame, const char* lead, Atom what)
{
    razuvez::VmCore* core = frame.core();
    // The text is traced before the exit is requested, as nothing after the exit can be relied on
    // to run.
    demoscript::trace(frame, frame.toAtom(core->concatStrings(core->internCString(lead), frame.toString(what))));
    demoscript::exitApplication(frame);
}

// public function UploadDemo(): file = new FileReference(), heard for the
// end of its dialog and of its upload, then file.browse().
Atom demoConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    coreplayer::api::constructSuper(env, demo, {});
    const Atom file = frame.construct(frame.getLex(frame.packageName("zephyl.net", "FileReference")));
    // demoChosen reads the reference back from this property, which also keeps it reachable once
    // the constructor has returned.
    frame.setProperty(frame.publicName("file"), demo, file);
    // The listeners are in place before browse opens the dialog, so that no outcome goes unheard.
    // The last argument names a method of the demo class and must match it.
    listen(frame, file, "select", demo, "chosen");
    listen(frame, file, "uploadCompleteData", demo, "uploaded");
    // One handler serves the three and tells them apart by the event's type: a cancel traces
    // "failed cancel".
    for (const char* type : {"cancel", "ioError", "securityError"})
        listen(frame, file, type, demo, "failed");
    frame.callProperty(frame.publicName("browse"), file);
    return razuvez::undefinedAtom;
}

// public function chosen(e:Event):void: file.upload(new URLRequest(
// "http://127.0.0.1:" + Configuration.testAutomationConfiguration + "/upload"))
Atom demoChosen(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const Atom configuration = frame.getLex(frame.packageName("zephyl.automation", "Configuration"));
    // The port is joined on as text: "8080" makes the address end in ":8080/upload".
    razuvez::String* port =
        frame.toString(frame.getProperty(frame.publicName("testAutomationConfiguration"), configuration));
    razuvez::String* url = core->concatStrings(core->concatStrings(core->internCString("http://127.0.0.1:"), port),
                                               core->internCString("/upload"));
    const Atom request = frame.construct(frame.getLex(frame.packageName("zephyl.net", "URLRequest")), frame.toAtom(url));
    // The constructor's listeners sit on this reference, so they hear the upload's end as well.
    frame.callProperty(frame.publicName("upload"), frame.getProperty(frame.publicName("file"), self->toAtom()), request);
    return razuvez::undefinedAtom;
}

// public function uploaded(e:DataEvent):void
Atom demoUploaded(VmObject*, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    traceAndExit(frame, "uploadCompleteData ", frame.getProperty(frame.publicName("data"), event->toAtom()));
    return razuvez::undefinedAtom;
}

// public function failed(e:Event):void
Atom demoFailed(VmObject*, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    traceAndExit(frame, "failed ", frame.getProperty(frame.publicName("type"), event->toAtom()));
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindUploadDemo()
{
    using namespace upload;
    // Running this again stores the same pointers. The constructor takes the object and the
    // environment, the event handlers also the event between them; the casts hide such a
    // difference from the compiler.
    const void** code = kUploadAbcRecordMethods;
    code[methods::UploadDemo_iinit] = reinterpret_cast<const void*>(&demoConstruct);
    code[methods::UploadDemo_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::UploadDemo_chosen] = reinterpret_cast<const void*>(&demoChosen);
    code[methods::UploadDemo_uploaded] = reinterpret_cast<const void*>(&demoUploaded);
    code[methods::UploadDemo_failed] = reinterpret_cast<const void*>(&demoFailed);
    code[methods::upload_init] = reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::UploadDemo>);
    return &kUploadAbcRecord;
}

} // namespace vyr

/*
 * Formats a fixed number, an amount of money and a date for one locale, traces each result and
 * then ends the application. All of it happens in the document class's constructor, so creating
 * the movie's main object is the whole run. bindGlobalizationDemo() must have put that constructor
 * into the method table beforehand.
 */
#include "platform/ios/GlobalizationDemo.h"

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/GlobalizationIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::globalization {
extern const ::razuvez::CompiledAbcRecord kGlobalizationAbcRecord;
// Writable because the bind function below stores the code pointers in it.
extern const void* kGlobalizationAbcRecordMethods[];
} // namespace vyr::globalization

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

using demoscript::text;
using demoscript::trace;

// The class is looked up by name at run time, so a misspelt name shows only when the demo runs.
Atom globalizationClass(CompiledFrame& frame, const char* name)
{
    return frame.getLex(frame.packageName("zephyl.globalization", name));
}

// public function GlobalizationDemo():
//   trace(new NumberFormatter("fr-FR").formatNumber(number));
//   trace(new CurrencyFormatter("fr-FR").format(amount, true));
//   trace(new DateTimeFormatter("fr-FR", "long", "short").formatUTC(new Date(time)));
//   NativeApplication.nativeApplication.exit()
Atom demoConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    // One string serves all three formatters, so they share the same locale.
    const Atom french = text(frame, "fr-FR");
    const Atom numbers = frame.construct(globalizationClass(frame, "NumberFormatter"), french);
    trace(frame, frame.callProperty(frame.publicName("formatNumber"), numbers, frame.toAtom(kGlobalizationDemoNumber)));
    const Atom money = frame.construct(globalizationClass(frame, "CurrencyFormatter"), french);
    trace(frame, frame.callProperty(frame.publicName("format"), money, frame.toAtom(kGlobalizationDemoAmount),
                                    razuvez::trueAtom));
    const Atom dates = frame.construct(globalizationClass(frame, "DateTimeFormatter"), french, text(frame, "long"),
                                       text(frame, "short"));
    const Atom date = frame.construct(frame.getLex(frame.publicName("Date")), frame.toAtom(kGlobalizationDemoTime));
    // UTC keeps the output independent of the device's time zone: an hour further east this moment
    // is already 00:59:58 on 1 March.
    trace(frame, frame.callProperty(frame.publicName("formatUTC"), dates, date));
    // Comes last, after the three lines have been traced.
    demoscript::exitApplication(frame);
    return razuvez::undefinedAtom;
}

} // namespace

// Each entry is stored as an untyped pointer, so index and function signature must be matched by
// hand.
const razuvez::CompiledAbcRecord* bindGlobalizationDemo()
{
    using namespace globalization;
    const void** code = kGlobalizationAbcRecordMethods;
    code[methods::GlobalizationDemo_iinit] = reinterpret_cast<const void*>(&demoConstruct);
    code[methods::GlobalizationDemo_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::globalization_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::GlobalizationDemo>);
    return &kGlobalizationAbcRecord;
}

} // namespace vyr

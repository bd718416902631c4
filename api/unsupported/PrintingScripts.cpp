// The script halves of the printing family. This platform cannot print:
// a job raises its documented error for every operation that would print,
// keeps three texts in a property bag so that code can read back what it
// set, and answers constants for the rest. A worker's player has no job
// at all.

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr int32_t kErrNotInThisContext = 3731;
constexpr int32_t kErrCannotStart = 2055;
constexpr int32_t kErrCannotSend = 2056;
constexpr int32_t kErrCannotAddPage = 2057;
constexpr int32_t kErrWrongSequence = 2037;
constexpr int32_t kErrNotAcceptedValue = 2008;

constexpr TypeConstant kPaperSizes[] = {
    {"LETTER", "letter"},     {"LEGAL", "legal"},       {"EXECUTIVE", "executive"},
    {"STATEMENT", "statement"}, {"FOLIO", "folio"},     {"ENV_10", "env_10"},
    {"ENV_MONARCH", "env_monarch"}, {"A4", "a4"},       {"A5", "a5"},
    {"A6", "a6"},             {"ENV_B5", "env_b5"},     {"JIS_B5", "jis_b5"},
    {"ENV_DL", "env_dl"},     {"ENV_C5", "env_c5"},     {"CHOUKEI3GOU", "choukei3gou"},
    {"CHOUKEI4GOU", "choukei4gou"}, {"ENV_PERSONAL", "env_personal"}};
constexpr TypeConstant kPrintMethods[] = {{"AUTO", "auto"}, {"VECTOR", "vector"}, {"BITMAP", "bitmap"}};
constexpr TypeConstant kOrientations[] = {{"LANDSCAPE", "landscape"}, {"PORTRAIT", "portrait"}};

// stubProperties.
constexpr EventShape kPrintJob{classes::zephyl_printing_PrintJob, "PrintJob", {}, 1};
// printAsBitmap, pixelsPerInch, _printMethod.
constexpr EventShape kJobOptions{classes::zephyl_printing_PrintJobOptions, "PrintJobOptions", {}, 3};

constexpr char kOrientation[] = "orientation";
constexpr char kPrinter[] = "printer";
constexpr char kJobName[] = "jobName";

// A worker's player has no printing to offer, not even a job.
VmObject* createPrintJobInstance(razuvez::ClassClosure* classObject)
{
    if (playerOf(classObject->toplevel())->isWorkerPlayer())
        classObject->toplevel()->throwIllegalOperationError(kErrNotInThisContext);
    return EventDispatcherObject::createInstance(classObject);
}

Atom stubProperties(razuvez::CompiledFrame& frame, VmObject* self) { return readOwnSlot(frame, self, kPrintJob, 0); }

void initStubProperties(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->writeSlot(firstOwnSlot(frame, kPrintJob), frame.newObject({}));
}

// A null name is the text "null", as in script; a bag of null is TypeError 1009.
void setStubProperty(VmObject* self, String* name, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.toplevel()->setPublicProperty(stubProperties(frame, self), frame.toString(valueAtom(frame, name)), value);
}

Atom getStubProperty(VmObject* self, String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toplevel()->getPublicProperty(stubProperties(frame, self), frame.toString(valueAtom(frame, name)));
}

void setBagEntry(razuvez::CompiledFrame& frame, VmObject* self, const char* name, Atom value)
{
    frame.callProperty(frame.publicName("setStubProperty"), self->toAtom(), frame.core()->internCString(name)->toAtom(),
                       value);
}

Atom jobInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->writeSlot(firstOwnSlot(frame, kPrintJob), razuvez::nullObjectAtom);
    constructSuper(env, self->toAtom(), {});
    initStubProperties(self, env);
    for (const char* name : {kOrientation, kPrinter, kJobName})
        setBagEntry(frame, self, name, razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// Any text is kept; null and undefined read as null.
template <const char* Name>
String* bagText(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom value = frame.callProperty(frame.publicName("getStubProperty"), self->toAtom(),
                                          frame.core()->internCString(Name)->toAtom());
    return frame.coerceToString(value);
}

template <const char* Name>
Atom setBagText(VmObject* self, String* text, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    setBagEntry(frame, self, Name, valueAtom(frame, text));
    return razuvez::undefinedAtom;
}

template <int32_t ErrorClass, int32_t Id, typename R, typename... Params>
R refused(VmObject*, Params..., razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.throwError(ErrorClass, Id);
}

Atom jobOptionsInit(VmObject* self, bool printAsBitmap, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const uint32_t first = firstOwnSlot(frame, kJobOptions);
    self->writeSlot(first + 1, frame.toAtom(std::numeric_limits<double>::quiet_NaN()));
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(first, valueAtom(frame, printAsBitmap));
    return razuvez::undefinedAtom;
}

// The value stays stored even when it is refused.
Atom setPrintMethod(VmObject* self, String* method, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->writeSlot(firstOwnSlot(frame, kJobOptions) + 2, valueAtom(frame, method));
    for (const TypeConstant& accepted : {kPrintMethods[0], kPrintMethods[2], kPrintMethods[1]}) {
        if (method && method->equalsLatin1(accepted.text))
            return razuvez::undefinedAtom;
    }
    frame.throwError(razuvez::Toplevel::kArgumentErrorClass, kErrNotAcceptedValue,
                     frame.core()->internLatin1("printMethod"));
}

const ApiBindings kPrintingBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_printing_PrintJob>>(methods::PrintJob_as_init),
        compiled<&emptyClassInit>(methods::zephyl_printing_PrintJob_cinit),
        compiled<&jobInit>(methods::zephyl_printing_PrintJob_iinit),
        compiled<&initStubProperties>(methods::zephyl_printing_PrintJob_private_initStubProperties),
        compiled<&setStubProperty>(methods::zephyl_printing_PrintJob_setStubProperty),
        compiled<&getStubProperty>(methods::zephyl_printing_PrintJob_getStubProperty),
        compiled<&bagText<kOrientation>>(methods::zephyl_printing_PrintJob_orientation_get),
        compiled<&setBagText<kOrientation>>(methods::zephyl_printing_PrintJob_orientation_set),
        compiled<&bagText<kPrinter>>(methods::zephyl_printing_PrintJob_printer_get),
        compiled<&setBagText<kPrinter>>(methods::zephyl_printing_PrintJob_printer_set),
        compiled<&bagText<kJobName>>(methods::zephyl_printing_PrintJob_jobName_get),
        compiled<&setBagText<kJobName>>(methods::zephyl_printing_PrintJob_jobName_set),
        compiled<&refused<razuvez::Toplevel::kIOErrorClass, kErrCannotStart, bool>>(
            methods::zephyl_printing_PrintJob_start),
        compiled<&refused<razuvez::Toplevel::kIOErrorClass, kErrCannotStart, bool, VmObject*, bool>>(
            methods::zephyl_printing_PrintJob_start2),
        compiled<&refused<razuvez::Toplevel::kIOErrorClass, kErrCannotSend, Atom>>(
            methods::zephyl_printing_PrintJob_send),
        compiled<&refused<razuvez::Toplevel::kIOErrorClass, kErrCannotAddPage, Atom, VmObject*, VmObject*, VmObject*,
                          int32_t>>(methods::zephyl_printing_PrintJob_addPage),
        compiled<&refused<razuvez::Toplevel::kIllegalOperationErrorClass, kErrWrongSequence, bool>>(
            methods::zephyl_printing_PrintJob_showPageSetupDialog),
        compiled<&noEffect<>>(methods::zephyl_printing_PrintJob_terminate),
        compiled<&noEffect<String*>>(methods::zephyl_printing_PrintJob_selectPaperSize),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_printing_PrintJob_copies_get),
        compiled<&noEffect<int32_t>>(methods::zephyl_printing_PrintJob_copies_set),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_printing_PrintJob_firstPage_get),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_printing_PrintJob_lastPage_get),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_printing_PrintJob_pageWidth_get),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_printing_PrintJob_pageHeight_get),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_printing_PrintJob_paperWidth_get),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_printing_PrintJob_paperHeight_get),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_printing_PrintJob_maxPixelsPerInch_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_printing_PrintJob_isColor_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_printing_PrintJob_paperArea_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_printing_PrintJob_printableArea_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_printing_PrintJob_static_isSupported_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_printing_PrintJob_static_active_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_printing_PrintJob_static_supportsPageSetupDialog_get),
        compiled<&answersNull<>>(methods::zephyl_printing_PrintJob_static_printers_get),

        compiled<&classesScriptInit<classes::zephyl_printing_PaperSize>>(methods::PaperSize_as_init),
        compiled<&constantsClassInit<kPaperSizes, std::size(kPaperSizes)>>(methods::zephyl_printing_PaperSize_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_printing_PaperSize_iinit),
        compiled<&classesScriptInit<classes::zephyl_printing_PrintMethod>>(methods::PrintMethod_as_init),
        compiled<&constantsClassInit<kPrintMethods, std::size(kPrintMethods)>>(
            methods::zephyl_printing_PrintMethod_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_printing_PrintMethod_iinit),
        compiled<&classesScriptInit<classes::zephyl_printing_PrintJobOrientation>>(
            methods::PrintJobOrientation_as_init),
        compiled<&constantsClassInit<kOrientations, std::size(kOrientations)>>(
            methods::zephyl_printing_PrintJobOrientation_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_printing_PrintJobOrientation_iinit),

        compiled<&classesScriptInit<classes::zephyl_printing_PrintJobOptions>>(methods::PrintJobOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_printing_PrintJobOptions_cinit),
        compiled<&jobOptionsInit>(methods::zephyl_printing_PrintJobOptions_iinit),
        compiled<&shapedField<kJobOptions, 2, String*>>(methods::zephyl_printing_PrintJobOptions_printMethod_get),
        compiled<&setPrintMethod>(methods::zephyl_printing_PrintJobOptions_printMethod_set),
        compiled<&classesScriptInit<classes::zephyl_printing_PrintUIOptions>>(methods::PrintUIOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_printing_PrintUIOptions_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_printing_PrintUIOptions_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&createPrintJobInstance>, razuvez::ClassClosure,
                                       EventDispatcherObject>(classes::zephyl_printing_PrintJob),
    }};

} // namespace

} // namespace coreplayer::api

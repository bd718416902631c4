// The script half of ExternalInterface: calling a container function,
// registering callbacks, and the codecs between script values and the two
// forms the container speaks: an XML vocabulary (<number>, <string>,
// <object> with <property id="..."> children, ...) and its own script
// expressions.
//
// What script hands in is never trusted into either text: a function name
// must be a dotted path of identifiers, property names are quoted in
// expressions and escaped in XML attributes, and every literal escapes the
// backslash.

#include <string>

#include "api/ApiIndices.h"
#include "api/external/ExternalInterfaceClass.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/RuntimeHelpers.h"
#include "vm/exec/ScopeChain.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::ArrayObject;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using EI = ExternalInterfaceClass;

constexpr int32_t kErrNotAvailable = 2067;
constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrNullObject = 1009;

// What a callback's wrapper closes over, in its innermost scope.
constexpr char kClosure[] = "closure";

// Text made by appending, as script's + does.
class TextBuilder {
public:
    explicit TextBuilder(razuvez::VmCore* core) : m_core(core) {}

    TextBuilder& operator<<(const char* literal) { return *this << m_core->internLatin1(literal); }
    TextBuilder& operator<<(String* text)
    {
        m_text = m_text ? m_core->concatStrings(m_text, text) : text;
        return *this;
    }
    String* text() const { return m_text ? m_text : m_core->internLatin1(""); }

private:
    razuvez::VmCore* const m_core;
    String* m_text = nullptr;
};

razuvez::ClassClosure* interfaceClass(razuvez::CompiledFrame& frame)
{
    return static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_external_ExternalInterface));
}

bool marshallExceptions(razuvez::CompiledFrame& frame)
{
    return frame.toBoolean(frame.getProperty(frame.publicName("marshallExceptions"), interfaceClass(frame)->toAtom()));
}

bool isAvailable(razuvez::CompiledFrame& frame)
{
    return frame.toBoolean(frame.getProperty(frame.publicName("available"), interfaceClass(frame)->toAtom()));
}

bool typeIs(razuvez::CompiledFrame& frame, Atom value, const char* type)
{
    return frame.core()->typeOf(value)->equalsLatin1(type);
}

bool isBuiltin(razuvez::CompiledFrame& frame, Atom value, uint32_t classId)
{
    return isBuiltinInstance(value, classId, frame.toplevel());
}

bool isIdentifierStart(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'_' || unit == u'$';
}

bool isIdentifierPart(char16_t unit) { return isIdentifierStart(unit) || (unit >= u'0' && unit <= u'9'); }

// "f", "a.b.c": nothing that could end the call it is placed in.
bool isDottedIdentifierPath(String* name)
{
    if (!name)
        return false;
    const razuvez::StringUtf16View units(name);
    bool atStart = true;
    for (int32_t i = 0; i < units.length(); ++i) {
        const char16_t unit = units.c_str()[i];
        if (atStart) {
            if (!isIdentifierStart(unit))
                return false;
            atStart = false;
        } else if (unit == u'.') {
            atStart = true;
        } else if (!isIdentifierPart(unit)) {
            return false;
        }
    }
    return !atStart;
}

[[noreturn]] void throwNotAvailable(razuvez::CompiledFrame& frame)
{
    frame.throwError(razuvez::Toplevel::kErrorClass, kErrNotAvailable);
}

Atom publicValue(razuvez::CompiledFrame& frame, Atom object, String* name)
{
    return frame.toplevel()->getPublicProperty(object, name);
}

// ---- XML ------------------------------------------------------------------------------

String* escapeXML(VmObject*, String* text, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!text)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    std::u16string out;
    out.reserve(size_t(text->length()));
    appendXmlEscaped(out, text);
    return frame.core()->newStringFromUtf16(out.data(), int32_t(out.size()));
}

String* toXML(VmObject* self, Atom value, razuvez::MethodEnv* env);

String* arrayToXML(VmObject* self, ArrayObject* array, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!array)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    TextBuilder text(frame.core());
    text << "<array>";
    const uint32_t length = frame.toUint32(frame.getProperty(frame.publicName("length"), array->toAtom()));
    for (uint32_t i = 0; i < length; ++i) {
        text << "<property id=\"" << frame.toString(frame.toAtom(double(i))) << "\">"
             << toXML(self, array->getByIndex(i), env) << "</property>";
    }
    return (text << "</array>").text();
}

String* argumentsToXML(VmObject* self, ArrayObject* array, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!array)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    TextBuilder text(frame.core());
    text << "<arguments>";
    const uint32_t length = frame.toUint32(frame.getProperty(frame.publicName("length"), array->toAtom()));
    for (uint32_t i = 0; i < length; ++i)
        text << toXML(self, array->getByIndex(i), env);
    return (text << "</arguments>").text();
}

// A for-in loop over the object; each name escaped, as any attribute value.
String* objectToXML(VmObject* self, Atom object, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    TextBuilder text(frame.core());
    text << "<object>";
    if (razuvez::isObjectAtom(object) && !razuvez::isNullOrUndefined(object)) {
        VmObject* target = razuvez::atomObject(object);
        for (int32_t index = target->nextIndex(0); index != 0; index = target->nextIndex(index)) {
            String* name = frame.toString(target->nameAtIndex(index));
            text << "<property id=\"" << escapeXML(self, name, env) << "\">"
                 << toXML(self, publicValue(frame, object, name), env) << "</property>";
        }
    }
    return (text << "</object>").text();
}

String* toXML(VmObject* self, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Replies and arguments nest as deep as their sender likes, or contain themselves.
    frame.core()->checkStack(frame.toplevel());
    TextBuilder text(frame.core());
    if (typeIs(frame, value, "string"))
        return (text << "<string>" << escapeXML(self, frame.toString(value), env) << "</string>").text();
    if (typeIs(frame, value, "undefined"))
        return (text << "<undefined/>").text();
    if (typeIs(frame, value, "number"))
        return (text << "<number>" << frame.toString(value) << "</number>").text();
    if (razuvez::isNullOrUndefined(value))
        return (text << "<null/>").text();
    if (typeIs(frame, value, "boolean"))
        return (text << (frame.toBoolean(value) ? "<true/>" : "<false/>")).text();
    const Atom length = frame.core()->internLatin1("length")->toAtom();
    if (frame.toBoolean(frame.callProperty(frame.publicName("hasOwnProperty"), value, length))) {
        razuvez::Traits* arrayType = razuvez::ArrayClass::of(frame.toplevel())->instanceTraits();
        const Atom array = razuvez::coerceToType(frame.toplevel(), value, arrayType);
        return arrayToXML(self, razuvez::atomObject(array)->asArrayObject(), env);
    }
    if (isBuiltin(frame, value, razuvez::builtin::classes::Date))
        return (text << "<date>" << frame.toString(frame.getProperty(frame.publicName("time"), value)) << "</date>")
            .text();
    if (isBuiltin(frame, value, razuvez::builtin::classes::Error) && marshallExceptions(frame))
        return (text << "<exception>" << frame.toString(value) << "</exception>").text();
    if (typeIs(frame, value, "object"))
        return objectToXML(self, value, env);
    return (text << "<null/>").text();
}

Atom call(razuvez::CompiledFrame& frame, Atom object, const char* method)
{
    return frame.callProperty(frame.publicName(method), object);
}

template <typename Each>
void forEachIn(Atom list, Each&& each)
{
    if (!razuvez::isObjectAtom(list) || razuvez::isNullOrUndefined(list))
        return;
    VmObject* items = razuvez::atomObject(list);
    for (int32_t index = items->nextIndex(0); index != 0; index = items->nextIndex(index))
        each(items->valueAtIndex(index));
}

Atom toAS(VmObject* self, Atom element, razuvez::MethodEnv* env);

Atom objectToAS(VmObject* self, Atom element, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom result = frame.newObject({});
    forEachIn(frame.getProperty(frame.publicName("property"), element), [&](Atom property) {
        String* id = frame.toString(frame.callProperty(frame.publicName("attribute"), property,
                                                       frame.core()->internLatin1("id")->toAtom()));
        frame.toplevel()->setPublicProperty(result, id, toAS(self, call(frame, property, "children"), env));
    });
    return result;
}

Atom arrayToAS(VmObject* self, Atom element, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom result = razuvez::ArrayClass::of(frame.toplevel())->newArray(0)->toAtom();
    forEachIn(call(frame, element, "elements"), [&](Atom child) {
        String* id = frame.toString(frame.callProperty(frame.publicName("attribute"), child,
                                                       frame.core()->internLatin1("id")->toAtom()));
        frame.toplevel()->setPublicProperty(result, id, toAS(self, call(frame, child, "children"), env));
    });
    return result;
}

ArrayObject* argumentsToAS(VmObject* self, Atom element, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ArrayObject* result = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    uint32_t count = 0;
    forEachIn(call(frame, element, "elements"),
              [&](Atom child) { result->setByIndex(count++, toAS(self, child, env)); });
    return result;
}

Atom toAS(VmObject* self, Atom element, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Replies and arguments nest as deep as their sender likes, or contain themselves.
    frame.core()->checkStack(frame.toplevel());
    const razuvez::StringUtf8View name(frame.toString(call(frame, element, "name")));
    const std::string kind = name.c_str();
    const auto children = [&] { return call(frame, element, "children"); };
    if (kind == "number")
        return frame.toAtom(frame.toNumber(children()));
    if (kind == "string")
        return frame.toString(children())->toAtom();
    if (kind == "false")
        return razuvez::falseAtom;
    if (kind == "true")
        return razuvez::trueAtom;
    if (kind == "null")
        return razuvez::nullObjectAtom;
    if (kind == "date") {
        const Atom dateClass = frame.toplevel()->builtinClass(razuvez::builtin::classes::Date)->toAtom();
        return frame.construct(dateClass, frame.toAtom(frame.toNumber(children())));
    }
    if (kind == "object")
        return objectToAS(self, element, env);
    if (kind == "array")
        return arrayToAS(self, element, env);
    if (kind == "class") {
        const Atom utils = frame.getLex(frame.packageName("zephyl.utils", "getDefinitionByName"));
        return frame.call(utils, razuvez::nullObjectAtom, frame.toString(children())->toAtom());
    }
    if (kind == "exception" && marshallExceptions(frame)) {
        const Atom errorClass = frame.toplevel()->builtinClass(razuvez::builtin::classes::Error)->toAtom();
        frame.throwValue(frame.construct(errorClass, frame.toString(children())->toAtom()));
    }
    return razuvez::undefinedAtom;
}

// ---- Script expressions of the container ----------------------------------------------------

String* toJS(VmObject* self, Atom value, razuvez::MethodEnv* env);

String* arrayToJS(VmObject* self, ArrayObject* array, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!array)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    TextBuilder text(frame.core());
    text << "[";
    const uint32_t length = frame.toUint32(frame.getProperty(frame.publicName("length"), array->toAtom()));
    for (uint32_t i = 0; i < length; ++i) {
        if (i > 0)
            text << ",";
        text << toJS(self, array->getByIndex(i), env);
    }
    return (text << "]").text();
}

// Each name as a quoted literal, so no name can run as code.
String* objectToJS(VmObject* self, Atom object, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* classObject = static_cast<razuvez::ClassClosure*>(self);
    ArrayObject* names = EI::getPropNames(classObject, object, env);
    TextBuilder text(frame.core());
    text << "({";
    const uint32_t length = names->getLength();
    for (uint32_t i = 0; i < length; ++i) {
        String* name = frame.toString(names->getByIndex(i));
        if (i > 0)
            text << ",";
        text << EI::quotedStringFromString(classObject, name, env) << ":"
             << toJS(self, publicValue(frame, object, name), env);
    }
    return (text << "})").text();
}

String* toJS(VmObject* self, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Replies and arguments nest as deep as their sender likes, or contain themselves.
    frame.core()->checkStack(frame.toplevel());
    auto* classObject = static_cast<razuvez::ClassClosure*>(self);
    TextBuilder text(frame.core());
    if (isBuiltin(frame, value, razuvez::builtin::classes::Error) && marshallExceptions(frame))
        return (text << "throw " << EI::quotedStringFromError(classObject, value, env)).text();
    if (typeIs(frame, value, "string"))
        return EI::quotedStringFromString(classObject, frame.toString(value), env);
    if (value == razuvez::nullObjectAtom)
        return (text << "null").text();
    if (isBuiltin(frame, value, razuvez::builtin::classes::Date))
        return (text << "new Date (" << frame.toString(frame.getProperty(frame.publicName("time"), value)) << ")")
            .text();
    // XML goes across as its text in a literal: pasted bare it would be code.
    if (typeIs(frame, value, "xml"))
        return EI::quotedStringFromString(classObject, frame.toString(value), env);
    if (!typeIs(frame, value, "object"))
        return frame.toString(value);
    if (isBuiltin(frame, value, razuvez::builtin::classes::Array))
        return arrayToJS(self, razuvez::atomObject(value)->asArrayObject(), env);
    return objectToJS(self, value, env);
}

// ---- Calls ----------------------------------------------------------------------------

// The text parsed by the XML conversion with white space kept or not,
// XML.ignoreWhitespace restored afterwards whether or not the text parsed.
Atom parseXml(razuvez::CompiledFrame& frame, String* text, bool ignoreWhitespace)
{
    const Atom xmlClass = frame.toplevel()->builtinClass(razuvez::builtin::classes::XML)->toAtom();
    const razuvez::Multiname setting = frame.publicName("ignoreWhitespace");
    const Atom saved = frame.getProperty(setting, xmlClass);
    frame.setProperty(setting, xmlClass, frame.toAtom(ignoreWhitespace));
    return runThenCleanUp(
        frame.core(), [&] { return frame.call(xmlClass, razuvez::nullObjectAtom, text->toAtom()); },
        [&] { frame.setProperty(setting, xmlClass, saved); });
}

// Replies keep their white space for players whose major version is past 9,
// as the version text ("IOS 27,0,0,129") tells.
bool replyKeepsWhitespace(razuvez::CompiledFrame& frame)
{
    const Atom capabilities = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_system_Capabilities)->toAtom();
    const razuvez::StringUtf8View version(frame.toString(frame.getProperty(frame.publicName("version"), capabilities)));
    const std::string text = version.c_str();
    const size_t first = text.find_first_of(" ,");
    if (first == std::string::npos)
        return false;
    const size_t second = text.find_first_of(" ,", first + 1);
    String* major = frame.core()->newStringFromUtf8CString(text.substr(first + 1, second - first - 1).c_str());
    return frame.toNumber(major->toAtom()) > 9;
}

Atom interfaceCall(VmObject* self, String* functionName, const Atom* values, int32_t count, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!isAvailable(frame))
        throwNotAvailable(frame);
    if (!isDottedIdentifierPath(functionName))
        frame.throwError(razuvez::Toplevel::kArgumentErrorClass, kErrInvalidParameter);
    auto* classObject = static_cast<razuvez::ClassClosure*>(self);
    EI::initJS(classObject, env);
    String* id = nullptr;
    if (EI::activeX(classObject, env))
        id = EI::objectID(classObject, env);
    const bool hasId = id && id->length() > 0;
    // The page names the element; a quote in its name must not end the literal.
    String* quotedId = hasId ? EI::quotedStringFromString(classObject, id, env) : nullptr;
    const bool marshall = marshallExceptions(frame);

    TextBuilder expression(frame.core());
    expression << "try { ";
    if (hasId)
        expression << "document.getElementById(" << quotedId << ").SetReturnValue(";
    expression << "__zephyl__toXML(" << functionName << "(";
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            expression << ",";
        expression << toJS(self, values[i], env);
    }
    expression << ")) ";
    if (hasId)
        expression << ")";
    expression << "; } catch (e) { ";
    if (hasId)
        expression << "document.getElementById(" << quotedId << ")"
                   << (marshall ? ".SetReturnValue(\"<exception>\" + e + \"</exception>\");"
                                : ".SetReturnValue(\"<undefined/>\");");
    else
        expression << (marshall ? "\"<exception>\" + e + \"</exception>\";" : "\"<undefined/>\";");
    expression << " }";

    String* reply = EI::evalJS(classObject, expression.text(), env);
    if (!reply) {
        ArrayObject* arguments = razuvez::aotNewArray(frame.link(), count, values);
        TextBuilder request(frame.core());
        request << "<invoke name=\"" << functionName << "\" returntype=\"xml\">"
                << argumentsToXML(self, arguments, env) << "</invoke>";
        reply = EI::callOut(classObject, request.text(), env);
    }
    if (!reply)
        return razuvez::nullObjectAtom;
    const bool ignoreWhitespace = !replyKeepsWhitespace(frame) &&
                                  frame.toBoolean(frame.getProperty(frame.publicName("ignoreWhitespace"),
                                                                    frame.toplevel()->builtinClass(
                                                                        razuvez::builtin::classes::XML)->toAtom()));
    return toAS(self, parseXml(frame, reply, ignoreWhitespace), env);
}

// The container calls in: with an argument array the closure takes it as
// it is, else the arguments come from the request's XML.
String* callIn(VmObject* self, VmObject* closure, String* request, ArrayObject* args, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom closureAtom = closure ? closure->toAtom() : razuvez::nullObjectAtom;
    const auto apply = [&](Atom arguments) {
        if (!closure)
            frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
        return frame.callProperty(frame.publicName("apply"), closureAtom, razuvez::nullObjectAtom, arguments);
    };
    const bool marshall = marshallExceptions(frame);
    Atom result = razuvez::undefinedAtom;
    Atom thrown = razuvez::undefinedAtom;
    if (args) {
        if (!runCatching(frame.core(), [&] { result = apply(args->toAtom()); }, thrown)) {
            if (!marshall)
                frame.throwValue(thrown);
            result = thrown;
        }
        return toJS(self, result, env);
    }
    Atom parsed = razuvez::undefinedAtom;
    if (!runCatching(
            frame.core(),
            [&] {
                parsed = parseXml(frame, request, false);
                ArrayObject* arguments =
                    argumentsToAS(self, frame.getProperty(frame.publicName("arguments"), parsed), env);
                result = apply(arguments->toAtom());
            },
            thrown)) {
        if (!marshall)
            frame.throwValue(thrown);
        result = thrown;
    }
    const bool javascript =
        !razuvez::isNullOrUndefined(parsed) &&
        frame.toString(frame.callProperty(frame.publicName("attribute"), parsed,
                                          frame.core()->internLatin1("returntype")->toAtom()))
            ->equalsLatin1("javascript");
    return javascript ? toJS(self, result, env) : toXML(self, result, env);
}

String* callbackWrapper(Atom, String* request, ArrayObject* args, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::ScopeChain* scopes = env->scope();
    const Atom captured = frame.getProperty(frame.publicName(kClosure), scopes->value(scopes->size() - 1));
    VmObject* closure = razuvez::isNullOrUndefined(captured) ? nullptr : razuvez::atomObject(captured);
    return callIn(interfaceClass(frame), closure, request, args, env);
}

Atom interfaceAddCallback(VmObject* self, String* functionName, VmObject* closure, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!isAvailable(frame))
        throwNotAvailable(frame);
    auto* classObject = static_cast<razuvez::ClassClosure*>(self);
    EI::initJS(classObject, env);
    const bool hasNullCallback = closure == nullptr;
    frame.pushScope(frame.newObject({{kClosure, closure ? closure->toAtom() : razuvez::nullObjectAtom}}));
    const Atom wrapper = frame.newFunction(methods::zephyl_external_ExternalInterface_closure_callbackWrapper);
    frame.popScope();
    EI::addCallback(classObject, functionName, razuvez::atomObject(wrapper), hasNullCallback, env);
    return razuvez::undefinedAtom;
}

Atom interfaceClassInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.setProperty(frame.publicName("marshallExceptions"), self->toAtom(), razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

const ApiBindings kExternalInterfaceBindings{
    {
        native<&EI::available>(methods::zephyl_external_ExternalInterface_static_available_get),
        native<&EI::initJS>(methods::zephyl_external_ExternalInterface_static_private__initJS),
        native<&EI::getPropNames>(methods::zephyl_external_ExternalInterface_static_private__getPropNames),
        native<&EI::objectID>(methods::zephyl_external_ExternalInterface_static_objectID_get),
        native<&EI::activeX>(methods::zephyl_external_ExternalInterface_static_activeX_get),
        native<&EI::addCallback>(methods::zephyl_external_ExternalInterface_static_private__addCallback),
        native<&EI::evalJS>(methods::zephyl_external_ExternalInterface_static_private__evalJS),
        native<&EI::callOut>(methods::zephyl_external_ExternalInterface_static_private__callOut),
        native<&EI::quotedStringFromError>(
            methods::zephyl_external_ExternalInterface_static_private__quotedStringFromError),
        native<&EI::quotedStringFromString>(
            methods::zephyl_external_ExternalInterface_static_private__quotedStringFromString),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_external_ExternalInterface>>(methods::ExternalInterface_as_init),
        compiled<&interfaceClassInit>(methods::zephyl_external_ExternalInterface_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_external_ExternalInterface_iinit),
        compiled<&interfaceAddCallback>(methods::zephyl_external_ExternalInterface_static_addCallback),
        compiled<&interfaceCall>(methods::zephyl_external_ExternalInterface_static_call),
        compiled<&callIn>(methods::zephyl_external_ExternalInterface_static_private__callIn),
        compiled<&arrayToXML>(methods::zephyl_external_ExternalInterface_static_private__arrayToXML),
        compiled<&argumentsToXML>(methods::zephyl_external_ExternalInterface_static_private__argumentsToXML),
        compiled<&objectToXML>(methods::zephyl_external_ExternalInterface_static_private__objectToXML),
        compiled<&escapeXML>(methods::zephyl_external_ExternalInterface_static_private__escapeXML),
        compiled<&toXML>(methods::zephyl_external_ExternalInterface_static_private__toXML),
        compiled<&objectToAS>(methods::zephyl_external_ExternalInterface_static_private__objectToAS),
        compiled<&arrayToAS>(methods::zephyl_external_ExternalInterface_static_private__arrayToAS),
        compiled<&toAS>(methods::zephyl_external_ExternalInterface_static_private__toAS),
        compiled<&argumentsToAS>(methods::zephyl_external_ExternalInterface_static_private__argumentsToAS),
        compiled<&arrayToJS>(methods::zephyl_external_ExternalInterface_static_private__arrayToJS),
        compiled<&objectToJS>(methods::zephyl_external_ExternalInterface_static_private__objectToJS),
        compiled<&toJS>(methods::zephyl_external_ExternalInterface_static_private__toJS),
        compiled<&callbackWrapper>(methods::zephyl_external_ExternalInterface_closure_callbackWrapper),
    },
    {}};

} // namespace

} // namespace coreplayer::api

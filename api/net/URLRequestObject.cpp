#include "api/net/URLRequestObject.h"

#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/RequestErrors.h"
#include "api/net/URLRequestDefaultsClass.h"
#include "host/codepage/CodePage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/RegExpObject.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using Refusal = RequestErrors::Refusal;

constexpr int32_t kErrNullObject = 1009;
constexpr int32_t kErrUndefinedObject = 1010;

std::string utf8Of(razuvez::String* text)
{
    const razuvez::StringUtf8View view(text);
    return {view.c_str(), size_t(view.length())};
}

std::optional<std::string> optionalText(Atom value)
{
    if (!razuvez::isStringAtom(value))
        return std::nullopt;
    return utf8Of(razuvez::atomString(value));
}

razuvez::String* textOf(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

razuvez::String* stringOrNull(Atom value) { return razuvez::isStringAtom(value) ? razuvez::atomString(value) : nullptr; }

Atom stringAtom(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

razuvez::ByteArrayObject* asByteArray(Atom value, razuvez::Toplevel* toplevel)
{
    return isBuiltinInstance(value, razuvez::builtin::classes::zephyl_utils_ByteArray, toplevel)
               ? static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(value))
               : nullptr;
}

// The text in the system code page; as UTF-8 when it has no form there.
std::vector<uint8_t> systemCodePageBytes(razuvez::String* text)
{
    const razuvez::StringUtf16View units(text);
    std::string bytes;
    if (!host::utf16ToWindowsCodePage(0, units.c_str(), size_t(units.length()), bytes))
        bytes = utf8Of(text);
    return {bytes.begin(), bytes.end()};
}

// What script values a load reads, converted while nothing of C++ lives,
// since a conversion may run script that raises.
struct LoadValues {
    razuvez::String* dataText = nullptr;
    razuvez::ByteArrayObject* dataBytes = nullptr;
    // Names and values of the URLRequestHeader elements, alternating; null
    // without a list.
    razuvez::ArrayObject* headerTexts = nullptr;
};

std::optional<URLRequestState::Data> dataOf(const LoadValues& values, bool codePage)
{
    if (!values.dataText)
        return std::nullopt;
    URLRequestState::Data data;
    data.text = utf8Of(values.dataText);
    if (values.dataBytes) {
        razuvez::ByteArray& array = values.dataBytes->byteArray();
        data.bytes.assign(array.dataPointer(), array.dataPointer() + array.length());
        data.isBytes = true;
    } else if (codePage) {
        data.bytes = systemCodePageBytes(values.dataText);
        data.isBytes = true;
    }
    return data;
}

std::optional<std::vector<URLRequestState::Header>> headersOf(const LoadValues& values)
{
    if (!values.headerTexts)
        return std::nullopt;
    std::vector<URLRequestState::Header> headers;
    const uint32_t count = values.headerTexts->getLength();
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        headers.emplace_back(utf8Of(razuvez::atomString(values.headerTexts->getByIndex(i))),
                             utf8Of(razuvez::atomString(values.headerTexts->getByIndex(i + 1))));
    }
    return headers;
}

Refusal storeLoadValues(razuvez::MethodEnv* env, URLRequestState& state, Atom url, Atom contentType,
                        const LoadValues& values)
{
    const bool codePage = PlayerToplevel::from(env->toplevel())->playerCore()->player()->versions().useCodePage;
    state.setUrl(optionalText(url));
    state.setContentType(optionalText(contentType));
    state.setData(dataOf(values, codePage));
    return RequestErrors::failure(env, state.setRequestHeaders(headersOf(values)));
}

// The header's name as its text; TypeError 1009 or 1010 when it has none, as
// reading a property of it would raise.
razuvez::String* headerName(razuvez::Toplevel* toplevel, Atom header)
{
    const Atom name = toplevel->getPublicProperty(header, toplevel->core()->internCString("name"));
    if (name == razuvez::undefinedAtom)
        toplevel->throwTypeError(kErrUndefinedObject);
    if (razuvez::isNullOrUndefined(name))
        toplevel->throwTypeError(kErrNullObject);
    return toplevel->core()->convertToString(name);
}

razuvez::String* headerValue(razuvez::Toplevel* toplevel, Atom header)
{
    return toplevel->core()->convertToString(
        toplevel->getPublicProperty(header, toplevel->core()->internCString("value")));
}

bool isHeader(Atom value, razuvez::Toplevel* toplevel)
{
    return isApiInstance(value, classes::zephyl_net_URLRequestHeader, toplevel);
}

// The method's UTF-8 text; a text holding a zero character is no token.
Refusal assignMethod(razuvez::MethodEnv* env, URLRequestState& state, razuvez::String* method)
{
    if (!method)
        return RequestErrors::failure(env, state.assignMethod(nullptr));
    const std::string text = utf8Of(method);
    if (text.find('\0') != std::string::npos)
        return RequestErrors::bare(URLRequestState::kErrInvalidParam);
    return RequestErrors::failure(env, state.assignMethod(text.c_str()));
}

Refusal assignDigest(razuvez::MethodEnv* env, URLRequestState& state, razuvez::String* digest)
{
    if (!digest)
        return RequestErrors::failure(env, state.setDigest(nullptr));
    const std::string text = utf8Of(digest);
    if (text.find('\0') != std::string::npos)
        return RequestErrors::bare(URLRequestState::kErrBadDigest);
    return RequestErrors::failure(env, state.setDigest(text.c_str()));
}

Refusal assignUserAgent(razuvez::MethodEnv* env, URLRequestState& state, razuvez::String* agent)
{
    const std::optional<std::string> text = agent ? std::optional<std::string>(utf8Of(agent)) : std::nullopt;
    return RequestErrors::failure(env, state.setUserAgent(text ? text->c_str() : nullptr, URLRequestDefaultsClass::defaultUserAgent()));
}

Refusal redirect(razuvez::MethodEnv* env, URLRequestState& state, const URLRequestState* source, bool wholeUrl,
                 Atom pattern, razuvez::String* replacement)
{
    // The rewrite runs the script String's replace, which with a text or
    // RegExp pattern and a text replacement runs no script of content.
    const URLRequestState::UrlRewrite rewrite = [&](const std::string& text) {
        razuvez::String* replaced = razuvez::StringClass::_replace(nullptr, textOf(env, text), pattern,
                                                                   replacement->toAtom(), env);
        return utf8Of(replaced);
    };
    return RequestErrors::failure(env, state.useRedirectedURL(source, wholeUrl, replacement ? &rewrite : nullptr));
}

} // namespace

URLRequestObject::URLRequestObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, bool httpAll,
                                   const URLRequestDefaultsState& defaults)
    : VmObject(dispatchTable, delegate), m_state(httpAll)
{
    m_state.startFrom(defaults);
}

URLRequestObject::~URLRequestObject()
{
    razuvez::clearAtomSlot(&m_url);
    razuvez::clearAtomSlot(&m_data);
    razuvez::clearAtomSlot(&m_contentType);
    razuvez::clearAtomSlot(&m_requestHeaders);
}

razuvez::VmObject* URLRequestObject::createInstance(razuvez::ClassClosure* classObject)
{
    auto* core = static_cast<PlayerVmCore*>(classObject->core());
    volatile bool httpAll = false;
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        core->checkSandboxPermission(core->internCString("httpAll"));
        httpAll = true;
        frame.leave();
    } else {
        frame.resumeInCatch();
        frame.leave();
    }
    URLRequestDefaultsClass* defaults = URLRequestDefaultsClass::of(classObject->toplevel());
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        URLRequestObject(table, classObject->prototype(), httpAll, defaults->state());
}

bool URLRequestObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markAtom(m_url);
    gc->markAtom(m_data);
    gc->markAtom(m_contentType);
    gc->markAtom(m_requestHeaders);
    return false;
}

URLRequestObject* URLRequestObject::fromAtom(Atom value, razuvez::Toplevel* toplevel)
{
    return isApiInstance(value, classes::zephyl_net_URLRequest, toplevel)
               ? static_cast<URLRequestObject*>(razuvez::atomObject(value))
               : nullptr;
}

void URLRequestObject::store(Atom* slot, Atom value)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(this), this, slot, value);
}

URLRequestState& URLRequestObject::stateForLoad(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    razuvez::VmCore* core = env->core();
    LoadValues values;
    if (!razuvez::isNullOrUndefined(m_data)) {
        values.dataBytes = asByteArray(m_data, toplevel);
        values.dataText = toplevel->toRequestString(m_data);
    }
    if (razuvez::ArrayObject* headers = PlayerToplevel::asArray(m_requestHeaders)) {
        values.headerTexts = razuvez::ArrayClass::of(toplevel)->newArray(0);
        const uint32_t count = headers->getLength();
        for (uint32_t i = 0; i < count; ++i) {
            const Atom item = headers->getByIndex(i);
            if (!isHeader(item, toplevel))
                continue;
            const Atom pair[2] = {core->convertToString(toplevel->getPublicProperty(item, core->internCString("name")))->toAtom(),
                                  headerValue(toplevel, item)->toAtom()};
            values.headerTexts->push(pair, 2);
        }
    }
    RequestErrors::raiseIf(env, storeLoadValues(env, m_state, m_url, m_contentType, values));
    return m_state;
}

// ---- Natives ------------------------------------------------------------------------

razuvez::String* URLRequestObject::url(URLRequestObject* self, razuvez::MethodEnv*) { return stringOrNull(self->m_url); }

void URLRequestObject::setUrl(URLRequestObject* self, razuvez::String* url, razuvez::MethodEnv*)
{
    self->store(&self->m_url, stringAtom(url));
}

Atom URLRequestObject::data(URLRequestObject* self, razuvez::MethodEnv*) { return self->m_data; }

void URLRequestObject::setData(URLRequestObject* self, Atom data, razuvez::MethodEnv*) { self->store(&self->m_data, data); }

razuvez::String* URLRequestObject::contentType(URLRequestObject* self, razuvez::MethodEnv*)
{
    return stringOrNull(self->m_contentType);
}

void URLRequestObject::setContentType(URLRequestObject* self, razuvez::String* type, razuvez::MethodEnv*)
{
    self->store(&self->m_contentType, stringAtom(type));
}

razuvez::String* URLRequestObject::method(URLRequestObject* self, razuvez::MethodEnv* env)
{
    return env->core()->internStringObject(textOf(env, self->m_state.method()));
}

void URLRequestObject::setMethod(URLRequestObject* self, razuvez::String* method, razuvez::MethodEnv* env)
{
    RequestErrors::raiseIf(env, assignMethod(env, self->m_state, method));
}

razuvez::ArrayObject* URLRequestObject::requestHeaders(URLRequestObject* self, razuvez::MethodEnv*)
{
    return PlayerToplevel::asArray(self->m_requestHeaders);
}

void URLRequestObject::setRequestHeaders(URLRequestObject* self, razuvez::ArrayObject* headers, razuvez::MethodEnv* env)
{
    if (!headers) {
        self->store(&self->m_requestHeaders, razuvez::nullObjectAtom);
        return;
    }
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::ArrayObject* kept = razuvez::ArrayClass::of(toplevel)->newArray(0);
    const uint32_t count = headers->getLength();
    for (uint32_t i = 0; i < count; ++i) {
        const Atom item = headers->getByIndex(i);
        if (isHeader(item, toplevel) && headerName(toplevel, item)->toLowerCase()->equalsLatin1("user-agent")) {
            setUserAgent(self, headerValue(toplevel, item), env);
            continue;
        }
        kept->push(&item, 1);
    }
    self->store(&self->m_requestHeaders, kept->toAtom());
}

razuvez::String* URLRequestObject::digest(URLRequestObject* self, razuvez::MethodEnv* env)
{
    const std::optional<std::string> text = self->m_state.digest();
    return text ? textOf(env, *text) : nullptr;
}

void URLRequestObject::setDigest(URLRequestObject* self, razuvez::String* digest, razuvez::MethodEnv* env)
{
    RequestErrors::raiseIf(env, assignDigest(env, self->m_state, digest));
}

bool URLRequestObject::readSwitch(URLRequestObject* self, URLRequestState::Switch which, razuvez::MethodEnv* env)
{
    bool on = false;
    RequestErrors::raiseIf(env, RequestErrors::failure(env, self->m_state.switchOn(which, on)));
    return on;
}

void URLRequestObject::writeSwitch(URLRequestObject* self, URLRequestState::Switch which, bool on,
                                   razuvez::MethodEnv* env)
{
    RequestErrors::raiseIf(env, RequestErrors::failure(env, self->m_state.setSwitch(which, on)));
}

razuvez::String* URLRequestObject::userAgent(URLRequestObject* self, razuvez::MethodEnv* env)
{
    RequestErrors::raiseIf(env, RequestErrors::failure(env, self->m_state.checkTransferAccess()));
    std::string agent;
    self->m_state.userAgent(agent);
    return textOf(env, agent);
}

void URLRequestObject::setUserAgent(URLRequestObject* self, razuvez::String* agent, razuvez::MethodEnv* env)
{
    RequestErrors::raiseIf(env, assignUserAgent(env, self->m_state, agent));
}

double URLRequestObject::idleTimeout(URLRequestObject* self, razuvez::MethodEnv* env)
{
    double milliseconds = 0;
    RequestErrors::raiseIf(env, RequestErrors::failure(env, self->m_state.idleTimeout(milliseconds)));
    return milliseconds;
}

void URLRequestObject::setIdleTimeout(URLRequestObject* self, double milliseconds, razuvez::MethodEnv* env)
{
    RequestErrors::raiseIf(env, RequestErrors::failure(env, self->m_state.setIdleTimeout(milliseconds)));
}

void URLRequestObject::useRedirectedURL(URLRequestObject* self, URLRequestObject* source, bool wholeUrl, Atom pattern,
                                        razuvez::String* replacement, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    const bool rewrites = !razuvez::isNullOrUndefined(pattern) && replacement;
    // A pattern that is no RegExp is its text, taken before any C++ value lives.
    if (rewrites && !razuvez::RegExpObject::fromAtom(pattern))
        pattern = core->convertToString(pattern)->toAtom();
    self->stateForLoad(env);
    RequestErrors::raiseIf(env, redirect(env, self->m_state, source ? &source->m_state : nullptr, wholeUrl, pattern,
                                         rewrites ? replacement : nullptr));
}

} // namespace coreplayer::api

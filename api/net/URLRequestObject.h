#pragma once

// The native part of a script URLRequest: the values script set as it set
// them (url, data, content type, header list), and the request's recorded
// state with the rules its natives apply. Whether the request may use every
// property is decided once, when the creating code makes it.

#include <cstdint>

#include "api/net/URLRequestState.h"
#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class URLRequestObject final : public razuvez::VmObject {
public:
    URLRequestObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, bool httpAll,
                     const URLRequestDefaultsState& defaults);
    ~URLRequestObject() override;

    // The request takes "httpAll" when the creating code holds it (a refusal
    // only means it does not) and starts from the toplevel's defaults.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // True for a script URLRequest.
    static URLRequestObject* fromAtom(razuvez::Atom value, razuvez::Toplevel* toplevel);

    // The state with the url, data, content type and header list as script
    // left them: what a load or a navigation sends. Converting a value may run
    // script, which may raise.
    URLRequestState& stateForLoad(razuvez::MethodEnv* env);
    // What a completed load recorded and what later loads read.
    URLRequestState& state() { return m_state; }

    // ---- Natives ----------------------------------------------------------------

    static razuvez::String* url(URLRequestObject* self, razuvez::MethodEnv* env);
    static void setUrl(URLRequestObject* self, razuvez::String* url, razuvez::MethodEnv* env);
    static razuvez::Atom data(URLRequestObject* self, razuvez::MethodEnv* env);
    static void setData(URLRequestObject* self, razuvez::Atom data, razuvez::MethodEnv* env);
    static razuvez::String* contentType(URLRequestObject* self, razuvez::MethodEnv* env);
    static void setContentType(URLRequestObject* self, razuvez::String* type, razuvez::MethodEnv* env);
    static razuvez::String* method(URLRequestObject* self, razuvez::MethodEnv* env);
    // ArgumentError 2004 for a value that is no HTTP token, then TypeError
    // 2007 for null, ArgumentError 2008 for a method beyond GET and POST
    // without "httpAll".
    static void setMethod(URLRequestObject* self, razuvez::String* method, razuvez::MethodEnv* env);
    static razuvez::ArrayObject* requestHeaders(URLRequestObject* self, razuvez::MethodEnv* env);
    // Keeps the elements that are no URLRequestHeader and the headers but
    // "User-Agent", which becomes userAgent (SecurityError 3205 without
    // "httpAll"); a header without a name raises TypeError 1009 or 1010.
    static void setRequestHeaders(URLRequestObject* self, razuvez::ArrayObject* headers, razuvez::MethodEnv* env);
    static razuvez::String* digest(URLRequestObject* self, razuvez::MethodEnv* env);
    // ArgumentError 2034 unless null or 64 hexadecimal digits.
    static void setDigest(URLRequestObject* self, razuvez::String* digest, razuvez::MethodEnv* env);

    // The transfer's own settings: SecurityError 3205 without "httpAll".
    template <URLRequestState::Switch Which>
    static bool switchOn(URLRequestObject* self, razuvez::MethodEnv* env)
    {
        return readSwitch(self, Which, env);
    }
    template <URLRequestState::Switch Which>
    static void setSwitch(URLRequestObject* self, bool on, razuvez::MethodEnv* env)
    {
        writeSwitch(self, Which, on, env);
    }
    static razuvez::String* userAgent(URLRequestObject* self, razuvez::MethodEnv* env);
    // Null stores the default user agent.
    static void setUserAgent(URLRequestObject* self, razuvez::String* agent, razuvez::MethodEnv* env);
    static double idleTimeout(URLRequestObject* self, razuvez::MethodEnv* env);
    // RangeError 2006 for a negative time, before the right is asked.
    static void setIdleTimeout(URLRequestObject* self, double milliseconds, razuvez::MethodEnv* env);

    // Later loads open the URL the source's completed load ended at (whole,
    // or its origin with this request's path), rewritten by the pattern and
    // replacement when both are given; a null source goes back to url.
    // TypeError 2007 for a null url, Error 2037 before the source completed
    // a load.
    static void useRedirectedURL(URLRequestObject* self, URLRequestObject* source, bool wholeUrl,
                                 razuvez::Atom pattern, razuvez::String* replacement, razuvez::MethodEnv* env);

private:
    static bool readSwitch(URLRequestObject* self, URLRequestState::Switch which, razuvez::MethodEnv* env);
    static void writeSwitch(URLRequestObject* self, URLRequestState::Switch which, bool on, razuvez::MethodEnv* env);
    void store(razuvez::Atom* slot, razuvez::Atom value);

    razuvez::Atom m_url = razuvez::nullObjectAtom;
    razuvez::Atom m_data = razuvez::nullObjectAtom;
    razuvez::Atom m_contentType = razuvez::nullObjectAtom;
    razuvez::Atom m_requestHeaders = razuvez::nullObjectAtom;
    URLRequestState m_state;
};

} // namespace coreplayer::api

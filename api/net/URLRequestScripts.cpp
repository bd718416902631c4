// The script halves of URLRequest, URLRequestDefaults and URLRequestMethod,
// and the registration of their natives and of navigateToURL and sendToURL.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/NetPackageFunctions.h"
#include "api/net/URLRequestDefaultsClass.h"
#include "api/net/URLRequestObject.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Switch = URLRequestDefaultsState::Switch;
using Request = URLRequestObject;
using Defaults = URLRequestDefaultsClass;

// Each row pairs a constant's name with its value, and URLRequestMethod's class init takes the
// table together with std::size(kMethods), so an added row is counted without another edit. The
// table takes no part in checking a request. URLRequestState::assignMethod accepts any method made
// of token characters when the request has "httpAll"; without it, "PUT", "DELETE", "HEAD" and
// "OPTIONS" are refused with kErrNotAccepted although they are listed here.
constexpr TypeConstant kMethods[] = {{"POST", "POST"}, {"GET", "GET"},   {"PUT", "PUT"},
                                     {"DELETE", "DELETE"}, {"HEAD", "HEAD"}, {"OPTIONS", "OPTIONS"}};

// A null url leaves the request's url unset; the header list starts empty,
// set through its setter.
Atom urlRequestInstanceInit(URLRequestObject* self, razuvez::String* url, razuvez::MethodEnv* env)
{
    // Declared ahead of the super constructor and both setters, the frame covers each of them and
    // ends only when the function returns.
    razuvez::CompiledFrame frame(env);
    // The super constructor gets an empty argument list, as the url belongs to this class alone.
    // It runs before the setters, so they work on an object whose base part is already
    // constructed.
    constructSuper(env, self->toAtom(), {});
    // The test is on the pointer, so an empty string still goes through the setter and counts as a
    // url, while null skips it. In URLRequestState an unset url differs from an empty one:
    // effectiveUrl and useRedirectedURL refuse the unset one with kErrNullParam, naming "url".
    if (url)
        URLRequestObject::setUrl(self, url, env);
    // A new array of length 0 is made for each instance, from the toplevel of the running method,
    // so two requests never start out sharing one list. An empty list is not the same as none:
    // URLRequestState::headerBlock gives no block when the list is absent, but with an empty list
    // it still builds one, which is where the content type is passed in.
    URLRequestObject::setRequestHeaders(self, razuvez::ArrayClass::of(env->toplevel())->newArray(0), env);
    return razuvez::undefinedAtom;
}

// Three lists: natives, compiled method bodies and class bindings, each row keyed by a generated
// index. A switch property has no function of its own but an instantiation of switchOn or
// setSwitch, so its get and set rows must name the same Switch value as the index beside them; the
// row is the only link. URLRequestDefaults has its own class type because its natives are static,
// while URLRequest uses a plain ClassClosure with a creator for instances. The scripts of
// navigateToURL and sendToURL declare no class, so their init is the empty one.
const ApiBindings kUrlRequestBindings{
    {
        native<&Request::url>(methods::zephyl_net_URLRequest_url_get),
        native<&Request::setUrl>(methods::zephyl_net_URLRequest_url_set),
        native<&Request::data>(methods::zephyl_net_URLRequest_data_get),
        native<&Request::setData>(methods::zephyl_net_URLRequest_data_set),
        native<&Request::contentType>(methods::zephyl_net_URLRequest_contentType_get),
        native<&Request::setContentType>(methods::zephyl_net_URLRequest_contentType_set),
        native<&Request::method>(methods::zephyl_net_URLRequest_method_get),
        native<&Request::setMethod>(methods::zephyl_net_URLRequest_method_set),
        native<&Request::requestHeaders>(methods::zephyl_net_URLRequest_requestHeaders_get),
        native<&Request::setRequestHeaders>(methods::zephyl_net_URLRequest_requestHeaders_set),
        native<&Request::digest>(methods::zephyl_net_URLRequest_digest_get),
        native<&Request::setDigest>(methods::zephyl_net_URLRequest_digest_set),
        native<&Request::switchOn<Switch::kFollowRedirects>>(methods::zephyl_net_URLRequest_followRedirects_get),
        native<&Request::setSwitch<Switch::kFollowRedirects>>(methods::zephyl_net_URLRequest_followRedirects_set),
        native<&Request::userAgent>(methods::zephyl_net_URLRequest_userAgent_get),
        native<&Request::setUserAgent>(methods::zephyl_net_URLRequest_userAgent_set),
        native<&Request::switchOn<Switch::kManageCookies>>(methods::zephyl_net_URLRequest_manageCookies_get),
        native<&Request::setSwitch<Switch::kManageCookies>>(methods::zephyl_net_URLRequest_manageCookies_set),
        native<&Request::switchOn<Switch::kUseCache>>(methods::zephyl_net_URLRequest_useCache_get),
        native<&Request::setSwitch<Switch::kUseCache>>(methods::zephyl_net_URLRequest_useCache_set),
        native<&Request::switchOn<Switch::kCacheResponse>>(methods::zephyl_net_URLRequest_cacheResponse_get),
        native<&Request::setSwitch<Switch::kCacheResponse>>(methods::zephyl_net_URLRequest_cacheResponse_set),
        native<&Request::switchOn<Switch::kAuthenticate>>(methods::zephyl_net_URLRequest_authenticate_get),
        native<&Request::setSwitch<Switch::kAuthenticate>>(methods::zephyl_net_URLRequest_authenticate_set),
        native<&Request::idleTimeout>(methods::zephyl_net_URLRequest_idleTimeout_get),
        native<&Request::setIdleTimeout>(methods::zephyl_net_URLRequest_idleTimeout_set),
        native<&Request::useRedirectedURL>(methods::zephyl_net_URLRequest_useRedirectedURL),

        native<&Defaults::switchOn<Switch::kFollowRedirects>>(
            methods::zephyl_net_URLRequestDefaults_static_followRedirects_get),
        native<&Defaults::setSwitch<Switch::kFollowRedirects>>(
            methods::zephyl_net_URLRequestDefaults_static_followRedirects_set),
        native<&Defaults::switchOn<Switch::kManageCookies>>(
            methods::zephyl_net_URLRequestDefaults_static_manageCookies_get),
        native<&Defaults::setSwitch<Switch::kManageCookies>>(
            methods::zephyl_net_URLRequestDefaults_static_manageCookies_set),
        native<&Defaults::switchOn<Switch::kAuthenticate>>(
            methods::zephyl_net_URLRequestDefaults_static_authenticate_get),
        native<&Defaults::setSwitch<Switch::kAuthenticate>>(
            methods::zephyl_net_URLRequestDefaults_static_authenticate_set),
        native<&Defaults::switchOn<Switch::kUseCache>>(methods::zephyl_net_URLRequestDefaults_static_useCache_get),
        native<&Defaults::setSwitch<Switch::kUseCache>>(methods::zephyl_net_URLRequestDefaults_static_useCache_set),
        native<&Defaults::switchOn<Switch::kCacheResponse>>(
            methods::zephyl_net_URLRequestDefaults_static_cacheResponse_get),
        native<&Defaults::setSwitch<Switch::kCacheResponse>>(
            methods::zephyl_net_URLRequestDefaults_static_cacheResponse_set),
        native<&Defaults::idleTimeout>(methods::zephyl_net_URLRequestDefaults_static_idleTimeout_get),
        native<&Defaults::setIdleTimeout>(methods::zephyl_net_URLRequestDefaults_static_idleTimeout_set),
        native<&Defaults::userAgent>(methods::zephyl_net_URLRequestDefaults_static_userAgent_get),
        native<&Defaults::setUserAgent>(methods::zephyl_net_URLRequestDefaults_static_userAgent_set),
        native<&Defaults::setLoginCredentialsForHost>(
            methods::zephyl_net_URLRequestDefaults_static_setLoginCredentialsForHost),

        native<&NetPackageFunctions::navigateToURL>(methods::zephyl_net_navigateToURL),
        native<&NetPackageFunctions::sendToURL>(methods::zephyl_net_sendToURL),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_URLRequest>>(methods::URLRequest_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_URLRequest_cinit),
        compiled<&urlRequestInstanceInit>(methods::zephyl_net_URLRequest_iinit),
        compiled<&classesScriptInit<classes::zephyl_net_URLRequestDefaults>>(methods::URLRequestDefaults_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_URLRequestDefaults_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_URLRequestDefaults_iinit),
        compiled<&classesScriptInit<classes::zephyl_net_URLRequestMethod>>(methods::URLRequestMethod_as_init),
        compiled<&constantsClassInit<kMethods, std::size(kMethods)>>(methods::zephyl_net_URLRequestMethod_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_URLRequestMethod_iinit),
        compiled<&emptyClassInit>(methods::navigateToURL_as_init),
        compiled<&emptyClassInit>(methods::sendToURL_as_init),
    },
    {
        classBinding<&createClassWithInstances<&URLRequestObject::createInstance>, razuvez::ClassClosure,
                     URLRequestObject>(classes::zephyl_net_URLRequest),
        classBinding<&URLRequestDefaultsClass::createClass, URLRequestDefaultsClass>(
            classes::zephyl_net_URLRequestDefaults),
    }};

} // namespace

} // namespace coreplayer::api

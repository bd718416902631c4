// The script halves of the HTML content loader and its companions. There
// is no HTML engine behind them: the loader is an empty sprite of size 0
// that loads nothing, its host and window options hold nothing they act
// on, and only the history item keeps what it was given.

#include <cstdint>
#include <iterator>
#include <limits>

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr int32_t kReaderNotFound = 3201;
constexpr int32_t kPlayerNotFound = 3221;

constexpr IntegerConstant kPdfCapabilities[] = {{"STATUS_OK", 0},
                                                {"ERROR_INSTALLED_READER_NOT_FOUND", kReaderNotFound},
                                                {"ERROR_INSTALLED_READER_TOO_OLD", 3202},
                                                {"ERROR_PREFERRED_READER_TOO_OLD", 3203},
                                                {"ERROR_CANNOT_LOAD_READER", 3204}};
constexpr IntegerConstant kSwfCapabilities[] = {
    {"STATUS_OK", 0}, {"ERROR_INSTALLED_PLAYER_NOT_FOUND", kPlayerNotFound}, {"ERROR_INSTALLED_PLAYER_TOO_OLD", 3222}};

// _url, _originalUrl, _isPost, _title.
constexpr EventShape kHistoryItem{classes::zephyl_html_HTMLHistoryItem, "HTMLHistoryItem", {}, 4};

Atom historyItemInit(VmObject* self, String* url, String* originalUrl, bool isPost, String* title,
                     razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    const uint32_t first = firstOwnSlot(frame, kHistoryItem);
    self->writeSlot(first, valueAtom(frame, url));
    self->writeSlot(first + 1, valueAtom(frame, originalUrl));
    self->writeSlot(first + 2, valueAtom(frame, isPost));
    self->writeSlot(first + 3, valueAtom(frame, title));
    return razuvez::undefinedAtom;
}

// Position and size unknown, only the scroll bars shown.
Atom windowOptionsInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom unknown = frame.toAtom(std::numeric_limits<double>::quiet_NaN());
    for (const char* field : {"x", "y", "width", "height"})
        frame.setProperty(frame.publicName(field), self->toAtom(), unknown);
    for (const char* field : {"menuBarVisible", "statusBarVisible", "toolBarVisible", "locationBarVisible",
                              "resizable", "fullscreen"})
        frame.setProperty(frame.publicName(field), self->toAtom(), razuvez::falseAtom);
    frame.setProperty(frame.publicName("scrollBarsVisible"), self->toAtom(), razuvez::trueAtom);
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

Atom hostInit(VmObject* self, bool, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}


const ApiBindings kHTMLBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_html_HTMLPDFCapability>>(methods::HTMLPDFCapability_as_init),
        compiled<&integerConstantsClassInit<kPdfCapabilities, std::size(kPdfCapabilities)>>(
            methods::zephyl_html_HTMLPDFCapability_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_html_HTMLPDFCapability_iinit),
        compiled<&classesScriptInit<classes::zephyl_html_HTMLSWFCapability>>(methods::HTMLSWFCapability_as_init),
        compiled<&integerConstantsClassInit<kSwfCapabilities, std::size(kSwfCapabilities)>>(
            methods::zephyl_html_HTMLSWFCapability_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_html_HTMLSWFCapability_iinit),

        compiled<&classesScriptInit<classes::zephyl_html_HTMLHistoryItem>>(methods::HTMLHistoryItem_as_init),
        compiled<&emptyClassInit>(methods::zephyl_html_HTMLHistoryItem_cinit),
        compiled<&historyItemInit>(methods::zephyl_html_HTMLHistoryItem_iinit),
        compiled<&shapedField<kHistoryItem, 0, String*>>(methods::zephyl_html_HTMLHistoryItem_url_get),
        compiled<&shapedField<kHistoryItem, 1, String*>>(methods::zephyl_html_HTMLHistoryItem_originalUrl_get),
        compiled<&shapedField<kHistoryItem, 2, bool>>(methods::zephyl_html_HTMLHistoryItem_isPost_get),
        compiled<&shapedField<kHistoryItem, 3, String*>>(methods::zephyl_html_HTMLHistoryItem_title_get),

        compiled<&classesScriptInit<classes::zephyl_html_HTMLWindowCreateOptions>>(
            methods::HTMLWindowCreateOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_html_HTMLWindowCreateOptions_cinit),
        compiled<&windowOptionsInit>(methods::zephyl_html_HTMLWindowCreateOptions_iinit),

        compiled<&classesScriptInit<classes::zephyl_html_HTMLHost>>(methods::HTMLHost_as_init),
        compiled<&emptyClassInit>(methods::zephyl_html_HTMLHost_cinit),
        compiled<&hostInit>(methods::zephyl_html_HTMLHost_iinit),
        compiled<&noEffect<>>(methods::zephyl_html_HTMLHost_windowFocus),
        compiled<&noEffect<>>(methods::zephyl_html_HTMLHost_windowBlur),
        compiled<&noEffect<>>(methods::zephyl_html_HTMLHost_windowClose),
        compiled<&noEffect<String*>>(methods::zephyl_html_HTMLHost_updateLocation),
        compiled<&noEffect<String*>>(methods::zephyl_html_HTMLHost_updateStatus),
        compiled<&noEffect<String*>>(methods::zephyl_html_HTMLHost_updateTitle),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*>>(methods::zephyl_html_HTMLHost_createWindow),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_html_HTMLHost_windowRect_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_html_HTMLHost_windowRect_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_html_HTMLHost_htmlLoader_get),

        compiled<&classesScriptInit<classes::zephyl_html_HTMLLoader>>(methods::HTMLLoader_as_init),
        compiled<&emptyClassInit>(methods::zephyl_html_HTMLLoader_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_html_HTMLLoader_iinit),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_static_isSupported_get),
        compiled<&fixedAnswer<int32_t, kPlayerNotFound>>(methods::zephyl_html_HTMLLoader_static_swfCapability_get),
        compiled<&fixedAnswer<int32_t, kReaderNotFound>>(methods::zephyl_html_HTMLLoader_static_pdfCapability_get),
        compiled<&fixedAnswer<VmObject*, nullptr, bool, VmObject*, bool, VmObject*>>(
            methods::zephyl_html_HTMLLoader_static_createRootWindow),
        compiled<&noEffect<VmObject*>>(methods::zephyl_html_HTMLLoader_load),
        compiled<&noEffect<String*>>(methods::zephyl_html_HTMLLoader_loadString),
        compiled<&noEffect<>>(methods::zephyl_html_HTMLLoader_reload),
        compiled<&noEffect<>>(methods::zephyl_html_HTMLLoader_cancelLoad),
        compiled<&noEffect<>>(methods::zephyl_html_HTMLLoader_historyBack),
        compiled<&noEffect<>>(methods::zephyl_html_HTMLLoader_historyForward),
        compiled<&noEffect<int32_t>>(methods::zephyl_html_HTMLLoader_historyGo),
        compiled<&fixedAnswer<VmObject*, nullptr, uint32_t>>(methods::zephyl_html_HTMLLoader_getHistoryAt),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_loaded_get),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_html_HTMLLoader_location_get),
        compiled<&answersNull<>>(methods::zephyl_html_HTMLLoader_window_get),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_html_HTMLLoader_contentWidth_get),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_html_HTMLLoader_contentHeight_get),
        compiled<&fixedAnswer<uint32_t, 0u>>(methods::zephyl_html_HTMLLoader_historyLength_get),
        compiled<&fixedAnswer<uint32_t, 0u>>(methods::zephyl_html_HTMLLoader_historyPosition_get),
        compiled<&noEffect<uint32_t>>(methods::zephyl_html_HTMLLoader_historyPosition_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_html_HTMLLoader_width_get),
        compiled<&noEffect<double>>(methods::zephyl_html_HTMLLoader_width_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_html_HTMLLoader_height_get),
        compiled<&noEffect<double>>(methods::zephyl_html_HTMLLoader_height_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_html_HTMLLoader_scrollH_get),
        compiled<&noEffect<double>>(methods::zephyl_html_HTMLLoader_scrollH_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_html_HTMLLoader_scrollV_get),
        compiled<&noEffect<double>>(methods::zephyl_html_HTMLLoader_scrollV_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_html_HTMLLoader_runtimeApplicationDomain_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_html_HTMLLoader_runtimeApplicationDomain_set),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_html_HTMLLoader_userAgent_get),
        compiled<&noEffect<String*>>(methods::zephyl_html_HTMLLoader_userAgent_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_manageCookies_get),
        compiled<&noEffect<bool>>(methods::zephyl_html_HTMLLoader_manageCookies_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_useCache_get),
        compiled<&noEffect<bool>>(methods::zephyl_html_HTMLLoader_useCache_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_cacheResponse_get),
        compiled<&noEffect<bool>>(methods::zephyl_html_HTMLLoader_cacheResponse_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_html_HTMLLoader_idleTimeout_get),
        compiled<&noEffect<double>>(methods::zephyl_html_HTMLLoader_idleTimeout_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_authenticate_get),
        compiled<&noEffect<bool>>(methods::zephyl_html_HTMLLoader_authenticate_set),
        compiled<&fixedAnswer<bool, false>>(
            methods::zephyl_html_HTMLLoader_placeLoadStringContentInApplicationSandbox_get),
        compiled<&noEffect<bool>>(methods::zephyl_html_HTMLLoader_placeLoadStringContentInApplicationSandbox_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_paintsDefaultBackground_get),
        compiled<&noEffect<bool>>(methods::zephyl_html_HTMLLoader_paintsDefaultBackground_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_hasFocusableContent_get),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_html_HTMLLoader_textEncodingOverride_get),
        compiled<&noEffect<String*>>(methods::zephyl_html_HTMLLoader_textEncodingOverride_set),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_html_HTMLLoader_textEncodingFallback_get),
        compiled<&noEffect<String*>>(methods::zephyl_html_HTMLLoader_textEncodingFallback_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_html_HTMLLoader_htmlHost_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_html_HTMLLoader_htmlHost_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_html_HTMLLoader_navigateInSystemBrowser_get),
        compiled<&noEffect<bool>>(methods::zephyl_html_HTMLLoader_navigateInSystemBrowser_set),
    },
    {}};

} // namespace

} // namespace coreplayer::api

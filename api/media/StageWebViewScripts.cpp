// The bindings of zephyl.media::StageWebView and of the hidden sprite that
// holds its place on a stage, with their script halves: the constructors
// and the sprite's key and focus handlers.

#include "api/ApiIndices.h"
#include "api/display/OverlaySpriteKeys.h"
#include "api/events/EventObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/StageWebViewImplObject.h"
#include "api/media/StageWebViewObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using WebView = StageWebViewObject;
using Impl = StageWebViewImplObject;

Atom webViewInstanceInit(VmObject* self, bool useNative, MethodEnv* env)
{
    // The base constructor runs before init, so the object is a complete event dispatcher by the
    // time the platform view is made and given its client.
    constructSuper(env, self->toAtom(), {});
    WebView::init(static_cast<WebView*>(self), useNative, env);
    return razuvez::undefinedAtom;
}

Atom implInstanceInit(VmObject* self, MethodEnv* env)
{
    // The base constructor comes first, because the lines below already set properties and add
    // listeners on the sprite.
    constructSuper(env, self->toAtom(), {});
    CompiledFrame frame(env);
    const Atom sprite = self->toAtom();
    // The sprite only stands in for the view, so no focus rectangle is drawn around it.
    frame.setProperty(frame.publicName("focusRect"), sprite, razuvez::falseAtom);
    // A plain sprite is passed over by the Tab key; tabEnabled brings it in, and an index of -1
    // gives it no fixed place in the order.
    frame.setProperty(frame.publicName("tabIndex"), sprite, frame.toAtom(int32_t(-1)));
    frame.setProperty(frame.publicName("tabEnabled"), sprite, razuvez::trueAtom);
    // Each row gives the event's name, the method that handles it and the priority. The two key
    // events use kOverlayKeyPriority, which places them among other listeners for the same keys;
    // the focus events stay at the usual 0.
    const struct {
        const char* type;
        uint32_t handler;
        int32_t priority;
    } listeners[] = {
        {"keyFocusChange", methods::zephyl_media_StageWebViewImpl_private_onKeyFocusChange, 0},
        {"focusOut", methods::zephyl_media_StageWebViewImpl_private_onFocusOut, 0},
        {"keyDown", methods::zephyl_media_StageWebViewImpl_private_onKeyDown, kOverlayKeyPriority},
        {"keyUp", methods::zephyl_media_StageWebViewImpl_private_onKeyUp, kOverlayKeyPriority},
    };
    for (const auto& l : listeners) {
        // The method is bound to this sprite, so the handlers below get it as self whichever
        // object dispatches the event.
        VmObject* handler = boundMethod(frame.toplevel(), classes::zephyl_media_StageWebViewImpl, l.handler, sprite);
        // The two false values are useCapture and useWeakReference. The strong reference matters:
        // the bound closure isn't kept anywhere else here, so a weak listener could be collected.
        frame.callProperty(frame.publicName("addEventListener"), sprite,
                           frame.core()->internCString(l.type)->toAtom(), handler->toAtom(), razuvez::falseAtom,
                           frame.toAtom(l.priority), razuvez::falseAtom);
    }
    return razuvez::undefinedAtom;
}

// The focus going to one of the sprite's own children comes back to the
// sprite; going anywhere else, the native view lets it go.
Atom implOnFocusOut(Impl* self, EventObject* event, MethodEnv* env)
{
    // The same error that script code raises when it reads a property of null.
    if (!event)
        razuvez::aotThrowNullReference(env);
    CompiledFrame frame(env);
    const Atom sprite = self->toAtom();
    // For focusOut this is the object that gains the focus. Null means that the focus went to no
    // object, and the native view is told below.
    const Atom related = frame.getProperty(frame.publicName("relatedObject"), event->toAtom());
    // The null test has to stand first, so that contains isn't called without an object. contains
    // is also true for the sprite itself, not just for its children.
    if (!razuvez::isNullOrUndefined(related)
        && frame.toBoolean(frame.callProperty(frame.publicName("contains"), sprite, related))) {
        // If the sprite is no longer on a stage there is nothing to set the focus on. The handler
        // still returns here, and the native view isn't told.
        const Atom stage = frame.getProperty(frame.publicName("stage"), sprite);
        if (!razuvez::isNullOrUndefined(stage))
            frame.setProperty(frame.publicName("focus"), stage, sprite);
        return razuvez::undefinedAtom;
    }
    // Called directly as a C++ function; the binding table below also makes it reachable as a
    // method.
    Impl::onNativeFocusOut(self, env);
    return razuvez::undefinedAtom;
}

// The three key handlers leave the work to helpers for overlay sprites. These wrappers give them
// the sprite's type and the signature that the binding table needs.
Atom implOnKeyDown(Impl* self, EventObject* e, MethodEnv* env) { return overlaySpriteKeyDown(self, e, env); }
Atom implOnKeyUp(Impl* self, EventObject* e, MethodEnv* env) { return overlaySpriteKeyUp(self, e, env); }
Atom implOnKeyFocusChange(Impl* self, EventObject* e, MethodEnv* env)
{
    return overlaySpriteKeyFocusChange(self, e, env);
}

// Three lists in this order: natives, script halves and class bindings. Each method entry ties a
// C++ function to a method index, so a wrong pairing would answer one script call with the code of
// another; a property has one entry for its getter and another for its setter. Both classes come
// from one script, hence the single script init that names the two. The last list gives each class
// the createInstance that makes its native objects, which is why self can be cast to WebView in
// webViewInstanceInit.
const ApiBindings kStageWebViewBindings{
    {
        native<&WebView::isSupported>(methods::zephyl_media_StageWebView_static_isSupported_get),
        native<&WebView::init>(methods::zephyl_media_StageWebView_private_init),
        native<&WebView::loadURL>(methods::zephyl_media_StageWebView_loadURL),
        native<&WebView::loadString>(methods::zephyl_media_StageWebView_loadString),
        native<&WebView::getViewPort>(methods::zephyl_media_StageWebView_viewPort_get),
        native<&WebView::setViewPort>(methods::zephyl_media_StageWebView_viewPort_set),
        native<&WebView::getMediaPlaybackRequiresUserAction>(
            methods::zephyl_media_StageWebView_mediaPlaybackRequiresUserAction_get),
        native<&WebView::setMediaPlaybackRequiresUserAction>(
            methods::zephyl_media_StageWebView_mediaPlaybackRequiresUserAction_set),
        native<&WebView::getStage>(methods::zephyl_media_StageWebView_stage_get),
        native<&WebView::setStage>(methods::zephyl_media_StageWebView_stage_set),
        native<&WebView::stop>(methods::zephyl_media_StageWebView_stop),
        native<&WebView::reload>(methods::zephyl_media_StageWebView_reload),
        native<&WebView::historyBack>(methods::zephyl_media_StageWebView_historyBack),
        native<&WebView::historyForward>(methods::zephyl_media_StageWebView_historyForward),
        native<&WebView::location>(methods::zephyl_media_StageWebView_location_get),
        native<&WebView::title>(methods::zephyl_media_StageWebView_title_get),
        native<&WebView::isHistoryBackEnabled>(methods::zephyl_media_StageWebView_isHistoryBackEnabled_get),
        native<&WebView::isHistoryForwardEnabled>(methods::zephyl_media_StageWebView_isHistoryForwardEnabled_get),
        native<&WebView::drawViewPortToBitmapData>(methods::zephyl_media_StageWebView_drawViewPortToBitmapData),
        native<&WebView::dispose>(methods::zephyl_media_StageWebView_dispose),
        native<&WebView::assignFocus>(methods::zephyl_media_StageWebView_assignFocus),
        native<&Impl::onNativeFocusOut>(methods::zephyl_media_StageWebViewImpl_private_onNativeFocusOut),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_StageWebView, classes::zephyl_media_StageWebViewImpl>>(
            methods::StageWebView_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_StageWebView_cinit),
        compiled<&webViewInstanceInit>(methods::zephyl_media_StageWebView_iinit),
        compiled<&emptyClassInit>(methods::zephyl_media_StageWebViewImpl_cinit),
        compiled<&implInstanceInit>(methods::zephyl_media_StageWebViewImpl_iinit),
        compiled<&implOnFocusOut>(methods::zephyl_media_StageWebViewImpl_private_onFocusOut),
        compiled<&implOnKeyDown>(methods::zephyl_media_StageWebViewImpl_private_onKeyDown),
        compiled<&implOnKeyUp>(methods::zephyl_media_StageWebViewImpl_private_onKeyUp),
        compiled<&implOnKeyFocusChange>(methods::zephyl_media_StageWebViewImpl_private_onKeyFocusChange),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&WebView::createInstance>, razuvez::ClassClosure,
                                       WebView>(classes::zephyl_media_StageWebView),
        razuvez::builtin::classBinding<&createClassWithInstances<&Impl::createInstance>, razuvez::ClassClosure,
                                       Impl>(classes::zephyl_media_StageWebViewImpl),
    }};

} // namespace

} // namespace coreplayer::api

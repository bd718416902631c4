// The bindings of zephyl.text::StageText and of the hidden sprite that holds
// its place on a stage, with their script halves (the constructors, and the
// sprite's key, focus, soft-keyboard and full-screen handlers), and those of
// the control's option class and of the classes naming the texts its
// properties accept.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/display/OverlaySpriteKeys.h"
#include "api/events/EventObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/StageTextImplObject.h"
#include "api/text/StageTextInitOptionsObject.h"
#include "api/text/StageTextObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Options = StageTextInitOptionsObject;
using Text = StageTextObject;
using Impl = StageTextImplObject;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;

// No options are the default ones.
Atom stageTextInstanceInit(VmObject* self, Options* options, MethodEnv* env)
{
    // The object is made by running the option class's own constructor, so a missing argument and
    // an explicit new option object take the same path into init. Options made elsewhere are used
    // as they are.
    if (!options) {
        razuvez::VmObject* optionsClass =
            PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_StageTextInitOptions);
        // Slot 0 of the argument array holds the receiver, here the class itself, and the count
        // passed to construct leaves it out. That is why an array of one goes with a count of 0.
        Atom argv[1] = {optionsClass->toAtom()};
        options = static_cast<Options*>(razuvez::atomObject(optionsClass->construct(0, argv)));
    }
    // The superclass constructor has to finish before init, since init works on an object whose
    // event dispatcher part is taken as ready. The options are settled earlier still, so if their
    // constructor throws, neither of these two steps has run.
    constructSuper(env, self->toAtom(), {});
    Text::init(static_cast<Text*>(self), options, env);
    return razuvez::undefinedAtom;
}

// Adds one of the sprite's own methods as a listener on the sprite itself. The handler is given as
// a method index and bound to the sprite here, so the index has to belong to StageTextImpl. The
// call goes through the script property addEventListener, not straight to a native function.
void listenOnSprite(CompiledFrame& frame, Atom sprite, const char* type, uint32_t handler, int32_t priority)
{
    VmObject* bound = boundMethod(frame.toplevel(), classes::zephyl_text_StageTextImpl, handler, sprite);
    // The arguments after the handler are useCapture, priority and useWeakReference. The listener
    // is not weak: the bound method may have no other holder, and a weak one could be collected
    // and the sprite would stop hearing its events.
    frame.callProperty(frame.publicName("addEventListener"), sprite, frame.core()->internCString(type)->toAtom(),
                       bound->toAtom(), razuvez::falseAtom, frame.toAtom(priority), razuvez::falseAtom);
}

// Declared ahead because the constructor below calls it directly, while its definition follows the
// constructor.
Atom implAddMyListeners(Impl* self, MethodEnv* env);

// Sets the sprite up as a focus holder with nothing to show, then adds its listeners. The
// superclass constructor comes first because the property writes and addEventListener calls that
// follow go to inherited members.
Atom implInstanceInit(VmObject* self, MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    CompiledFrame frame(env);
    const Atom sprite = self->toAtom();
    // With focusRect false no highlight is drawn around the sprite when it takes the focus. The
    // three values are written through the public setters, so whatever checks those setters make
    // apply here too.
    frame.setProperty(frame.publicName("focusRect"), sprite, razuvez::falseAtom);
    frame.setProperty(frame.publicName("tabIndex"), sprite, frame.toAtom(int32_t(-1)));
    frame.setProperty(frame.publicName("tabEnabled"), sprite, razuvez::trueAtom);
    listenOnSprite(frame, sprite, "keyFocusChange", methods::zephyl_text_StageTextImpl_private_onKeyFocusChange, 0);
    // The two key listeners use the overlay priority while the others use 0. Listeners on one
    // object run from the highest priority down, so this number decides where key handling falls
    // among other key listeners on the sprite.
    listenOnSprite(frame, sprite, "keyDown", methods::zephyl_text_StageTextImpl_private_onKeyDown,
                   kOverlayKeyPriority);
    listenOnSprite(frame, sprite, "keyUp", methods::zephyl_text_StageTextImpl_private_onKeyUp, kOverlayKeyPriority);
    // A direct C++ call to the same function that the table at the end binds to addMyListeners. It
    // does not go through script method lookup, so a change to the function reaches both ways in.
    implAddMyListeners(static_cast<Impl*>(self), env);
    return razuvez::undefinedAtom;
}

// The focus leaving and the soft keyboard's events stop at the sprite and
// go on to the native control.
Atom implAddMyListeners(Impl* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom sprite = self->toAtom();
    listenOnSprite(frame, sprite, "focusOut", methods::zephyl_text_StageTextImpl_private_focusOutHandler, 0);
    listenOnSprite(frame, sprite, "softKeyboardActivate",
                   methods::zephyl_text_StageTextImpl_private_onSoftKeyboardActivate, 0);
    listenOnSprite(frame, sprite, "softKeyboardActivating",
                   methods::zephyl_text_StageTextImpl_private_onSoftKeyboardActivating, 0);
    listenOnSprite(frame, sprite, "softKeyboardDeactivate",
                   methods::zephyl_text_StageTextImpl_private_onSoftKeyboardDeactivate, 0);
    return razuvez::undefinedAtom;
}

// The first step of the focus-out handler and of the three soft keyboard handlers. It throws on a
// null event, so the lines after it in those handlers can use the event without a test of their
// own. Stopping immediately also keeps the event from listeners that come later on the sprite
// itself, not only from its parents.
void stopAtSprite(EventObject* event, MethodEnv* env)
{
    if (!event)
        razuvez::aotThrowNullReference(env);
    CompiledFrame frame(env);
    frame.callProperty(frame.publicName("stopImmediatePropagation"), event->toAtom());
}

// The event is stopped before the native half is told, so it goes no further even when the native
// call throws. The native half gets only the sprite, not the event. The soft keyboard handlers
// below keep the same order.
Atom implFocusOutHandler(Impl* self, EventObject* e, MethodEnv* env)
{
    stopAtSprite(e, env);
    Impl::onNativeFocusOut(self, env);
    return razuvez::undefinedAtom;
}

Atom implOnSoftKeyboardActivate(Impl* self, EventObject* e, MethodEnv* env)
{
    stopAtSprite(e, env);
    Impl::onNativeSoftKeyboardActivate(self, env);
    return razuvez::undefinedAtom;
}

// The one handler here whose native half gives an answer that counts. On true the event is
// cancelled as well as stopped; on false it is only stopped and its default action goes ahead.
// Stopping does not cancel by itself, so both calls are needed in the true case.
Atom implOnSoftKeyboardActivating(Impl* self, EventObject* e, MethodEnv* env)
{
    stopAtSprite(e, env);
    if (Impl::onNativeSoftKeyboardActivating(self, env)) {
        CompiledFrame frame(env);
        frame.callProperty(frame.publicName("preventDefault"), e->toAtom());
    }
    return razuvez::undefinedAtom;
}

Atom implOnSoftKeyboardDeactivate(Impl* self, EventObject* e, MethodEnv* env)
{
    stopAtSprite(e, env);
    CompiledFrame frame(env);
    // The trigger is read as a public property of the event, so the handler does not depend on the
    // event's native class. The read has to follow stopAtSprite, which has already turned a null
    // event into an error.
    const Atom trigger = frame.getProperty(frame.publicName("triggerType"), e->toAtom());
    // A missing trigger goes on as a null string pointer. Converting it would give the text "null"
    // or "undefined", which the native half could not tell from a real trigger type.
    Impl::onNativeSoftKeyboardDeactivate(self, razuvez::isNullOrUndefined(trigger) ? nullptr : frame.toString(trigger),
                                         env);
    return razuvez::undefinedAtom;
}

// TypeError 1009 without a stage.
Atom fullScreenListener(Impl* self, MethodEnv* env, const char* method)
{
    // Shared by adding and removing, which differ only in the name of the stage method called.
    // Because the stage is read from the sprite at the time of the call, adding has to wait until
    // the sprite is on a stage, and removing has to come before it leaves. Called too late, the
    // removal throws and the listener stays on the old stage.
    CompiledFrame frame(env);
    const Atom sprite = self->toAtom();
    const Atom stage = frame.getProperty(frame.publicName("stage"), sprite);
    if (razuvez::isNullOrUndefined(stage))
        razuvez::aotThrowNullReference(env);
    // The handler is bound anew on each call, from the same method index and the same sprite. A
    // removal finds its listener only when type, handler and useCapture match those of the adding,
    // so neither side may change alone.
    VmObject* handler = boundMethod(frame.toplevel(), classes::zephyl_text_StageTextImpl,
                                    methods::zephyl_text_StageTextImpl_private_onFullScreenEvent, sprite);
    // Just three arguments are given, because removeEventListener takes no more than these.
    // Priority and weakness are therefore left at their defaults when adding.
    frame.callProperty(frame.publicName(method), stage, frame.core()->internCString("fullScreen")->toAtom(),
                       handler->toAtom(), razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

Atom implAddFullScreenListeners(Impl* self, MethodEnv* env)
{
    return fullScreenListener(self, env, "addEventListener");
}

Atom implRemoveFullScreenListeners(Impl* self, MethodEnv* env)
{
    return fullScreenListener(self, env, "removeEventListener");
}

// The event is neither read nor stopped here, unlike in the focus and soft keyboard handlers. It
// belongs to the stage, and other listeners there still have to hear the change. A null event does
// no harm for the same reason.
Atom implOnFullScreenEvent(Impl* self, EventObject*, MethodEnv* env)
{
    Impl::onNativeDisplayStateChangeForStage(self, env);
    return razuvez::undefinedAtom;
}

// The key and key focus handlers hold no logic of their own. They hand the sprite and the event to
// the overlay sprite functions and return what those return, so a change in key behaviour belongs
// there.
Atom implOnKeyDown(Impl* self, EventObject* e, MethodEnv* env) { return overlaySpriteKeyDown(self, e, env); }
Atom implOnKeyUp(Impl* self, EventObject* e, MethodEnv* env) { return overlaySpriteKeyUp(self, e, env); }
Atom implOnKeyFocusChange(Impl* self, EventObject* e, MethodEnv* env)
{
    return overlaySpriteKeyFocusChange(self, e, env);
}

// The option goes through its setter, as script's own assignment would.
Atom initOptionsInstanceInit(VmObject* self, bool multiline, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // This write follows the superclass constructor and looks the name up on the object, so a
    // subclass that overrides the multiline setter has its own setter run during construction.
    frame.setProperty(frame.publicName("multiline"), self->toAtom(),
                      multiline ? razuvez::trueAtom : razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

// In each of these tables the first text of a row is the name of the class constant and the second
// its value. For example, AutoCapitalize.WORD reads as "word". The arrays are template arguments
// below, so they have to stay constants with static storage.
constexpr TypeConstant kAutoCapitalizes[] = {
    {"NONE", "none"}, {"WORD", "word"}, {"SENTENCE", "sentence"}, {"ALL", "all"}};
constexpr TypeConstant kReturnKeyLabels[] = {
    {"DEFAULT", "default"}, {"DONE", "done"}, {"GO", "go"}, {"NEXT", "next"}, {"SEARCH", "search"}};
constexpr TypeConstant kSoftKeyboardTypes[] = {{"DEFAULT", "default"}, {"PUNCTUATION", "punctuation"},
                                               {"URL", "url"},         {"NUMBER", "number"},
                                               {"CONTACT", "contact"}, {"EMAIL", "email"}};
// The names are in capitals with underscores while the values are in camel case, so WHILE_EDITING
// stands for "whileEditing" and neither can be derived by changing the case alone.
constexpr TypeConstant kClearButtonModes[] = {
    {"NEVER", "never"}, {"WHILE_EDITING", "whileEditing"}, {"UNLESS_EDITING", "unlessEditing"}, {"ALWAYS", "always"}};

// Gives three entries for a class of constants: its script, class and instance initializers.
// NAME_CLASS(AutoCapitalize, kAutoCapitalizes) names AutoCapitalize_as_init,
// zephyl_text_AutoCapitalize_cinit and zephyl_text_AutoCapitalize_iinit. The row count is taken
// from the table, so a new row needs no other change. There is no comma at the end; the place of
// use supplies it.
#define NAME_CLASS(Name, table)                                                                                     \
    compiled<&classesScriptInit<classes::zephyl_text_##Name>>(methods::Name##_as_init),                              \
        compiled<&constantsClassInit<table, std::size(table)>>(methods::zephyl_text_##Name##_cinit),                  \
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_##Name##_iinit)

// Three lists: native methods, compiled script methods, and classes whose instances need their own
// C++ type. Each method entry pairs a function with a method index, so swapping two indices of
// like signature would still compile and call the wrong function. StageText and StageTextImpl are
// set up by one script initializer, which names both classes. The classes of constants are not in
// the last list, having no native instance here. StageText's multiline has a getter only, and
// clearButtonMode a setter only.
const ApiBindings kStageTextBindings{
    {
        native<&Options::getMultiline>(methods::zephyl_text_StageTextInitOptions_multiline_get),
        native<&Options::setMultiline>(methods::zephyl_text_StageTextInitOptions_multiline_set),
        native<&Text::init>(methods::zephyl_text_StageText_private_init),
        native<&Text::dispose>(methods::zephyl_text_StageText_dispose),
        native<&Text::getStage>(methods::zephyl_text_StageText_stage_get),
        native<&Text::setStage>(methods::zephyl_text_StageText_stage_set),
        native<&Text::getEditable>(methods::zephyl_text_StageText_editable_get),
        native<&Text::setEditable>(methods::zephyl_text_StageText_editable_set),
        native<&Text::getText>(methods::zephyl_text_StageText_text_get),
        native<&Text::setText>(methods::zephyl_text_StageText_text_set),
        native<&Text::setClearButtonMode>(methods::zephyl_text_StageText_clearButtonMode_set),
        native<&Text::getFontFamily>(methods::zephyl_text_StageText_fontFamily_get),
        native<&Text::setFontFamily>(methods::zephyl_text_StageText_fontFamily_set),
        native<&Text::getFontSize>(methods::zephyl_text_StageText_fontSize_get),
        native<&Text::setFontSize>(methods::zephyl_text_StageText_fontSize_set),
        native<&Text::getColor>(methods::zephyl_text_StageText_color_get),
        native<&Text::setColor>(methods::zephyl_text_StageText_color_set),
        native<&Text::getFontWeight>(methods::zephyl_text_StageText_fontWeight_get),
        native<&Text::setFontWeight>(methods::zephyl_text_StageText_fontWeight_set),
        native<&Text::getFontPosture>(methods::zephyl_text_StageText_fontPosture_get),
        native<&Text::setFontPosture>(methods::zephyl_text_StageText_fontPosture_set),
        native<&Text::getDisplayAsPassword>(methods::zephyl_text_StageText_displayAsPassword_get),
        native<&Text::setDisplayAsPassword>(methods::zephyl_text_StageText_displayAsPassword_set),
        native<&Text::getMaxChars>(methods::zephyl_text_StageText_maxChars_get),
        native<&Text::setMaxChars>(methods::zephyl_text_StageText_maxChars_set),
        native<&Text::getMultiline>(methods::zephyl_text_StageText_multiline_get),
        native<&Text::getRestrict>(methods::zephyl_text_StageText_restrict_get),
        native<&Text::setRestrict>(methods::zephyl_text_StageText_restrict_set),
        native<&Text::getReturnKeyLabel>(methods::zephyl_text_StageText_returnKeyLabel_get),
        native<&Text::setReturnKeyLabel>(methods::zephyl_text_StageText_returnKeyLabel_set),
        native<&Text::getTextAlign>(methods::zephyl_text_StageText_textAlign_get),
        native<&Text::setTextAlign>(methods::zephyl_text_StageText_textAlign_set),
        native<&Text::getSoftKeyboardType>(methods::zephyl_text_StageText_softKeyboardType_get),
        native<&Text::setSoftKeyboardType>(methods::zephyl_text_StageText_softKeyboardType_set),
        native<&Text::getAutoCapitalize>(methods::zephyl_text_StageText_autoCapitalize_get),
        native<&Text::setAutoCapitalize>(methods::zephyl_text_StageText_autoCapitalize_set),
        native<&Text::getAutoCorrect>(methods::zephyl_text_StageText_autoCorrect_get),
        native<&Text::setAutoCorrect>(methods::zephyl_text_StageText_autoCorrect_set),
        native<&Text::getLocale>(methods::zephyl_text_StageText_locale_get),
        native<&Text::setLocale>(methods::zephyl_text_StageText_locale_set),
        native<&Text::assignFocus>(methods::zephyl_text_StageText_assignFocus),
        native<&Text::selectRange>(methods::zephyl_text_StageText_selectRange),
        native<&Text::getSelectionAnchorIndex>(methods::zephyl_text_StageText_selectionAnchorIndex_get),
        native<&Text::getSelectionActiveIndex>(methods::zephyl_text_StageText_selectionActiveIndex_get),
        native<&Text::getViewPort>(methods::zephyl_text_StageText_viewPort_get),
        native<&Text::setViewPort>(methods::zephyl_text_StageText_viewPort_set),
        native<&Text::getVisible>(methods::zephyl_text_StageText_visible_get),
        native<&Text::setVisible>(methods::zephyl_text_StageText_visible_set),
        native<&Text::drawViewPortToBitmapData>(methods::zephyl_text_StageText_drawViewPortToBitmapData),
        native<&Impl::onNativeFocusOut>(methods::zephyl_text_StageTextImpl_private_onNativeFocusOut),
        native<&Impl::onNativeSoftKeyboardActivate>(
            methods::zephyl_text_StageTextImpl_private_onNativeSoftKeyboardActivate),
        native<&Impl::onNativeSoftKeyboardActivating>(
            methods::zephyl_text_StageTextImpl_private_onNativeSoftKeyboardActivating),
        native<&Impl::onNativeSoftKeyboardDeactivate>(
            methods::zephyl_text_StageTextImpl_private_onNativeSoftKeyboardDeactivate),
        native<&Impl::onNativeDisplayStateChangeForStage>(
            methods::zephyl_text_StageTextImpl_private_onNativeDisplayStateChangeForStage),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_StageTextInitOptions>>(methods::StageTextInitOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_StageTextInitOptions_cinit),
        compiled<&initOptionsInstanceInit>(methods::zephyl_text_StageTextInitOptions_iinit),
        NAME_CLASS(AutoCapitalize, kAutoCapitalizes),
        NAME_CLASS(ReturnKeyLabel, kReturnKeyLabels),
        NAME_CLASS(SoftKeyboardType, kSoftKeyboardTypes),
        NAME_CLASS(StageTextClearButtonMode, kClearButtonModes),
        compiled<&classesScriptInit<classes::zephyl_text_StageText, classes::zephyl_text_StageTextImpl>>(
            methods::StageText_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_StageText_cinit),
        compiled<&stageTextInstanceInit>(methods::zephyl_text_StageText_iinit),
        compiled<&emptyClassInit>(methods::zephyl_text_StageTextImpl_cinit),
        compiled<&implInstanceInit>(methods::zephyl_text_StageTextImpl_iinit),
        compiled<&implAddMyListeners>(methods::zephyl_text_StageTextImpl_private_addMyListeners),
        compiled<&implOnKeyFocusChange>(methods::zephyl_text_StageTextImpl_private_onKeyFocusChange),
        compiled<&implOnKeyDown>(methods::zephyl_text_StageTextImpl_private_onKeyDown),
        compiled<&implOnKeyUp>(methods::zephyl_text_StageTextImpl_private_onKeyUp),
        compiled<&implFocusOutHandler>(methods::zephyl_text_StageTextImpl_private_focusOutHandler),
        compiled<&implOnSoftKeyboardActivate>(methods::zephyl_text_StageTextImpl_private_onSoftKeyboardActivate),
        compiled<&implOnSoftKeyboardActivating>(methods::zephyl_text_StageTextImpl_private_onSoftKeyboardActivating),
        compiled<&implOnSoftKeyboardDeactivate>(methods::zephyl_text_StageTextImpl_private_onSoftKeyboardDeactivate),
        compiled<&implAddFullScreenListeners>(methods::zephyl_text_StageTextImpl_addFullScreenListeners),
        compiled<&implRemoveFullScreenListeners>(methods::zephyl_text_StageTextImpl_removeFullScreenListeners),
        compiled<&implOnFullScreenEvent>(methods::zephyl_text_StageTextImpl_private_onFullScreenEvent),
    },
    {
        classBinding<&createClassWithInstances<&Options::createInstance>, razuvez::ClassClosure, Options>(
            classes::zephyl_text_StageTextInitOptions),
        classBinding<&createClassWithInstances<&Text::createInstance>, razuvez::ClassClosure, Text>(
            classes::zephyl_text_StageText),
        classBinding<&createClassWithInstances<&Impl::createInstance>, razuvez::ClassClosure, Impl>(
            classes::zephyl_text_StageTextImpl),
    }};

#undef NAME_CLASS

} // namespace

} // namespace coreplayer::api

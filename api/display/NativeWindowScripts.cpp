// The script halves of NativeWindow, NativeWindowInitOptions, Screen and the
// classes naming window values. A window shows nothing on this platform:
// its members answer fixed values, keep nothing and dispatch no events; only
// its native initialiser binds it to a display list. The options keep their
// values in their native part, the screens come from the device.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/display/NativeWindowInitOptionsObject.h"
#include "api/display/NativeWindowObject.h"
#include "api/display/ScreenObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Each pair is a constant's name on the script class and the string it holds. The table and its
// std::size are template arguments of constantsClassInit in the bindings below, so the count
// follows the table when an entry is added or removed. The window's displayState getter does not
// draw on these values: it is bound to a fixed null.
constexpr TypeConstant kDisplayStates[] = {
    {"NORMAL", "normal"}, {"MAXIMIZED", "maximized"}, {"MINIMIZED", "minimized"}};
// A corner's value joins the letter of its vertical edge with that of its horizontal edge, in that
// order: "T" and "L" give "TL" for TOP_LEFT, "B" and "R" give "BR" for BOTTOM_RIGHT. Script would
// hand such a value to startResize, which is bound here to a fixed false whatever edge it is
// given.
constexpr TypeConstant kResizeEdges[] = {{"TOP", "T"},          {"LEFT", "L"},          {"BOTTOM", "B"},
                                         {"RIGHT", "R"},        {"TOP_LEFT", "TL"},     {"TOP_RIGHT", "TR"},
                                         {"BOTTOM_LEFT", "BL"}, {"BOTTOM_RIGHT", "BR"}, {"NONE", ""}};
// These strings are what script passes to the options' renderMode setter, which looks them up in
// kRenderModeNames. The two tables must agree in spelling, or a constant would raise ArgumentError
// 2004; their order may differ, since the lookup goes by text. GPU, last here, is found as "gpu"
// and stored as 2.
constexpr TypeConstant kRenderModes[] = {{"AUTO", "auto"}, {"CPU", "cpu"}, {"DIRECT", "direct"}, {"GPU", "gpu"}};
// STANDARD has a second use: the options' constructor reads it by name for the default chrome, so
// renaming it here means changing that read too. The strings must also stay among those in
// kChromeNames, where "alternate" becomes 1 and "none" becomes 3. The setter takes "utility" as
// well, which has no constant here.
constexpr TypeConstant kSystemChromes[] = {{"NONE", "none"}, {"STANDARD", "standard"}, {"ALTERNATE", "alternate"}};
// The type setter accepts these three as codes 0, 1 and 2. It also accepts the text "modal", for
// which there is no constant; that is stored as 3 and reads back as "lightweight", so what the
// getter returns for a stored name is always one of these strings.
constexpr TypeConstant kWindowTypes[] = {{"NORMAL", "normal"}, {"LIGHTWEIGHT", "lightweight"}, {"UTILITY", "utility"}};

// The body of the script constructor. It runs the superclass constructor and then the native
// initialiser, in that order, so the event dispatcher part is constructed before a display list, a
// Stage or a platform window can be tied to the object. The options are passed on as they come,
// null included; the check belongs to open, which makes it for the application's first window and
// returns before it for a later one built this way.
Atom windowInstanceInit(VmObject* self, NativeWindowInitOptionsObject* initOptions, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // The true marks the call as coming from the constructor. With it, open binds the first window
    // to the main display list and leaves a later one unbound; a call with false is what would
    // give a later window a list of its own. The initialiser is called directly as a C++ function,
    // not looked up as a script property.
    NativeWindowObject::init(static_cast<NativeWindowObject*>(self), initOptions, true, env);
    return razuvez::undefinedAtom;
}

// The options go through the object's own setters, so a subclass's take part.
Atom initOptionsInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    // The frame stays in place for the whole constructor: the toplevel, the public names and the
    // property reads and writes below go through it.
    razuvez::CompiledFrame frame(env);
    // The superclass constructor comes before the defaults, so whatever it does to the object is
    // done when the setters start to run.
    constructSuper(env, self->toAtom(), {});
    // The class object itself is needed, not an instance, because STANDARD is a static constant
    // and is read as a property of the class.
    const Atom chromes =
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_display_NativeWindowSystemChrome)->toAtom();
    const Atom receiver = self->toAtom();
    // Followed through for a plain options object: STANDARD reads as "standard", the property
    // write reaches setSystemChrome, codeOfName finds the entry and 0 is stored. Where a subclass
    // overrides the setter, the override gets the string instead, and it does so while the
    // subclass's own constructor is still inside its super call, so it can't count on fields which
    // that constructor sets afterwards.
    frame.setProperty(frame.publicName("systemChrome"), receiver,
                      frame.getProperty(frame.publicName("STANDARD"), chromes));
    // The flags are written out one by one, so the script defaults hold whatever WindowOptions
    // starts with. For an object without overrides this write ends in setFlag for the transparent
    // member and stores false.
    frame.setProperty(frame.publicName("transparent"), receiver, razuvez::falseAtom);
    // From here on the defaults are true: a new options object allows resizing, maximizing and
    // minimizing until script says otherwise. The type, the render mode and the owner get no write
    // in this constructor; the first two keep the values WindowOptions gives them and the owner
    // stays null, so a change to those defaults does not belong here.
    frame.setProperty(frame.publicName("resizable"), receiver, razuvez::trueAtom);
    frame.setProperty(frame.publicName("maximizable"), receiver, razuvez::trueAtom);
    frame.setProperty(frame.publicName("minimizable"), receiver, razuvez::trueAtom);
    return razuvez::undefinedAtom;
}

using Options = NativeWindowInitOptionsObject;

// The first list binds native methods, the second the compiled script bodies, the third the
// classes whose instances need a C++ factory. In fixedAnswer the types after the value are the
// method's parameters: orderInFrontOf takes an object and answers false. The types given to
// noEffect are likewise the parameters it accepts and drops. So x reads 0 even after script sets
// it to 50. The script's stage, active and closed are also fixed answers and do not consult
// NativeWindowObject, whose methods of those names serve C++ callers. An accessor that should
// reach the native object needs its entry changed here.
const ApiBindings kNativeWindowBindings{
    {
        native<&NativeWindowObject::init>(methods::zephyl_display_NativeWindow_private__init),
        native<&Options::getSystemChrome>(methods::zephyl_display_NativeWindowInitOptions_systemChrome_get),
        native<&Options::setSystemChrome>(methods::zephyl_display_NativeWindowInitOptions_systemChrome_set),
        native<&Options::getFlag<&WindowOptions::transparent>>(
            methods::zephyl_display_NativeWindowInitOptions_transparent_get),
        native<&Options::setFlag<&WindowOptions::transparent>>(
            methods::zephyl_display_NativeWindowInitOptions_transparent_set),
        native<&Options::getType>(methods::zephyl_display_NativeWindowInitOptions_type_get),
        native<&Options::setType>(methods::zephyl_display_NativeWindowInitOptions_type_set),
        native<&Options::getFlag<&WindowOptions::minimizable>>(
            methods::zephyl_display_NativeWindowInitOptions_minimizable_get),
        native<&Options::setFlag<&WindowOptions::minimizable>>(
            methods::zephyl_display_NativeWindowInitOptions_minimizable_set),
        native<&Options::getFlag<&WindowOptions::maximizable>>(
            methods::zephyl_display_NativeWindowInitOptions_maximizable_get),
        native<&Options::setFlag<&WindowOptions::maximizable>>(
            methods::zephyl_display_NativeWindowInitOptions_maximizable_set),
        native<&Options::getFlag<&WindowOptions::resizable>>(
            methods::zephyl_display_NativeWindowInitOptions_resizable_get),
        native<&Options::setFlag<&WindowOptions::resizable>>(
            methods::zephyl_display_NativeWindowInitOptions_resizable_set),
        native<&Options::getOwner>(methods::zephyl_display_NativeWindowInitOptions_owner_get),
        native<&Options::setOwner>(methods::zephyl_display_NativeWindowInitOptions_owner_set),
        native<&Options::getRenderMode>(methods::zephyl_display_NativeWindowInitOptions_renderMode_get),
        native<&Options::setRenderMode>(methods::zephyl_display_NativeWindowInitOptions_renderMode_set),
        native<&ScreenObject::getBounds>(methods::zephyl_display_Screen_bounds_get),
        native<&ScreenObject::getVisibleBounds>(methods::zephyl_display_Screen_visibleBounds_get),
        native<&ScreenObject::getColorDepth>(methods::zephyl_display_Screen_colorDepth_get),
        native<&ScreenObject::getScreens>(methods::zephyl_display_Screen_static_screens_get),
        native<&ScreenObject::getMainScreen>(methods::zephyl_display_Screen_static_mainScreen_get),
        native<&ScreenObject::getScreensForRectangle>(methods::zephyl_display_Screen_static_getScreensForRectangle),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_NativeWindowDisplayState>>(
            methods::NativeWindowDisplayState_as_init),
        compiled<&constantsClassInit<kDisplayStates, std::size(kDisplayStates)>>(
            methods::zephyl_display_NativeWindowDisplayState_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_NativeWindowDisplayState_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_NativeWindowResize>>(methods::NativeWindowResize_as_init),
        compiled<&constantsClassInit<kResizeEdges, std::size(kResizeEdges)>>(
            methods::zephyl_display_NativeWindowResize_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_NativeWindowResize_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_NativeWindowRenderMode>>(
            methods::NativeWindowRenderMode_as_init),
        compiled<&constantsClassInit<kRenderModes, std::size(kRenderModes)>>(
            methods::zephyl_display_NativeWindowRenderMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_NativeWindowRenderMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_NativeWindowSystemChrome>>(
            methods::NativeWindowSystemChrome_as_init),
        compiled<&constantsClassInit<kSystemChromes, std::size(kSystemChromes)>>(
            methods::zephyl_display_NativeWindowSystemChrome_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_NativeWindowSystemChrome_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_NativeWindowType>>(methods::NativeWindowType_as_init),
        compiled<&constantsClassInit<kWindowTypes, std::size(kWindowTypes)>>(
            methods::zephyl_display_NativeWindowType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_NativeWindowType_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_Screen>>(methods::Screen_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_Screen_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_Screen_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_NativeWindowInitOptions>>(
            methods::NativeWindowInitOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_NativeWindowInitOptions_cinit),
        compiled<&initOptionsInstanceInit>(methods::zephyl_display_NativeWindowInitOptions_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_NativeWindow>>(methods::NativeWindow_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_NativeWindow_cinit),
        compiled<&windowInstanceInit>(methods::zephyl_display_NativeWindow_iinit),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_display_NativeWindow_x_get),
        compiled<&noEffect<double>>(methods::zephyl_display_NativeWindow_x_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_display_NativeWindow_y_get),
        compiled<&noEffect<double>>(methods::zephyl_display_NativeWindow_y_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_display_NativeWindow_width_get),
        compiled<&noEffect<double>>(methods::zephyl_display_NativeWindow_width_set),
        compiled<&fixedAnswer<double, 0>>(methods::zephyl_display_NativeWindow_height_get),
        compiled<&noEffect<double>>(methods::zephyl_display_NativeWindow_height_set),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_display_NativeWindow_title_get),
        compiled<&noEffect<String*>>(methods::zephyl_display_NativeWindow_title_set),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_display_NativeWindow_type_get),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_display_NativeWindow_systemChrome_get),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_display_NativeWindow_displayState_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeWindow_bounds_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeWindow_bounds_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeWindow_minSize_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeWindow_minSize_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeWindow_maxSize_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeWindow_maxSize_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeWindow_menu_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeWindow_menu_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeWindow_stage_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_active_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_alwaysInFront_get),
        compiled<&noEffect<bool>>(methods::zephyl_display_NativeWindow_alwaysInFront_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_closed_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_visible_get),
        compiled<&noEffect<bool>>(methods::zephyl_display_NativeWindow_visible_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_transparent_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_resizable_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_maximizable_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_minimizable_get),
        compiled<&noEffect<>>(methods::zephyl_display_NativeWindow_activate),
        compiled<&noEffect<>>(methods::zephyl_display_NativeWindow_close),
        compiled<&noEffect<>>(methods::zephyl_display_NativeWindow_maximize),
        compiled<&noEffect<>>(methods::zephyl_display_NativeWindow_minimize),
        compiled<&noEffect<>>(methods::zephyl_display_NativeWindow_restore),
        compiled<&noEffect<String*>>(methods::zephyl_display_NativeWindow_notifyUser),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_orderToFront),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_orderToBack),
        compiled<&fixedAnswer<bool, false, VmObject*>>(methods::zephyl_display_NativeWindow_orderInFrontOf),
        compiled<&fixedAnswer<bool, false, VmObject*>>(methods::zephyl_display_NativeWindow_orderInBackOf),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_startMove),
        compiled<&fixedAnswer<bool, false, String*>>(methods::zephyl_display_NativeWindow_startResize),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*>>(methods::zephyl_display_NativeWindow_globalToScreen),
        compiled<&noEffect<>>(methods::zephyl_display_NativeWindow_internal__ensureZOrder),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_static_isSupported_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_static_supportsMenu_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_static_supportsNotification_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeWindow_static_supportsTransparency_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeWindow_static_systemMinSize_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeWindow_static_systemMaxSize_get),
    },
    {
        classBinding<&createClassWithInstances<&NativeWindowInitOptionsObject::createInstance>, razuvez::ClassClosure,
                     NativeWindowInitOptionsObject>(classes::zephyl_display_NativeWindowInitOptions),
        classBinding<&createClassWithInstances<&NativeWindowObject::createInstance>, razuvez::ClassClosure,
                     NativeWindowObject>(classes::zephyl_display_NativeWindow),
        classBinding<&createClassWithInstances<&ScreenObject::createInstance>, razuvez::ClassClosure, ScreenObject>(
            classes::zephyl_display_Screen),
    }};

} // namespace

} // namespace coreplayer::api

// The script halves of Font, CSMSettings and TextRenderer. A CSMSettings
// starts with its three numbers NaN, so that a missing argument stays NaN
// rather than becoming 0.

#include <cmath>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/FontObject.h"
#include "api/text/TextRendererClass.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The order is that of the values array in csmSettingsInstanceInit, where name i receives value i;
// a name moved or added here needs the same change there, and in the loop's count of 3.
constexpr const char* kCutoffNames[] = {"fontSize", "insideCutoff", "outsideCutoff"};

// Runs as the script constructor of CSMSettings. The numbers are stored as script properties under
// their public names, not in native fields. For the arguments 12, 0.5 and -0.5, fontSize is first
// written as NaN, the base constructor runs, and fontSize then becomes 12; the two cutoffs go the
// same way.
Atom csmSettingsInstanceInit(razuvez::VmObject* self, double fontSize, double insideCutoff, double outsideCutoff,
                             razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Comes before constructSuper, so that any code the base constructor runs already finds the
    // three properties set to NaN.
    for (const char* name : kCutoffNames)
        frame.setProperty(frame.publicName(name), self->toAtom(), frame.toAtom(std::nan("")));
    constructSuper(env, self->toAtom(), {});
    const double values[] = {fontSize, insideCutoff, outsideCutoff};
    for (int i = 0; i < 3; ++i)
        frame.setProperty(frame.publicName(kCutoffNames[i]), self->toAtom(), frame.toAtom(values[i]));
    return razuvez::undefinedAtom;
}

// Ties the ids of script methods to C++ functions in three lists: the natives, the compiled script
// halves, and the classes with a native instance. In the second list each of the three classes has
// a script, a class and an instance initializer; CSMSettings brings its own instance initializer,
// while Font and TextRenderer share superOnlyInstanceInit. Only Font is in the third list, since
// its instances are FontObjects made by createInstance.
const ApiBindings kFontBindings{
    {
        native<&FontObject::enumerateFonts>(methods::zephyl_text_Font_static_enumerateFonts),
        native<&FontObject::registerFont>(methods::zephyl_text_Font_static_registerFont),
        native<&FontObject::getFontName>(methods::zephyl_text_Font_fontName_get),
        native<&FontObject::getFontStyle>(methods::zephyl_text_Font_fontStyle_get),
        native<&FontObject::getFontType>(methods::zephyl_text_Font_fontType_get),
        native<&FontObject::hasGlyphs>(methods::zephyl_text_Font_hasGlyphs),
        native<&TextRendererClass::getAntiAliasType>(methods::zephyl_text_TextRenderer_static_antiAliasType_get),
        native<&TextRendererClass::setAntiAliasType>(methods::zephyl_text_TextRenderer_static_antiAliasType_set),
        native<&TextRendererClass::getMaxLevel>(methods::zephyl_text_TextRenderer_static_maxLevel_get),
        native<&TextRendererClass::setMaxLevel>(methods::zephyl_text_TextRenderer_static_maxLevel_set),
        native<&TextRendererClass::getDisplayMode>(methods::zephyl_text_TextRenderer_static_displayMode_get),
        native<&TextRendererClass::setDisplayMode>(methods::zephyl_text_TextRenderer_static_displayMode_set),
        native<&TextRendererClass::setAdvancedAntiAliasingTable>(
            methods::zephyl_text_TextRenderer_static_setAdvancedAntiAliasingTable),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_Font>>(methods::Font_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_Font_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_Font_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_CSMSettings>>(methods::CSMSettings_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_CSMSettings_cinit),
        compiled<&csmSettingsInstanceInit>(methods::zephyl_text_CSMSettings_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_TextRenderer>>(methods::TextRenderer_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_TextRenderer_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_TextRenderer_iinit),
    },
    {
        classBinding<&createClassWithInstances<&FontObject::createInstance>, razuvez::ClassClosure, FontObject>(
            classes::zephyl_text_Font),
    }};

} // namespace

} // namespace coreplayer::api

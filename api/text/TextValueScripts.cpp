// The script halves of the value classes the text natives hand out and of
// the classes naming the accepted texts of text properties. A value class's
// constructor takes every variable, in order, without defaults.

#include <cmath>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Six Number slots, in the order the constructor takes them.
Atom sixNumbersInstanceInit(VmObject* self, double a, double b, double c, double d, double e, double f,
                            razuvez::MethodEnv* env)
{
    // Shared by TextLineMetrics and TextExtent, so both classes must keep their six variables in
    // slots 0 to 5, in the order of the parameters.
    razuvez::VmCore* core = env->core();
    constexpr uint32_t kSlots = 6;
    // The slots read as NaN, the default of an unset Number, while the super constructor runs; the
    // arguments go in after it.
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        self->writeSlot(slot, core->atomFromDouble(NAN));
    constructSuper(env, self->toAtom(), {});
    // Gathers the parameters so that slot n takes the nth argument: c, the third, lands in slot 2.
    const double values[kSlots] = {a, b, c, d, e, f};
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        self->writeSlot(slot, core->atomFromDouble(values[slot]));
    return razuvez::undefinedAtom;
}

// Slot numbers 0, 1 and 2, which have to follow the order in which the script class declares its
// variables.
enum TextRunSlot : uint32_t { kRunBegin, kRunEnd, kRunFormat };

Atom textRunInstanceInit(VmObject* self, int32_t beginIndex, int32_t endIndex, VmObject* textFormat,
                         razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kRunBegin, razuvez::intAtom(beginIndex));
    self->writeSlot(kRunEnd, razuvez::intAtom(endIndex));
    // toAtom cannot be called on a null pointer, so a missing format is stored as the null object
    // atom.
    self->writeSlot(kRunFormat, textFormat ? textFormat->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// Each pair gives the constant's name on the script class and then its string value:
// FontStyle.BOLD_ITALIC, for one, reads "boldItalic". These tables are passed as template
// arguments below, which needs them to be constants with static storage.
constexpr TypeConstant kAntiAliasTypes[] = {{"NORMAL", "normal"}, {"ADVANCED", "advanced"}};
constexpr TypeConstant kFontStyles[] = {
    {"REGULAR", "regular"}, {"BOLD", "bold"}, {"ITALIC", "italic"}, {"BOLD_ITALIC", "boldItalic"}};
constexpr TypeConstant kFontTypes[] = {{"EMBEDDED", "embedded"}, {"EMBEDDED_CFF", "embeddedCFF"}, {"DEVICE", "device"}};
constexpr TypeConstant kGridFitTypes[] = {{"NONE", "none"}, {"PIXEL", "pixel"}, {"SUBPIXEL", "subpixel"}};
constexpr TypeConstant kTextColorTypes[] = {{"DARK_COLOR", "dark"}, {"LIGHT_COLOR", "light"}};
constexpr TypeConstant kTextDisplayModes[] = {{"LCD", "lcd"}, {"CRT", "crt"}, {"DEFAULT", "default"}};
constexpr TypeConstant kAutoSizes[] = {{"NONE", "none"}, {"LEFT", "left"}, {"CENTER", "center"}, {"RIGHT", "right"}};
constexpr TypeConstant kFieldTypes[] = {{"INPUT", "input"}, {"DYNAMIC", "dynamic"}};
constexpr TypeConstant kInteractionModes[] = {{"NORMAL", "normal"}, {"SELECTION", "selection"}};

// Expands to the script, class and instance initializers of one constants class. The name is
// pasted into the index names, so FontStyle yields methods::FontStyle_as_init and
// methods::zephyl_text_FontStyle_cinit and must match them exactly. The table's length is taken
// with std::size, so adding a constant to a table needs no other change. The last entry has no
// trailing comma, which the place of use supplies.
#define NAME_CLASS(Name, table)                                                                                     \
    compiled<&classesScriptInit<classes::zephyl_text_##Name>>(methods::Name##_as_init),                              \
        compiled<&constantsClassInit<table, std::size(table)>>(methods::zephyl_text_##Name##_cinit),                  \
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_##Name##_iinit)

// The native list is empty since these classes consist of initializers alone. The three value
// classes have no constants and use emptyClassInit, while the constants classes fill theirs from
// the tables above.
const ApiBindings kTextValueBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_text_TextLineMetrics>>(methods::TextLineMetrics_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_TextLineMetrics_cinit),
        compiled<&sixNumbersInstanceInit>(methods::zephyl_text_TextLineMetrics_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_TextExtent>>(methods::TextExtent_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_TextExtent_cinit),
        compiled<&sixNumbersInstanceInit>(methods::zephyl_text_TextExtent_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_TextRun>>(methods::TextRun_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_TextRun_cinit),
        compiled<&textRunInstanceInit>(methods::zephyl_text_TextRun_iinit),
        NAME_CLASS(AntiAliasType, kAntiAliasTypes),
        NAME_CLASS(FontStyle, kFontStyles),
        NAME_CLASS(FontType, kFontTypes),
        NAME_CLASS(GridFitType, kGridFitTypes),
        NAME_CLASS(TextColorType, kTextColorTypes),
        NAME_CLASS(TextDisplayMode, kTextDisplayModes),
        NAME_CLASS(TextFieldAutoSize, kAutoSizes),
        NAME_CLASS(TextFieldType, kFieldTypes),
        NAME_CLASS(TextInteractionMode, kInteractionModes),
    }};

#undef NAME_CLASS

} // namespace

} // namespace coreplayer::api

// The script halves of the classes naming the accepted texts of the text
// engine's properties.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

// An entry with one text gives the constant's name and leaves its value to TypeConstant; a second
// text states the value outright.
constexpr TypeConstant kBreakOpportunities[] = {{"AUTO"}, {"ANY"}, {"NONE"}, {"ALL"}};
constexpr TypeConstant kCffHintings[] = {{"NONE"}, {"HORIZONTAL_STEM"}};
constexpr TypeConstant kDigitCases[] = {{"DEFAULT"}, {"LINING"}, {"OLD_STYLE"}};
constexpr TypeConstant kDigitWidths[] = {{"DEFAULT"}, {"PROPORTIONAL"}, {"TABULAR"}};
// The value is written out here to keep CFF in capitals.
constexpr TypeConstant kFontLookups[] = {{"DEVICE"}, {"EMBEDDED_CFF", "embeddedCFF"}};
constexpr TypeConstant kFontPostures[] = {{"NORMAL"}, {"ITALIC"}};
constexpr TypeConstant kFontWeights[] = {{"NORMAL"}, {"BOLD"}};
// These values come back through TextJustifierObject's setters, so the kJustificationStyle lookup
// must accept each of them. The same holds for the line justifications and tab alignments with
// their own lookups.
constexpr TypeConstant kJustificationStyles[] = {
    {"PUSH_IN_KINSOKU"}, {"PUSH_OUT_ONLY"}, {"PRIORITIZE_LEAST_ADJUSTMENT"}};
constexpr TypeConstant kKernings[] = {{"ON"}, {"OFF"}, {"AUTO"}};
constexpr TypeConstant kLigatureLevels[] = {{"NONE"}, {"MINIMUM"}, {"COMMON"}, {"UNCOMMON"}, {"EXOTIC"}};
constexpr TypeConstant kLineJustifications[] = {
    {"UNJUSTIFIED"}, {"ALL_BUT_LAST"}, {"ALL_INCLUDING_LAST"}, {"ALL_BUT_MANDATORY_BREAK"}};
constexpr TypeConstant kRenderingModes[] = {{"NORMAL"}, {"CFF"}};
constexpr TypeConstant kTabAlignments[] = {{"START"}, {"CENTER"}, {"END"}, {"DECIMAL"}};
constexpr TypeConstant kTextBaselines[] = {{"ROMAN"},           {"ASCENT"},
                                           {"DESCENT"},         {"IDEOGRAPHIC_TOP"},
                                           {"IDEOGRAPHIC_CENTER"}, {"IDEOGRAPHIC_BOTTOM"},
                                           {"USE_DOMINANT_BASELINE"}};
// The four turns state their values because the digits follow the word directly, as in "rotate90",
// with no underscore. AUTO needs no second text.
constexpr TypeConstant kTextRotations[] = {
    {"ROTATE_0", "rotate0"}, {"ROTATE_90", "rotate90"}, {"ROTATE_180", "rotate180"}, {"ROTATE_270", "rotate270"},
    {"AUTO"}};
constexpr TypeConstant kTypographicCases[] = {{"DEFAULT"},   {"TITLE"},     {"CAPS"},
                                              {"SMALL_CAPS"}, {"UPPERCASE"}, {"LOWERCASE"},
                                              {"CAPS_AND_SMALL_CAPS"}};

// The class name is pasted into three generated identifiers, so it must match the script class
// exactly, as in CFFHinting, while the table's name is free.
#define NAME_CLASS(Name, table)                                                                                     \
    compiled<&classesScriptInit<classes::zephyl_text_engine_##Name>>(methods::Name##_as_init),                       \
        compiled<&constantsClassInit<table, std::size(table)>>(methods::zephyl_text_engine_##Name##_cinit),           \
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_engine_##Name##_iinit)

// The first list is empty because these classes have no native methods. A new names class needs
// its table above and one line here; the table's length is measured, so adding a constant to a
// table needs no other change in this file.
const ApiBindings kTextEngineNameBindings{
    {},
    {
        NAME_CLASS(BreakOpportunity, kBreakOpportunities),
        NAME_CLASS(CFFHinting, kCffHintings),
        NAME_CLASS(DigitCase, kDigitCases),
        NAME_CLASS(DigitWidth, kDigitWidths),
        NAME_CLASS(FontLookup, kFontLookups),
        NAME_CLASS(FontPosture, kFontPostures),
        NAME_CLASS(FontWeight, kFontWeights),
        NAME_CLASS(JustificationStyle, kJustificationStyles),
        NAME_CLASS(Kerning, kKernings),
        NAME_CLASS(LigatureLevel, kLigatureLevels),
        NAME_CLASS(LineJustification, kLineJustifications),
        NAME_CLASS(RenderingMode, kRenderingModes),
        NAME_CLASS(TabAlignment, kTabAlignments),
        NAME_CLASS(TextBaseline, kTextBaselines),
        NAME_CLASS(TextRotation, kTextRotations),
        NAME_CLASS(TypographicCase, kTypographicCases),
    }};

#undef NAME_CLASS

} // namespace

} // namespace coreplayer::api

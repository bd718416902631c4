#pragma once

// The accepted texts of a text-engine property and the codes the line
// layout reads in their place. Texts compare exactly, as interned strings.

#include <cstddef>
#include <cstdint>
#include <span>

namespace razuvez {
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

struct EngineName {
    const char* text;
    int32_t code;
};

struct EngineNameProperty {
    const char* property;
    std::span<const EngineName> names;
};

// The properties' texts and codes.
inline constexpr EngineName kBaselineNames[] = {
    {"ideographicTop", 0}, {"ideographicCenter", 1}, {"ideographicBottom", 2}, {"roman", 3},
    {"ascent", 4},         {"descent", 5},           {"useDominantBaseline", 6}};
inline constexpr EngineNameProperty kAlignmentBaseline{"alignmentBaseline", kBaselineNames};
inline constexpr EngineNameProperty kDominantBaseline{"dominantBaseline", std::span(kBaselineNames, 6)};
inline constexpr EngineName kBreakOpportunityNames[] = {{"auto", 0}, {"none", 1}, {"any", 2}, {"all", 3}};
inline constexpr EngineNameProperty kBreakOpportunity{"breakOpportunity", kBreakOpportunityNames};
inline constexpr EngineName kDigitCaseNames[] = {{"default", 0}, {"lining", 1}, {"oldStyle", 2}};
inline constexpr EngineNameProperty kDigitCase{"digitCase", kDigitCaseNames};
inline constexpr EngineName kDigitWidthNames[] = {{"default", 0}, {"proportional", 1}, {"tabular", 2}};
inline constexpr EngineNameProperty kDigitWidth{"digitWidth", kDigitWidthNames};
// Each level's mask holds the masks of the levels below it.
inline constexpr EngineName kLigatureLevelNames[] = {
    {"none", 0}, {"minimum", 1}, {"common", 3}, {"uncommon", 7}, {"exotic", 15}};
inline constexpr EngineNameProperty kLigatureLevel{"ligatureLevel", kLigatureLevelNames};
inline constexpr EngineName kKerningNames[] = {{"off", 0}, {"on", 1}, {"auto", 2}};
inline constexpr EngineNameProperty kKerning{"kerning", kKerningNames};
// Codes 0 to 3 count quarter turns, so "rotate270" is 1.
inline constexpr EngineName kRotationNames[] = {
    {"rotate0", 0}, {"rotate270", 1}, {"rotate180", 2}, {"rotate90", 3}, {"auto", 4}};
inline constexpr EngineNameProperty kFormatRotation{"textRotation", kRotationNames};
inline constexpr EngineNameProperty kElementRotation{"textRotation", std::span(kRotationNames, 4)};
inline constexpr EngineName kTypographicCaseNames[] = {{"default", 0},   {"title", 1},     {"caps", 2},
                                                       {"smallCaps", 3}, {"uppercase", 4}, {"lowercase", 5},
                                                       {"capsAndSmallCaps", 6}};
inline constexpr EngineNameProperty kTypographicCase{"typographicCase", kTypographicCaseNames};
inline constexpr EngineName kRenderingModeNames[] = {{"cff", 0}, {"normal", 1}};
inline constexpr EngineNameProperty kRenderingMode{"renderingMode", kRenderingModeNames};
inline constexpr EngineName kFontLookupNames[] = {{"device", 0}, {"embeddedCFF", 1}};
inline constexpr EngineNameProperty kFontLookup{"fontLookup", kFontLookupNames};
inline constexpr EngineName kFontPostureNames[] = {{"normal", 0}, {"italic", 1}};
inline constexpr EngineNameProperty kFontPosture{"fontPosture", kFontPostureNames};
inline constexpr EngineName kFontWeightNames[] = {{"normal", 0}, {"bold", 1}};
inline constexpr EngineNameProperty kFontWeight{"fontWeight", kFontWeightNames};
inline constexpr EngineName kCffHintingNames[] = {{"none", 0}, {"horizontalStem", 1}};
inline constexpr EngineNameProperty kCffHinting{"cffHinting", kCffHintingNames};
inline constexpr EngineName kLineJustificationNames[] = {
    {"unjustified", 0}, {"allButLast", 1}, {"allIncludingLast", 2}, {"allButMandatoryBreak", 3}};
inline constexpr EngineNameProperty kLineJustification{"lineJustification", kLineJustificationNames};
inline constexpr EngineName kJustificationStyleNames[] = {
    {"pushInKinsoku", 0}, {"pushOutOnly", 1}, {"prioritizeLeastAdjustment", 2}};
inline constexpr EngineNameProperty kJustificationStyle{"justificationStyle", kJustificationStyleNames};
inline constexpr EngineName kTabAlignmentNames[] = {{"start", 0}, {"center", 1}, {"end", 2}, {"decimal", 3}};
inline constexpr EngineNameProperty kTabAlignment{"alignment", kTabAlignmentNames};

// TypeError 2007 naming the property for null, ArgumentError 2008 naming it
// for a text outside the list.
int32_t engineCodeOf(razuvez::String* value, const EngineNameProperty& property, razuvez::MethodEnv* env);
// Null for a code outside the list.
razuvez::String* engineNameOf(int32_t code, const EngineNameProperty& property, razuvez::MethodEnv* env);
// Whether the value is the accepted text, compared as the setters compare.
bool isEngineName(razuvez::String* value, const char* text, razuvez::MethodEnv* env);

// The errors the text engine's classes raise.
[[noreturn]] void throwInvalidParameter(razuvez::MethodEnv* env);
[[noreturn]] void throwIndexOutOfBounds(razuvez::MethodEnv* env);
[[noreturn]] void throwCannotInstantiate(const char* className, razuvez::MethodEnv* env);

} // namespace coreplayer::api

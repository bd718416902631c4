/*
 * Supplies the justification rules for East Asian text, reached through the function table at the
 * end. Each cluster is first given a spacing class from a sorted range table; the record, hanging,
 * tracking and break callbacks then work from those classes, so class assignment has to run before
 * them. For two neighbours the classes are folded into groups, the groups index a pair table, and
 * its nibbles pick constant spacing records. The code keeps no state of its own: what varies comes
 * from the rules object, above all compatibilityOption, and from the layout buffer.
 */
#include <algorithm>
#include <iterator>

#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {
namespace {

// Bit flags, tested with &: a range applies in an orientation when its bit is set, and kBoth is 1
// | 2 so that it passes either test.
enum Orientation : uint8_t {
    kHorizontal = 1,
    kVertical = 2,
    kBoth = 3,
};

// Both ends are inclusive. The table must stay sorted by first and free of overlaps, because
// eastAsianSpacingClass runs a binary search and then looks at a single candidate range.
struct EastAsianRange {
    uint32_t first;
    uint32_t last;
    uint8_t spacingClass;
    uint8_t orientation;
};

constexpr int32_t kClassFullWidth = 30;
constexpr int32_t kClassWestern = 37;
constexpr int32_t kClassSpace = 38;

// Code points outside every range are Western text: class 37, upright only.
constexpr EastAsianRange kEastAsianRanges[] = {
    {0x0000, 0x0008, 0, kBoth},
    {0x0009, 0x0009, 1, kBoth},
    {0x000A, 0x000A, 2, kBoth},
    {0x000B, 0x000C, 0, kBoth},
    {0x000D, 0x000D, 2, kBoth},
    {0x000E, 0x001F, 0, kBoth},
    {0x0020, 0x0020, 38, kBoth},
    {0x0030, 0x0039, 36, kHorizontal},
    {0x0085, 0x0085, 2, kBoth},
    {0x00A0, 0x00A0, 38, kBoth},
    {0x00A2, 0x00A2, 23, kBoth},
    {0x00A3, 0x00A3, 22, kBoth},
    {0x00AD, 0x00AD, 0, kBoth},
    {0x00B0, 0x00B0, 23, kBoth},
    {0x03A2, 0x03A2, 30, kBoth},
    {0x1100, 0x1159, 30, kBoth},
    {0x115F, 0x11A2, 30, kBoth},
    {0x11A8, 0x11F9, 30, kBoth},
    {0x1680, 0x1680, 38, kBoth},
    {0x180E, 0x180E, 38, kBoth},
    {0x2000, 0x200A, 38, kBoth},
    {0x200B, 0x200D, 0, kBoth},
    {0x200E, 0x200F, 30, kBoth},
    {0x2010, 0x2010, 15, kBoth},
    {0x2014, 0x2015, 21, kBoth},
    {0x2018, 0x2018, 7, kBoth},
    {0x2019, 0x2019, 10, kBoth},
    {0x201C, 0x201C, 7, kBoth},
    {0x201D, 0x201D, 10, kBoth},
    {0x2025, 0x2026, 21, kBoth},
    {0x2028, 0x2029, 2, kBoth},
    {0x202A, 0x202E, 30, kBoth},
    {0x202F, 0x202F, 38, kBoth},
    {0x2030, 0x2030, 23, kBoth},
    {0x2032, 0x2033, 23, kBoth},
    {0x2044, 0x2044, 30, kBoth},
    {0x2052, 0x2052, 30, kBoth},
    {0x205F, 0x205F, 38, kBoth},
    {0x2060, 0x2062, 30, kBoth},
    {0x2063, 0x2063, 0, kBoth},
    {0x2064, 0x2070, 30, kBoth},
    {0x2072, 0x207C, 30, kBoth},
    {0x2080, 0x208C, 30, kBoth},
    {0x208F, 0x208F, 30, kBoth},
    {0x2095, 0x2101, 30, kBoth},
    {0x2103, 0x2103, 23, kBoth},
    {0x2104, 0x2106, 30, kBoth},
    {0x2108, 0x2109, 30, kBoth},
    {0x2114, 0x2114, 30, kBoth},
    {0x2116, 0x2118, 30, kBoth},
    {0x211E, 0x2123, 30, kBoth},
    {0x2125, 0x2125, 30, kBoth},
    {0x2127, 0x2127, 30, kBoth},
    {0x2129, 0x2129, 30, kBoth},
    {0x212E, 0x212E, 30, kBoth},
    {0x2132, 0x2132, 30, kBoth},
    {0x213A, 0x213B, 30, kBoth},
    {0x2140, 0x2144, 30, kBoth},
    {0x214A, 0x22EE, 30, kBoth},
    {0x22EF, 0x22EF, 21, kBoth},
    {0x22F0, 0x2328, 30, kBoth},
    {0x232B, 0x23B3, 30, kBoth},
    {0x23B7, 0x2767, 30, kBoth},
    {0x2776, 0x27C4, 30, kBoth},
    {0x27C7, 0x27E5, 30, kBoth},
    {0x27EC, 0x2982, 30, kBoth},
    {0x2999, 0x29D7, 30, kBoth},
    {0x29DC, 0x29FB, 30, kBoth},
    {0x29FE, 0x2BFF, 30, kBoth},
    {0x2C2F, 0x2C2F, 30, kBoth},
    {0x2C5F, 0x2C7F, 30, kBoth},
    {0x2CE5, 0x2CF8, 30, kBoth},
    {0x2CFD, 0x2CFD, 30, kBoth},
    {0x2D26, 0x2D2F, 30, kBoth},
    {0x2D66, 0x2D6E, 30, kBoth},
    {0x2D70, 0x2D7F, 30, kBoth},
    {0x2D97, 0x2D9F, 30, kBoth},
    {0x2DA7, 0x2DA7, 30, kBoth},
    {0x2DAF, 0x2DAF, 30, kBoth},
    {0x2DB7, 0x2DB7, 30, kBoth},
    {0x2DBF, 0x2DBF, 30, kBoth},
    {0x2DC7, 0x2DC7, 30, kBoth},
    {0x2DCF, 0x2DCF, 30, kBoth},
    {0x2DD7, 0x2DD7, 30, kBoth},
    {0x2DDF, 0x2DFF, 30, kBoth},
    {0x2E18, 0x2E1B, 30, kBoth},
    {0x2E1E, 0x2FFF, 30, kBoth},
    {0x3000, 0x3000, 24, kBoth},
    {0x3001, 0x3001, 11, kBoth},
    {0x3002, 0x3002, 13, kBoth},
    {0x3003, 0x3004, 30, kBoth},
    {0x3005, 0x3005, 25, kBoth},
    {0x3006, 0x3007, 30, kBoth},
    {0x3008, 0x3008, 7, kBoth},
    {0x3009, 0x3009, 10, kBoth},
    {0x300A, 0x300A, 7, kBoth},
    {0x300B, 0x300B, 10, kBoth},
    {0x300C, 0x300C, 5, kBoth},
    {0x300D, 0x300D, 8, kBoth},
    {0x300E, 0x300E, 5, kBoth},
    {0x300F, 0x300F, 8, kBoth},
    {0x3010, 0x3010, 7, kBoth},
    {0x3011, 0x3011, 10, kBoth},
    {0x3012, 0x3013, 30, kBoth},
    {0x3014, 0x3014, 7, kBoth},
    {0x3015, 0x3015, 10, kBoth},
    {0x3016, 0x3016, 7, kBoth},
    {0x3017, 0x3017, 10, kBoth},
    {0x3018, 0x3018, 7, kBoth},
    {0x3019, 0x3019, 10, kBoth},
    {0x301A, 0x301A, 7, kBoth},
    {0x301B, 0x301B, 10, kBoth},
    {0x301C, 0x301C, 17, kBoth},
    {0x301D, 0x301D, 7, kBoth},
    {0x301E, 0x301F, 10, kBoth},
    {0x3020, 0x303A, 30, kBoth},
    {0x303B, 0x303B, 25, kBoth},
    {0x303C, 0x303F, 30, kBoth},
    {0x3040, 0x3040, 28, kBoth},
    {0x3041, 0x3041, 27, kBoth},
    {0x3042, 0x3042, 28, kBoth},
    {0x3043, 0x3043, 27, kBoth},
    {0x3044, 0x3044, 28, kBoth},
    {0x3045, 0x3045, 27, kBoth},
    {0x3046, 0x3046, 28, kBoth},
    {0x3047, 0x3047, 27, kBoth},
    {0x3048, 0x3048, 28, kBoth},
    {0x3049, 0x3049, 27, kBoth},
    {0x304A, 0x3062, 28, kBoth},
    {0x3063, 0x3063, 27, kBoth},
    {0x3064, 0x3082, 28, kBoth},
    {0x3083, 0x3083, 27, kBoth},
    {0x3084, 0x3084, 28, kBoth},
    {0x3085, 0x3085, 27, kBoth},
    {0x3086, 0x3086, 28, kBoth},
    {0x3087, 0x3087, 27, kBoth},
    {0x3088, 0x308D, 28, kBoth},
    {0x308E, 0x308E, 27, kBoth},
    {0x308F, 0x3094, 28, kBoth},
    {0x3095, 0x3096, 27, kBoth},
    {0x3097, 0x309C, 28, kBoth},
    {0x309D, 0x309E, 25, kBoth},
    {0x309F, 0x309F, 28, kBoth},
    {0x30A0, 0x30A0, 16, kBoth},
    {0x30A1, 0x30A1, 27, kBoth},
    {0x30A2, 0x30A2, 29, kBoth},
    {0x30A3, 0x30A3, 27, kBoth},
    {0x30A4, 0x30A4, 29, kBoth},
    {0x30A5, 0x30A5, 27, kBoth},
    {0x30A6, 0x30A6, 29, kBoth},
    {0x30A7, 0x30A7, 27, kBoth},
    {0x30A8, 0x30A8, 29, kBoth},
    {0x30A9, 0x30A9, 27, kBoth},
    {0x30AA, 0x30C2, 29, kBoth},
    {0x30C3, 0x30C3, 27, kBoth},
    {0x30C4, 0x30E2, 29, kBoth},
    {0x30E3, 0x30E3, 27, kBoth},
    {0x30E4, 0x30E4, 29, kBoth},
    {0x30E5, 0x30E5, 27, kBoth},
    {0x30E6, 0x30E6, 29, kBoth},
    {0x30E7, 0x30E7, 27, kBoth},
    {0x30E8, 0x30ED, 29, kBoth},
    {0x30EE, 0x30EE, 27, kBoth},
    {0x30EF, 0x30F4, 29, kBoth},
    {0x30F5, 0x30F6, 27, kBoth},
    {0x30F7, 0x30FA, 29, kBoth},
    {0x30FB, 0x30FB, 19, kBoth},
    {0x30FC, 0x30FC, 26, kBoth},
    {0x30FD, 0x30FE, 25, kBoth},
    {0x30FF, 0x30FF, 29, kBoth},
    {0x3100, 0x31EF, 30, kBoth},
    {0x31F0, 0x31FF, 27, kBoth},
    {0x3200, 0xA7FF, 30, kBoth},
    {0xA802, 0xA802, 30, kBoth},
    {0xA806, 0xA806, 30, kBoth},
    {0xA80B, 0xA80B, 30, kBoth},
    {0xA823, 0xFAFF, 30, kBoth},
    {0xFE10, 0xFE16, 30, kBoth},
    {0xFE17, 0xFE17, 7, kVertical},
    {0xFE18, 0xFE18, 10, kVertical},
    {0xFE19, 0xFE19, 30, kBoth},
    {0xFE20, 0xFE2F, 30, kBoth},
    {0xFE30, 0xFE31, 21, kVertical},
    {0xFE32, 0xFE34, 30, kBoth},
    {0xFE35, 0xFE35, 6, kVertical},
    {0xFE36, 0xFE36, 9, kVertical},
    {0xFE37, 0xFE37, 7, kVertical},
    {0xFE38, 0xFE38, 10, kVertical},
    {0xFE39, 0xFE39, 7, kVertical},
    {0xFE3A, 0xFE3A, 10, kVertical},
    {0xFE3B, 0xFE3B, 7, kVertical},
    {0xFE3C, 0xFE3C, 10, kVertical},
    {0xFE3D, 0xFE3D, 7, kVertical},
    {0xFE3E, 0xFE3E, 10, kVertical},
    {0xFE3F, 0xFE3F, 7, kVertical},
    {0xFE40, 0xFE40, 10, kVertical},
    {0xFE41, 0xFE41, 5, kVertical},
    {0xFE42, 0xFE42, 8, kVertical},
    {0xFE43, 0xFE43, 5, kVertical},
    {0xFE44, 0xFE44, 8, kVertical},
    {0xFE45, 0xFE46, 30, kBoth},
    {0xFE47, 0xFE47, 7, kVertical},
    {0xFE48, 0xFE48, 10, kVertical},
    {0xFE49, 0xFE52, 30, kBoth},
    {0xFE54, 0xFE66, 30, kBoth},
    {0xFE68, 0xFE6B, 30, kBoth},
    {0xFEFF, 0xFEFF, 0, kBoth},
    {0xFF00, 0xFF00, 30, kBoth},
    {0xFF01, 0xFF01, 20, kBoth},
    {0xFF02, 0xFF03, 30, kBoth},
    {0xFF04, 0xFF04, 22, kBoth},
    {0xFF05, 0xFF05, 23, kBoth},
    {0xFF06, 0xFF07, 30, kBoth},
    {0xFF08, 0xFF08, 6, kBoth},
    {0xFF09, 0xFF09, 9, kBoth},
    {0xFF0A, 0xFF0B, 30, kBoth},
    {0xFF0C, 0xFF0C, 12, kBoth},
    {0xFF0D, 0xFF0D, 30, kBoth},
    {0xFF0E, 0xFF0E, 14, kBoth},
    {0xFF0F, 0xFF0F, 30, kBoth},
    {0xFF10, 0xFF19, 31, kBoth},
    {0xFF1A, 0xFF1B, 18, kHorizontal},
    {0xFF1C, 0xFF1E, 30, kBoth},
    {0xFF1F, 0xFF1F, 20, kBoth},
    {0xFF20, 0xFF3A, 30, kBoth},
    {0xFF3B, 0xFF3B, 7, kBoth},
    {0xFF3C, 0xFF3C, 30, kBoth},
    {0xFF3D, 0xFF3D, 10, kBoth},
    {0xFF3E, 0xFF5A, 30, kBoth},
    {0xFF5B, 0xFF5B, 7, kBoth},
    {0xFF5C, 0xFF5C, 30, kBoth},
    {0xFF5D, 0xFF5D, 10, kBoth},
    {0xFF5E, 0xFF5E, 27, kBoth},
    {0xFF5F, 0xFF5F, 6, kBoth},
    {0xFF60, 0xFF60, 9, kBoth},
    {0xFF66, 0xFF9F, 29, kBoth},
    {0xFFA0, 0xFFDF, 30, kBoth},
    {0xFFE0, 0xFFE0, 23, kBoth},
    {0xFFE1, 0xFFE1, 22, kBoth},
    {0xFFE2, 0xFFE4, 30, kBoth},
    {0xFFE5, 0xFFE5, 22, kBoth},
    {0xFFE6, 0xFFFC, 30, kBoth},
    {0xFFFE, 0xFFFF, 30, kBoth},
    {0x20000, 0x2FFFD, 30, kBoth},
    {0x30000, 0x3FFFD, 30, kBoth},
};

// Entries must stay in ascending code point order for the binary search in halfWidthOf. A 3 in one
// column gives that orientation the same answer as a character absent from the table, as U+FF1A
// has sideways with {1, 3}.
struct HalfWidthEntry {
    uint16_t codePoint;
    uint8_t horizontal;
    uint8_t vertical;
};

// Opening marks are 0, closing marks, commas and stops 2, middle marks 1.
constexpr HalfWidthEntry kHalfWidthTable[] = {
    {0x2010, 1, 1}, {0x2018, 0, 0}, {0x2019, 2, 2}, {0x201C, 0, 0}, {0x201D, 2, 2}, {0x3001, 2, 2},
    {0x3002, 2, 2}, {0x3008, 0, 0}, {0x3009, 2, 2}, {0x300A, 0, 0}, {0x300B, 2, 2}, {0x300C, 0, 0},
    {0x300D, 2, 2}, {0x300E, 0, 0}, {0x300F, 2, 2}, {0x3010, 0, 0}, {0x3011, 2, 2}, {0x3014, 0, 0},
    {0x3015, 2, 2}, {0x3016, 0, 0}, {0x3017, 2, 2}, {0x3018, 0, 0}, {0x3019, 2, 2}, {0x301A, 0, 0},
    {0x301B, 2, 2}, {0x301D, 0, 0}, {0x301E, 2, 2}, {0x301F, 2, 2}, {0x30FB, 1, 1}, {0xFE17, 3, 0},
    {0xFE18, 3, 2}, {0xFE35, 3, 0}, {0xFE36, 3, 2}, {0xFE37, 3, 0}, {0xFE38, 3, 2}, {0xFE39, 3, 0},
    {0xFE3A, 3, 2}, {0xFE3B, 3, 0}, {0xFE3C, 3, 2}, {0xFE3D, 3, 0}, {0xFE3E, 3, 2}, {0xFE3F, 3, 0},
    {0xFE40, 3, 2}, {0xFE41, 3, 0}, {0xFE42, 3, 2}, {0xFE43, 3, 0}, {0xFE44, 3, 2}, {0xFE47, 3, 0},
    {0xFE48, 3, 2}, {0xFF08, 0, 0}, {0xFF09, 2, 2}, {0xFF0C, 2, 2}, {0xFF0E, 2, 2}, {0xFF1A, 1, 3},
    {0xFF1B, 1, 3}, {0xFF3B, 0, 0}, {0xFF3D, 2, 2}, {0xFF5B, 0, 0}, {0xFF5D, 2, 2}, {0xFF5F, 0, 0},
    {0xFF60, 2, 2},
};

// Spacing classes gather into 17 groups for the pair table.
constexpr uint8_t kClassGroup[39] = {
    0, 0, 0, 0, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 12, 13, 8, 7,
    9, 10, 11, 12, 13, 14, 14, 14, 2, 2, 2, 15, 0, 0, 0, 0, 1, 1, 16,
};

// Row: the left group; column: the right one. High nibble: the record of
// the left element's share of the gap; low nibble: the right element's.
constexpr uint8_t kPairTable[17][17] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x03, 0x07, 0x00, 0x00, 0x00, 0x04, 0x04, 0x30, 0x00, 0x30, 0x10, 0x00, 0x03, 0x03, 0x00},
    {0x00, 0x30, 0x10, 0x07, 0x10, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x10, 0x10, 0x00},
    {0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x00, 0x10, 0x00},
    {0x00, 0x70, 0x70, 0x70, 0x00, 0x00, 0x00, 0x04, 0x04, 0x70, 0x70, 0x70, 0x70, 0x00, 0x70, 0x70, 0x00},
    {0x00, 0x60, 0x60, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x60, 0x60, 0x60, 0x00, 0x60, 0x60, 0x00},
    {0x00, 0x50, 0x50, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x00},
    {0x00, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x04, 0x04, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x00},
    {0x00, 0x40, 0x40, 0x40, 0x40, 0x00, 0x00, 0x04, 0x04, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x00},
    {0x00, 0x30, 0x10, 0x40, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x00, 0x10, 0x00},
    {0x00, 0x00, 0x10, 0x07, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x10, 0x10, 0x00, 0x10, 0x10, 0x00},
    {0x00, 0x00, 0x10, 0x07, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x10, 0x10, 0x00},
    {0x00, 0x30, 0x10, 0x07, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x10, 0x10, 0x00},
    {0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x00, 0x10, 0x00},
    {0x00, 0x30, 0x10, 0x07, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x10, 0x10, 0x00},
    {0x00, 0x20, 0x10, 0x07, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x10, 0x10, 0x10, 0x00, 0x10, 0x10, 0x00},
    {0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
};

// Indexed by a nibble of kPairTable, whose values run from 0 to 7. Entry 0 is never handed out,
// since eastAsianPairRecord returns null for that index.
constexpr SpacingRecord kPairRecords[8] = {
    {},
    {0, 0, 0, 2048, 0, 0},
    {0, 0, 0, 1024, 0, 0},
    {0, 256, 512, 1024, 0, 0},
    {1, 0, 512, 512, 1, 1},
    {0, 0, 1024, 1024, 0, 0},
    {2, 0, 1024, 1024, 2, 2},
    {3, 0, 1024, 1024, 3, 3},
};

constexpr SpacingRecord kCompatibilitySpaceRecord{0, 1024, 2048, 3072, 0, 0};
constexpr SpacingRecord kEastAsianDefaultRecord{-1, 0, 0, 256, 2, 0};

// Only the value 1 counts as set; 0 and any other value take the compatibility branches.
bool hasCompatibilityOption(const JustifierRules* rules) { return rules->compatibilityOption == 1; }

// Classes 0 to 38 map through the table. A negative or larger one falls into group 0, whose row
// and column in kPairTable are all zero, so it gets no pair spacing and no read leaves the array.
int32_t groupOf(int32_t spacingClass)
{
    return spacingClass >= 0 && spacingClass < int32_t(std::size(kClassGroup)) ? kClassGroup[spacingClass] : 0;
}

// Answers 3 for a character that is not listed. U+FF1A gives 1 upright and 3 sideways, while
// U+FF08 gives 0 both ways.
int32_t halfWidthOf(const JustifierRules*, uint32_t codePoint, bool sideways)
{
    const auto* end = std::end(kHalfWidthTable);
    const auto* entry = std::lower_bound(std::begin(kHalfWidthTable), end, codePoint,
                                         [](const HalfWidthEntry& e, uint32_t c) { return e.codePoint < c; });
    // lower_bound stops at the first entry not below the code point, so a hit still has to be
    // confirmed: U+3003 stops at the entry for U+3008.
    if (entry == end || entry->codePoint != codePoint)
        return 3;
    return sideways ? entry->vertical : entry->horizontal;
}

// Wraps the range lookup because the class of U+2013 depends on the compatibility option, which
// the constant table cannot express.
int32_t clusterClass(const JustifierRules* rules, uint32_t codePoint, bool sideways)
{
    // The en dash sits with Western text upright and with ideographs sideways.
    if (codePoint == 0x2013) {
        if (!hasCompatibilityOption(rules))
            return 17;
        // The same result the range table would yield, since U+2013 lies in the gap between U+2010
        // and U+2014.
        return sideways ? kClassFullWidth : kClassWestern;
    }
    return eastAsianSpacingClass(codePoint, sideways);
}

// Classes each cluster by its first element alone, so a base character decides for the marks that
// follow it. The whole cluster gets that class, which lets the pair and break rules read a class
// at any index inside it. start is taken to be a cluster start.
void assignEastAsianClasses(const JustifierRules* rules, LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t cluster = start; cluster < end;) {
        const int32_t next = buffer->nextClusterStart(cluster, end);
        const LayoutElement& first = buffer->element(cluster);
        // The rotation is a field packed into the element flags. Only odd quarter turns count as
        // sideways, so upside-down text uses the upright classes.
        const int32_t rotation =
            int32_t((first.flags & element_flags::kRotationMask) >> element_flags::kRotationShift);
        int32_t spacingClass = clusterClass(rules, first.code, isSidewaysRotation(rotation));
        // A space carrying a mark is no longer a space.
        if (spacingClass == kClassSpace && next - cluster > 1)
            spacingClass = kClassWestern;
        for (int32_t i = cluster; i < next; ++i)
            setSpacingClass(buffer, i, spacingClass);
        cluster = next;
    }
}

// Class 24 belongs to U+3000 alone, so the ideographicSpaceHangs setting affects that one
// character; classes 2 and 38 hang under any setting.
bool isHangingEastAsianClass(const JustifierRules* rules, int32_t spacingClass)
{
    if (spacingClass == 2 || spacingClass == kClassSpace)
        return true;
    return spacingClass == 24 && rules->ideographicSpaceHangs != 0;
}

// Null means the class has no record of its own. With compatibilityOption 1 that is the answer for
// all classes; otherwise class 38 alone gets a record.
const SpacingRecord* eastAsianClassRecord(const JustifierRules* rules, int32_t spacingClass)
{
    return !hasCompatibilityOption(rules) && spacingClass == kClassSpace ? &kCompatibilitySpaceRecord : nullptr;
}

// Without its own table for option 0, the compatibility layout spaces pairs
// as option 1 does.
const SpacingRecord* eastAsianPairRecord(const JustifierRules*, int32_t spacingClass, int32_t other, int32_t side)
{
    // side tells which element spacingClass belongs to: 0 for the left one, anything else for the
    // right one; the table is indexed left group first either way. Take class 30 followed by 37:
    // groups 2 and 1 meet at 0x30. Class 30 with side 0 reads the high nibble and gets record 3;
    // class 37 with side 1 reads the low nibble, 0, and gets null. With the order reversed the
    // cell is 0x03, so record 3 again goes to class 30.
    const int32_t index = side == 0 ? kPairTable[groupOf(spacingClass)][groupOf(other)] >> 4
                                    : kPairTable[groupOf(other)][groupOf(spacingClass)] & 0xF;
    return index ? &kPairRecords[index] : nullptr;
}

bool eastAsianPairMeasureOptional(const JustifierRules*) { return false; }

// No measure is turned down here, whereas the space rules apply a last resort limit.
bool isEastAsianLineAcceptable(const JustifierRules*, const LineMeasure*) { return true; }

const SpacingRecord* eastAsianDefaultRecord(const JustifierRules*) { return &kEastAsianDefaultRecord; }

// Tracking is refused towards a tab or a mandatory break, classes 1 and 2, and from a tab itself.
// The test is not symmetric: class 2 followed by class 30 still answers true.
bool eastAsianPairTrackingApplies(const JustifierRules*, int32_t spacingClass, int32_t other, int32_t)
{
    return !(other == 1 || other == 2 || spacingClass == 1);
}

// Lets a caller look one place before the first element or past the last. Outside the buffer the
// class is 0, which pushInChoice does not count as forbidden.
int32_t classAt(const LayoutBuffer* buffer, int32_t index)
{
    return index >= 0 && index < buffer->count() ? spacingClassOf(buffer, index) : 0;
}

// Kinsoku: a line may not end before a closing mark nor after an opening
// one; pushing in takes the longer line when it can be squeezed to fit.
int32_t pushInChoice(const JustifierRules* rules, const LineMeasure* first, int32_t firstIndex,
                     const LineMeasure* second, int32_t secondIndex, int32_t width, const LayoutBuffer* buffer)
{
    // keep is the answer unless pushing in succeeds. It is 1 when the first break comes earlier,
    // or with compatibilityOption 1 whatever the order. The candidate measured below is then the
    // second one, otherwise the first.
    const int32_t keep = hasCompatibilityOption(rules) || firstIndex < secondIndex ? 1 : 0;
    const LineMeasure* measure = keep ? second : first;
    const int32_t index = keep ? secondIndex : firstIndex;
    // With breaks at 10 and 12, keep is 1, other is the class of element 10 and previous that of
    // element 11. If element 11 is U+3002, class 13, the result is 0 when the second line fits the
    // width and 1 when it does not.
    const int32_t other = classAt(buffer, keep ? firstIndex : secondIndex);
    const int32_t previous = classAt(buffer, index - 1);
    // Classes 5 to 7 are opening marks. The wider spans for previous run from brackets through
    // stops, dashes and middle dots, then from iteration marks to small kana, leaving out 22 to
    // 24. Two class 37 neighbours count too, but not under option 1.
    const bool forbidden = (other >= 5 && other <= 7) || (previous >= 5 && previous <= 21) ||
                           (previous >= 25 && previous <= 27) ||
                           (previous == kClassWestern && other == kClassWestern && !hasCompatibilityOption(rules));
    if (!forbidden)
        return keep;
    return fitsWidth(measure, width) ? 1 - keep : keep;
}

// Dispatches on the justification style. level is zeroed up front so that it is defined on every
// path; only the least adjustment path passes it on. A style without a case of its own gets choice
// 1.
void chooseEastAsianBreak(const JustifierRules* rules, const LineMeasure* first, int32_t firstIndex,
                          const LineMeasure* second, int32_t secondIndex, int32_t width, const LayoutBuffer* buffer,
                          int32_t* choice, int32_t* level)
{
    *level = 0;
    switch (rules->justificationStyle) {
    case kPrioritizeLeastAdjustment:
        chooseLeastAdjustment(rules, first, firstIndex, second, secondIndex, width, buffer, choice, level);
        return;
    // The same starting answer as in pushInChoice, with no look at classes or measures: breaks at
    // 10 and 12 give 1, while 12 and 10 give 0 unless option 1 is set.
    case kPushOutOnly:
        *choice = hasCompatibilityOption(rules) || firstIndex < secondIndex ? 1 : 0;
        return;
    case kPushInKinsoku:
        *choice = pushInChoice(rules, first, firstIndex, second, secondIndex, width, buffer);
        return;
    default:
        *choice = 1;
        return;
    }
}

} // namespace

// Looks up the range first and the orientation second. U+0035 is class 36 upright and 30 sideways;
// U+0041 lies in no range and gives 37 upright, 30 sideways; U+FE35 is listed for vertical use
// only and gives 30 upright, 6 sideways.
int32_t eastAsianSpacingClass(uint32_t codePoint, bool sideways)
{
    const auto* begin = std::begin(kEastAsianRanges);
    // upper_bound returns the first range that begins beyond the code point, so the candidate is
    // the one before it. The test against begin guards that step back, and the test against last
    // rejects a code point in a gap, such as U+002A after the range for U+0020.
    const auto* after = std::upper_bound(begin, std::end(kEastAsianRanges), codePoint,
                                         [](uint32_t c, const EastAsianRange& r) { return c < r.first; });
    uint8_t spacingClass = kClassWestern;
    uint8_t orientation = kHorizontal;
    if (after != begin && codePoint <= (after - 1)->last) {
        spacingClass = (after - 1)->spacingClass;
        orientation = (after - 1)->orientation;
    }
    return orientation & (sideways ? kVertical : kHorizontal) ? spacingClass : kClassFullWidth;
}

// Initialised by position, so the order must follow the members of JustifierOperations; the table
// of the space rules fills the same slots. The first slot is null in both.
const JustifierOperations kEastAsianJustifierOperations = {
    nullptr,
    &halfWidthOf,
    &assignEastAsianClasses,
    &isHangingEastAsianClass,
    &eastAsianClassRecord,
    &eastAsianPairRecord,
    &eastAsianPairMeasureOptional,
    &isEastAsianLineAcceptable,
    &eastAsianDefaultRecord,
    &eastAsianPairTrackingApplies,
    &chooseEastAsianBreak,
};

} // namespace fontengine

/*
 * Gives the numeric property values of code points and the stateless queries that return them. The
 * numbers are a data format: the queries cut most of them straight out of bit fields in the packed
 * table entries, so renumbering an enumerator without rebuilding the tables changes what text is
 * classified as. rangeLookup finds the entry for a code point, and the property functions shift
 * and mask their own field out of it.
 */
#pragma once

#include <cstdint>

#include "player/text/fontengine/font/unicode/UnicodeTables.h"

namespace fontengine {

// General category: major class in bits 3-5, minor letter's rank in bits 0-2.
enum GeneralCategory : uint32_t {
    // Shifting right by 3 gives the major class: kCategoryMn is 27, or 3 * 8 + 3. Starting at 9
    // leaves 1 and 2 free, which the table uses for runs of alternating upper and lower case.
    kCategoryCc = 9, kCategoryCf = 10, kCategoryCn = 11, kCategoryCo = 12, kCategoryCs = 13,
    kCategoryLl = 17, kCategoryLm = 18, kCategoryLo = 19, kCategoryLt = 20, kCategoryLu = 21,
    kCategoryMc = 25, kCategoryMe = 26, kCategoryMn = 27,
    kCategoryNd = 33, kCategoryNl = 34, kCategoryNo = 35,
    kCategoryPc = 41, kCategoryPd = 42, kCategoryPe = 43, kCategoryPf = 44, kCategoryPi = 45, kCategoryPo = 46,
    kCategoryPs = 47,
    kCategorySc = 49, kCategorySk = 50, kCategorySm = 51, kCategorySo = 52,
    kCategoryZl = 57, kCategoryZp = 58, kCategoryZs = 59,
};

// Values must fit the four bits the table keeps for them, so 15 is the ceiling. Hangul LVT
// syllables are recognised by arithmetic before the table is read.
enum GraphemeClass : uint32_t {
    kGraphemeOther = 0, kGraphemeCR = 1, kGraphemeLF = 2, kGraphemeControl = 3, kGraphemeExtend = 4,
    kGraphemeL = 5, kGraphemeV = 6, kGraphemeT = 7, kGraphemeLV = 8, kGraphemeLVT = 9,
    kGraphemeSpacingMark = 11, kGraphemeRegionalIndicator = 12,
    kGraphemeSpacingVirama = 13, kGraphemeVirama = 14, kGraphemeConsonant = 15,
};

// Script codes of the layout; Common, Inherited and unassigned share one.
enum ScriptCode : uint32_t {
    kScriptArabic = 1, kScriptArmenian = 2, kScriptBengali = 4, kScriptBopomofo = 5, kScriptCyrillic = 13,
    kScriptDevanagari = 14, kScriptGeorgian = 17, kScriptGreek = 20, kScriptGujarati = 21,
    kScriptGurmukhi = 22, kScriptHangul = 23, kScriptHan = 24, kScriptHebrew = 26, kScriptHiragana = 27,
    kScriptKatakana = 30, kScriptKhmer = 32, kScriptKannada = 33, kScriptLao = 34, kScriptLatin = 35,
    kScriptMalayalam = 38, kScriptMongolian = 39, kScriptMyanmar = 40, kScriptOriya = 43,
    kScriptSinhala = 49, kScriptSyriac = 51, kScriptTamil = 55, kScriptTelugu = 56, kScriptThaana = 59,
    kScriptThai = 60, kScriptTibetan = 61, kScriptYi = 65,
    kScriptLastCode = 125,
    kScriptCommon = 254,
};

// Numbered by position, from kLineOP at 0 to kLineCJ at 39, within a six-bit field. Inserting a
// name in the middle would shift the ones after it away from the table's values.
enum LineBreakClass : uint32_t {
    kLineOP, kLineCL, kLineQU, kLineGL, kLineNS, kLineEX, kLineSY, kLineIS, kLinePR, kLinePO,
    kLineNU, kLineAL, kLineID, kLineIN, kLineHY, kLineBA, kLineBB, kLineB2, kLineZW, kLineCM,
    kLineWJ, kLineH2, kLineH3, kLineJL, kLineJV, kLineJT, kLineCB, kLineBK, kLineCR, kLineLF,
    kLineNL, kLineSP, kLineCP, kLineHL, kLineRI, kLineAI, kLineSA, kLineSG, kLineXX, kLineCJ,
};

// Stored in five bits of the same table entry as the line break class, so a range there must be
// uniform in both properties.
enum WordBreakClass : uint32_t {
    kWordExtendNumLet, kWordFormat, kWordKatakana, kWordALetter, kWordMidLetter, kWordMidNum,
    kWordNumeric, kWordOther, kWordCR, kWordLF, kWordExtend, kWordMidNumLet, kWordNewline,
    kWordSingleQuote, kWordDoubleQuote, kWordHebrewLetter, kWordRegionalIndicator,
};

// kBidiAL is 0, so a class must be compared by name and not tested for being nonzero.
enum BidiClass : uint32_t {
    kBidiAL, kBidiAN, kBidiB, kBidiBN, kBidiCS, kBidiEN, kBidiES, kBidiET, kBidiL, kBidiLRE, kBidiLRO,
    kBidiNSM, kBidiON, kBidiPDF, kBidiR, kBidiRLE, kBidiRLO, kBidiS, kBidiWS, kBidiFSI, kBidiLRI,
    kBidiPDI, kBidiRLI,
};

enum EastAsianWidth : uint32_t {
    kWidthA, kWidthF, kWidthH, kWidthNa, kWidthN, kWidthW,
};

enum JoiningType : uint32_t {
    kJoiningU, kJoiningC, kJoiningT, kJoiningD, kJoiningL, kJoiningR,
};

// The entry of the table's range that holds the code point; 0 when none.
uint32_t rangeLookup(const unicode_tables::RangeTable& table, uint32_t codePoint);
// The entry whose masked value equals the key, else the default.
uint32_t maskedSearch(const uint32_t* entries, uint32_t count, uint32_t mask, uint32_t key, uint32_t fallback);

uint32_t generalCategory(uint32_t codePoint);
bool isNonspacingMark(uint32_t codePoint);
uint32_t graphemeClass(uint32_t codePoint);
uint32_t scriptOfChar(uint32_t codePoint);
uint32_t lineBreakClass(uint32_t codePoint);
uint32_t wordBreakClass(uint32_t codePoint);
uint32_t bidiClass(uint32_t codePoint);
// 2 + 2 × pair number for an opening bracket, one more for its closing one,
// 0 for other characters.
uint32_t bracketValue(uint32_t codePoint);
// The mirrored character, or the code point itself.
uint32_t bidiMirror(uint32_t codePoint);
uint32_t eastAsianWidth(uint32_t codePoint);
uint32_t joiningType(uint32_t codePoint);
bool isWhiteSpace(uint32_t codePoint);
// Reads the same two-bit field as isVariationSelector but for another value, so a variation
// selector yields false here; test both to cover the two groups.
bool isDefaultIgnorable(uint32_t codePoint);
bool isVariationSelector(uint32_t codePoint);

} // namespace fontengine

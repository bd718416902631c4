/*
 * Formats numbers and currency amounts by a locale's rules while a script overrides single
 * choices. Each accepted override is stored with its bit in m_setMask, then apply() rewrites the
 * long-lived platform formatter from the overrides and, for much of the rest, from defaults read
 * off a newly made formatter. The long-lived formatter already carries overrides, so it is written
 * and asked to format but not asked for defaults. Formatting first switches a currency record
 * between ISO code and symbol where needed, and ends by mapping digits to the script's digit set.
 */
#include "player/globalization/NumberFormatRecord.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "player/globalization/NumberShapes.h"

namespace coreplayer::globalization {

namespace {

using host::PlatformNumberFormatter;
using Integer = PlatformNumberFormatter::Integer;
using PlatformText = PlatformNumberFormatter::Text;

// These bits hold the values of the three yes/no attributes. Whether the script has set them is
// kept apart in m_setMask: a clear flag with its mask bit set is an explicit no, while a clear
// mask bit leaves the choice to the locale.
enum FlagBit : uint32_t { kUseGroupingFlag = 1, kLeadingZeroFlag = 2, kTrailingZerosFlag = 4 };

// The set bit of each integer attribute.
constexpr uint32_t kAttributeBits[] = {0x1, 0x2, 0x4, 0x2000, 0x4000, 0x8, 0x800, 0x1000};

// The locales whose negative and positive forms the script may not change.
constexpr std::string_view kFixedFormLocales[] = {"or-IN", "en-IN", "ml-IN", "kn-IN", "ur-IN"};

// The highest zero digit whose nine is still a code point: 0x10FFF6 + 9 = 0x10FFFF.
constexpr char32_t kLastDigitsType = 0x10FFF6;
constexpr size_t kAffixPieceLimit = 6;
constexpr size_t kExpandedAffixLimit = 190;
// Written as the second group size when a pattern names one size and no repeat. The integer part
// of a double has at most 309 digits, so a group of 1024 is never filled: with pattern "3",
// 1234567 becomes 1234,567 and gets no further separator.
constexpr int32_t kNoSecondaryGrouping = 1024;

// Surrogates, 0xFFFE and 0xFFFF cannot serve as the zero digit. The other nine digits are not
// tested here: 0xD7FF passes although its digit one would be the surrogate 0xD800, and
// substituteDigits refuses that digit when it comes up.
bool isAcceptedDigitsType(int32_t value)
{
    const char32_t c = char32_t(value);
    return c <= kLastDigitsType && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

// Negative values are turned away by setAttribute beforehand, so upper bounds are enough here. For
// the three form attributes the value is the index of a shape row, which applyShape later looks
// up.
bool isAcceptedValue(int32_t number, int32_t value)
{
    switch (number) {
    case NumberFormatRecord::kDigitsType: return isAcceptedDigitsType(value);
    case NumberFormatRecord::kNegativeNumberFormat: return value <= 4;
    case NumberFormatRecord::kNegativeCurrencyFormat: return value <= 15;
    case NumberFormatRecord::kPositiveCurrencyFormat: return value <= 3;
    default: return true;
    }
}

bool isFormAttribute(int32_t number)
{
    return number == NumberFormatRecord::kNegativeNumberFormat ||
           number == NumberFormatRecord::kNegativeCurrencyFormat ||
           number == NumberFormatRecord::kPositiveCurrencyFormat;
}

// One to nine characters: digits 1 to 9 between ";", the last may be "*".
bool isGroupingPattern(std::u16string_view pattern)
{
    // A final ";" has to be refused up front, because the loop accepts one at each odd position
    // and would let "3;" through. In "3;2;*" the sizes sit at positions 0, 2 and 4; "33" fails at
    // position 1.
    if (pattern.empty() || pattern.size() > 9 || pattern.back() == u';')
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (i % 2 == 1) {
            if (c != u';')
                return false;
        } else if (!(c >= u'1' && c <= u'9') && !(c == u'*' && i + 1 == pattern.size())) {
            return false;
        }
    }
    return true;
}

bool isIsoCode(std::u16string_view code)
{
    // Three ASCII capitals are required, so "usd" is refused. Whether the code names a real
    // currency is not checked.
    if (code.size() != 3)
        return false;
    for (char16_t c : code) {
        if (c < u'A' || c > u'Z')
            return false;
    }
    return true;
}

// setText cuts before it measures, so a value that begins with NUL counts as empty and is accepted
// just by the slots that allow empty text.
std::u16string_view cutAtNul(std::u16string_view text)
{
    const size_t nul = text.find(u'\0');
    return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

void appendCodePoint(std::u16string& text, char32_t c)
{
    // Code points above the 16-bit range become a surrogate pair. For 0x1D7CE the offset is
    // 0xD7CE: its upper bits 0x35 give 0xD835, and its lower ten bits 0x3CE give 0xDFCE.
    if (c >= 0x10000) {
        text += char16_t(0xD800 + ((c - 0x10000) >> 10));
        text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        text += char16_t(c);
    }
}

} // namespace

const NumberFormatRecord::TextSlot* NumberFormatRecord::slotOf(int32_t number)
{
    // Each row gives the attribute number, its bit in m_setMask, the greatest length, whether
    // empty text is allowed, and the platform property. The bits must differ from those in
    // kAttributeBits, since both sets share one mask. The number also indexes m_texts, whose 21
    // entries just reach kCurrencyIsoCode at 20. The grouping pattern's property is never used:
    // the pattern is built from, and written as, two integers.
    static const TextSlot kSlots[] = {
        {kDecimalSeparator, 0x10, 3, false, PlatformText::kDecimalSeparator},
        {kGroupingSeparator, 0x20, 3, true, PlatformText::kGroupingSeparator},
        {kNegativeSymbol, 0x400, 3, false, PlatformText::kMinusSign},
        {kCurrencySymbol, 0x40, 127, true, PlatformText::kCurrencySymbol},
        {kCurrencyDecimalSeparator, 0x100, 3, false, PlatformText::kCurrencyDecimalSeparator},
        {kCurrencyGroupingSeparator, 0x200, 3, true, PlatformText::kCurrencyGroupingSeparator},
        {kGroupingPattern, 0x80, 10, false, PlatformText::kZeroSymbol},
        {kCurrencyIsoCode, 0x8000, 3, false, PlatformText::kCurrencyCode},
    };
    for (const TextSlot& slot : kSlots) {
        if (slot.number == number)
            return &slot;
    }
    return nullptr;
}

std::unique_ptr<NumberFormatRecord> NumberFormatRecord::open(uint32_t kind, const LocaleRecord* requested,
                                                             LocaleStatus& status)
{
    status = kStatusNoError;
    if (kind != kNumber && kind != kCurrency) {
        status = kStatusIllegalArgumentError;
        return nullptr;
    }
    // The non-throwing form turns a failed allocation into a status for the caller.
    std::unique_ptr<NumberFormatRecord> record(new (std::nothrow) NumberFormatRecord);
    if (!record) {
        status = kStatusMemoryAllocationError;
        return nullptr;
    }
    // Kind and locales must be in place before the first platform formatter is made, since
    // freshPlatformFormatter reads both.
    record->m_kind = kind;
    if (!record->m_locales.open(requested, kNumberFormatKeyword, status))
        return nullptr;
    record->m_platform = record->freshPlatformFormatter();
    if (!record->m_platform) {
        raiseStatus(status, kStatusPlatformApiFailed);
        return nullptr;
    }
    if (kind == kCurrency)
        record->m_platform->setRoundingIncrement(0);
    // apply starts by clearing the status it is given. A separate one keeps whatever
    // m_locales.open reported, and the two are combined afterwards.
    LocaleStatus applyStatus = kStatusNoError;
    record->apply(applyStatus);
    raiseStatus(status, applyStatus);
    return isStatusError(status) ? nullptr : std::move(record);
}

std::unique_ptr<PlatformNumberFormatter> NumberFormatRecord::freshPlatformFormatter() const
{
    // Made anew on each call, so the result carries none of the script's overrides. Reading many
    // defaults in a row therefore builds as many formatters.
    return PlatformNumberFormatter::create(m_locales.platformLocale(), m_kind == kCurrency
                                                                           ? PlatformNumberFormatter::kCurrency
                                                                           : PlatformNumberFormatter::kDecimal);
}

// ---- Integer attributes ---------------------------------------------------------------

int32_t NumberFormatRecord::attribute(int32_t number, LocaleStatus& status) const
{
    status = kStatusNoError;
    if (number < kFractionalDigits || number > kPositiveCurrencyFormat) {
        status = kStatusIllegalArgumentError;
        return -1;
    }
    // Without its mask bit a member still holds its initial value, such as -1 for the fraction
    // digits, which must not be reported as a choice.
    if (!(m_setMask & kAttributeBits[number]))
        return platformDefault(number, status);
    switch (number) {
    case kFractionalDigits: return m_fractionalDigits;
    case kUseGrouping: return (m_flags & kUseGroupingFlag) != 0;
    case kDigitsType: return int32_t(m_digitsType);
    case kLeadingZero: return (m_flags & kLeadingZeroFlag) != 0;
    case kTrailingZeros: return (m_flags & kTrailingZerosFlag) != 0;
    case kNegativeNumberFormat: return m_negativeNumberFormat;
    case kNegativeCurrencyFormat: return m_negativeCurrencyFormat;
    default: return m_positiveCurrencyFormat;
    }
}

int32_t NumberFormatRecord::platformDefault(int32_t number, LocaleStatus& status) const
{
    if (isFormAttribute(number))
        return defaultShape(number, status);
    const std::unique_ptr<PlatformNumberFormatter> platform = freshPlatformFormatter();
    if (!platform) {
        status = kStatusPlatformApiFailed;
        return -1;
    }
    switch (number) {
    case kFractionalDigits: return platform->integer(Integer::kMaxFractionDigits);
    case kUseGrouping: return platform->integer(Integer::kUseGroupingSeparator) != 0;
    case kLeadingZero: return platform->integer(Integer::kMinIntegerDigits) != 0;
    // The answer is derived from two limits: a maximum and minimum of 2 and 2 mean that zeros are
    // kept, while 3 and 0 mean that they are dropped.
    case kTrailingZeros:
        return platform->integer(Integer::kMaxFractionDigits) == platform->integer(Integer::kMinFractionDigits);
    default: break;
    }
    // Just the digit set is left at this point. If the platform names no zero symbol, a decimal
    // formatter writes the number 0 and the first code point of its text is taken as the zero
    // digit.
    std::optional<std::u16string> zero = platform->text(PlatformText::kZeroSymbol);
    if (!zero || zero->empty()) {
        const std::unique_ptr<PlatformNumberFormatter> decimal =
            PlatformNumberFormatter::create(m_locales.platformLocale(), PlatformNumberFormatter::kDecimal);
        zero = decimal ? decimal->format(int64_t(0)) : std::nullopt;
    }
    if (!zero || zero->empty()) {
        status = kStatusPlatformApiFailed;
        return -1;
    }
    size_t units = 0;
    return int32_t(codePointAt(*zero, 0, units));
}

// The index of the row the platform's affixes make; 1 with status 12 for a
// shape the table does not have.
int32_t NumberFormatRecord::defaultShape(int32_t number, LocaleStatus& status) const
{
    const std::unique_ptr<PlatformNumberFormatter> platform = freshPlatformFormatter();
    if (!platform) {
        status = kStatusPlatformApiFailed;
        return -1;
    }
    const bool positive = number == kPositiveCurrencyFormat;
    // A missing affix counts as empty. Prefix and suffix are reduced to a shape text, with the
    // minus sign recognised by its own text, so the row can be found by what the platform writes
    // and not by a number.
    const std::u16string prefix =
        platform->text(positive ? PlatformText::kPositivePrefix : PlatformText::kNegativePrefix).value_or(u"");
    const std::u16string suffix =
        platform->text(positive ? PlatformText::kPositiveSuffix : PlatformText::kNegativeSuffix).value_or(u"");
    LocaleStatus minusStatus = kStatusNoError;
    const std::u16string minus = text(kNegativeSymbol, minusStatus);
    const FormatShape* row = FormatShapes::withText(shapeOfAffixes(prefix, suffix, minus));
    if (!row) {
        status = kStatusUnsupportedError;
        return 1;
    }
    return row->index;
}

void NumberFormatRecord::setAttribute(int32_t number, int32_t value, LocaleStatus& status)
{
    status = kStatusNoError;
    if (number < kFractionalDigits || number > kPositiveCurrencyFormat || value < 0) {
        status = kStatusIllegalArgumentError;
        return;
    }
    if (isFormAttribute(number)) {
        // The locale actually in use is compared, by its exact name, and not the requested one.
        // This test comes before the range test, so an out-of-range form on en-IN yields
        // kStatusUnsupportedError and not kStatusInvalidAttrValue.
        const std::string_view actual = m_locales.actual() ? m_locales.actual()->name() : std::string_view();
        for (std::string_view fixed : kFixedFormLocales) {
            if (actual == fixed) {
                status = kStatusUnsupportedError;
                return;
            }
        }
    }
    if (!isAcceptedValue(number, value)) {
        status = kStatusInvalidAttrValue;
        return;
    }
    const auto setFlag = [&](uint32_t flag) { m_flags = value ? m_flags | flag : m_flags & ~flag; };
    switch (number) {
    case kFractionalDigits: m_fractionalDigits = int16_t(uint16_t(uint32_t(value) & 0xFFFF)); break;
    case kUseGrouping: setFlag(kUseGroupingFlag); break;
    case kDigitsType: m_digitsType = uint32_t(value); break;
    case kLeadingZero: setFlag(kLeadingZeroFlag); break;
    case kTrailingZeros: setFlag(kTrailingZerosFlag); break;
    case kNegativeNumberFormat: m_negativeNumberFormat = value; break;
    case kNegativeCurrencyFormat: m_negativeCurrencyFormat = value; break;
    default: m_positiveCurrencyFormat = value; break;
    }
    // The bit has to be set before apply runs, because apply and the reads below it use a stored
    // value just when its bit is set.
    m_setMask |= kAttributeBits[number];
    apply(status);
}

// ---- Text attributes ------------------------------------------------------------------

std::u16string NumberFormatRecord::text(int32_t number, LocaleStatus& status) const
{
    status = kStatusNoError;
    const TextSlot* slot = slotOf(number);
    if (!slot) {
        status = kStatusIllegalArgumentError;
        return {};
    }
    if (m_setMask & slot->setBit)
        return m_texts[number];
    const std::unique_ptr<PlatformNumberFormatter> platform = freshPlatformFormatter();
    if (!platform) {
        status = kStatusPlatformApiFailed;
        return {};
    }
    // The pattern is assembled from the platform's two sizes, and the closing "*" repeats the last
    // one. Sizes 3 and 0 give "3;*", and sizes 3 and 2 give "3;2;*". applyCommon takes the same
    // notation apart again.
    if (number == kGroupingPattern) {
        const int32_t grouping = platform->integer(Integer::kGroupingSize);
        const int32_t secondary = platform->integer(Integer::kSecondaryGroupingSize);
        std::u16string pattern(1, char16_t(u'0' + grouping));
        if (secondary > 0) {
            pattern += u';';
            pattern += char16_t(u'0' + secondary);
        }
        return pattern + u";*";
    }
    std::optional<std::u16string> value = platform->text(slot->property);
    // A locale without a currency still gets an answer: XXX is the ISO 4217 code for no currency,
    // and U+00A4 below is the generic currency sign. Other missing texts are a platform failure.
    if (!value && number == kCurrencyIsoCode)
        return u"XXX";
    if (!value && number == kCurrencySymbol)
        return u"\u00A4";
    if (!value) {
        status = kStatusPlatformApiFailed;
        return {};
    }
    return *value;
}

void NumberFormatRecord::setText(int32_t number, std::u16string_view value, LocaleStatus& status)
{
    status = kStatusNoError;
    const TextSlot* slot = slotOf(number);
    value = cutAtNul(value);
    if (!slot || value.size() > slot->longest || (value.empty() && !slot->emptyAllowed) ||
        (number == kCurrencyIsoCode && !isIsoCode(value)) || (number == kGroupingPattern && !isGroupingPattern(value))) {
        status = kStatusIllegalArgumentError;
        return;
    }
    // A refused value leaves the stored text untouched. Once stored, the value stays even if apply
    // then fails, so later reads return it.
    m_texts[number] = std::u16string(value);
    m_setMask |= slot->setBit;
    apply(status);
}

// ---- Keeping the platform formatter in step -------------------------------------------

bool NumberFormatRecord::writeText(PlatformText property, const std::u16string& value, LocaleStatus& status)
{
    if (m_platform->setText(property, value))
        return true;
    status = kStatusPlatformApiFailed;
    return false;
}

// Each read has its own status, since a read starts by clearing it; the
// first failing read is the step's error.
bool NumberFormatRecord::readAttribute(int32_t number, int32_t& value, LocaleStatus& status) const
{
    LocaleStatus readStatus = kStatusNoError;
    value = attribute(number, readStatus);
    if (!isStatusError(readStatus))
        return true;
    status = readStatus;
    return false;
}

bool NumberFormatRecord::readText(int32_t number, std::u16string& value, LocaleStatus& status) const
{
    LocaleStatus readStatus = kStatusNoError;
    value = text(number, readStatus);
    if (!isStatusError(readStatus))
        return true;
    status = readStatus;
    return false;
}

void NumberFormatRecord::writeInteger(Integer property, int32_t value) { m_platform->setInteger(property, value); }

void NumberFormatRecord::apply(LocaleStatus& status)
{
    status = kStatusNoError;
    // A setter on a currency record always reinstalls the ISO code form. formatValue switches to
    // the symbol when a call asks for it.
    if (m_kind == kCurrency) {
        installCurrencyText(true, status);
        return;
    }
    // The shape is expanded with the record's current minus sign, so a changed sign also reaches
    // the prefix and suffix written here. If the script never chose a form, the platform's own
    // affixes stay.
    if (m_setMask & kAttributeBits[kNegativeNumberFormat]) {
        applyShape(kNegativeNumberShape, m_negativeNumberFormat, false, status);
        if (isStatusError(status))
            return;
    }
    for (const int32_t number : {int32_t(kDecimalSeparator), int32_t(kGroupingSeparator)}) {
        const TextSlot* slot = slotOf(number);
        if ((m_setMask & slot->setBit) && !writeText(slot->property, m_texts[number], status))
            return;
    }
    applyCommon(status);
}

void NumberFormatRecord::installCurrencyText(bool isoCode, LocaleStatus& status)
{
    // The status must hold no error on entry, because the second shape is skipped when it does.
    if (m_setMask & kAttributeBits[kNegativeCurrencyFormat])
        applyShape(kNegativeCurrencyShape, m_negativeCurrencyFormat, isoCode, status);
    if (!isStatusError(status) && (m_setMask & kAttributeBits[kPositiveCurrencyFormat]))
        applyShape(kPositiveCurrencyShape, m_positiveCurrencyFormat, isoCode, status);
    if (isStatusError(status))
        return;
    m_installedIsoCode = isoCode;
    // The ISO code and the symbol share one platform property, the currency symbol.
    // m_installedIsoCode records which of them it holds, so that formatValue can tell when to
    // replace it.
    std::u16string currency;
    if (!readText(isoCode ? kCurrencyIsoCode : kCurrencySymbol, currency, status))
        return;
    if (!writeText(PlatformText::kCurrencySymbol, currency, status))
        return;
    for (const int32_t number : {int32_t(kCurrencyDecimalSeparator), int32_t(kCurrencyGroupingSeparator)}) {
        const TextSlot* slot = slotOf(number);
        if ((m_setMask & slot->setBit) && !writeText(slot->property, m_texts[number], status))
            return;
    }
    applyCommon(status);
    if (!isStatusError(status))
        m_platform->setRoundingIncrement(0);
}

void NumberFormatRecord::applyCommon(LocaleStatus& status)
{
    // The reads below go through attribute() and text(), so unset attributes write the locale's
    // defaults back. That also undoes anything the formatter held before.
    int32_t useGrouping = 0;
    if (!readAttribute(kUseGrouping, useGrouping, status))
        return;
    writeInteger(Integer::kUseGroupingSeparator, useGrouping ? 1 : 0);
    if (m_setMask & slotOf(kNegativeSymbol)->setBit) {
        if (!writeText(PlatformText::kMinusSign, m_texts[kNegativeSymbol], status))
            return;
    }
    int32_t fractionDigits = 0;
    if (!readAttribute(kFractionalDigits, fractionDigits, status))
        return;
    writeInteger(Integer::kMaxFractionDigits, fractionDigits);
    int32_t leadingZero = 0;
    if (!readAttribute(kLeadingZero, leadingZero, status))
        return;
    writeInteger(Integer::kMinIntegerDigits, leadingZero ? 1 : 0);
    int32_t trailingZeros = 0;
    if (!readAttribute(kTrailingZeros, trailingZeros, status))
        return;
    // The minimum follows the maximum just written. With two fraction digits, 1.5 becomes 1.50
    // when trailing zeros are kept and stays 1.5 when they are not, as the minimum is then 0.
    writeInteger(Integer::kMinFractionDigits, trailingZeros ? fractionDigits : 0);
    int32_t digitsType = 0;
    if (!readAttribute(kDigitsType, digitsType, status))
        return;
    std::u16string zero;
    appendCodePoint(zero, char32_t(digitsType));
    if (!writeText(PlatformText::kZeroSymbol, zero, status))
        return;
    std::u16string pattern;
    if (!readText(kGroupingPattern, pattern, status))
        return;
    if (pattern.empty()) {
        status = kStatusPlatformApiFailed;
        return;
    }
    writeInteger(Integer::kGroupingSize, pattern[0] - u'0');
    // The second size is the third character of the pattern, and a "*" there repeats the first
    // size. "3;2;*" gives 3 and 2, "3;*" gives 3 and 3, and "3" alone keeps kNoSecondaryGrouping.
    int32_t secondary = kNoSecondaryGrouping;
    if (pattern.size() >= 3)
        secondary = (pattern[2] == u'*' ? pattern[0] : pattern[2]) - u'0';
    writeInteger(Integer::kSecondaryGroupingSize, secondary);
}

void NumberFormatRecord::applyShape(int32_t kind, int32_t index, bool isoCode, LocaleStatus& status)
{
    // A row's text holds prefix and suffix around "#". Without a "#" the whole text is the prefix,
    // and without a row both affixes are written empty.
    const FormatShape* row = FormatShapes::find(kind, index);
    const std::string_view shape = row ? row->text : std::string_view();
    const size_t hash = shape.find('#');
    const std::string_view pieces[2] = {
        hash == std::string_view::npos ? shape : shape.substr(0, hash),
        hash == std::string_view::npos ? std::string_view() : shape.substr(hash + 1),
    };
    std::u16string currency;
    std::u16string minus;
    if (!readText(isoCode ? kCurrencyIsoCode : kCurrencySymbol, currency, status) ||
        !readText(kNegativeSymbol, minus, status))
        return;
    std::u16string expanded[2];
    for (size_t i = 0; i < 2; ++i) {
        // Each sign in the piece stands for something to insert: with the ISO code USD, the pieces
        // "($" and ")" become "(USD" and ")". Characters not listed are dropped.
        for (char c : pieces[i].substr(0, kAffixPieceLimit)) {
            switch (c) {
            case ' ': expanded[i] += u' '; break;
            case '$': expanded[i] += currency; break;
            case '(':
            case ')': expanded[i] += char16_t(c); break;
            case '-': expanded[i] += minus; break;
            default: break;
            }
        }
        // An affix that grows too long is emptied, not shortened, so no part of a currency name or
        // sign is left behind.
        if (expanded[i].size() > kExpandedAffixLimit)
            expanded[i].clear();
    }
    const bool positive = kind == kPositiveCurrencyShape;
    if (writeText(positive ? PlatformText::kPositivePrefix : PlatformText::kNegativePrefix, expanded[0], status))
        writeText(positive ? PlatformText::kPositiveSuffix : PlatformText::kNegativeSuffix, expanded[1], status);
}

// ---- Formatting -----------------------------------------------------------------------

std::u16string NumberFormatRecord::substituteDigits(std::u16string text, LocaleStatus& status) const
{
    if (!(m_setMask & kAttributeBits[kDigitsType]))
        return text;
    // A default that cannot be read leaves the text as the platform wrote it, and the separate
    // status keeps that failure from the caller.
    LocaleStatus zeroStatus = kStatusNoError;
    const char32_t platformZero = char32_t(platformDefault(kDigitsType, zeroStatus));
    if (isStatusError(zeroStatus) || platformZero == m_digitsType)
        return text;
    std::u16string substituted;
    for (size_t i = 0; i < text.size();) {
        size_t units = 0;
        const char32_t c = codePointAt(text, i, units);
        // Digits are moved by their distance from the platform's zero: with zero "0" and a script
        // zero of 0x0660, "7" becomes 0x0667. Anything outside the platform's ten digits is copied
        // as it is, surrogate pairs whole.
        if (c >= platformZero && c <= platformZero + 9) {
            const char32_t digit = m_digitsType + (c - platformZero);
            if (digit > 0x10FFFF || (digit >= 0xD800 && digit <= 0xDFFF)) {
                status = kStatusInvalidCharFound;
                return {};
            }
            appendCodePoint(substituted, digit);
        } else {
            substituted.append(text, i, units);
        }
        i += units;
    }
    return substituted;
}

template <typename Value>
std::u16string NumberFormatRecord::formatValue(Value value, bool useCurrencySymbol, LocaleStatus& status)
{
    status = kStatusNoError;
    // Equality means a mismatch here, since one flag stands for the code and the other for the
    // symbol. Repeated calls with the same choice skip the reinstall.
    if (m_kind == kCurrency && m_installedIsoCode == useCurrencySymbol) {
        installCurrencyText(!useCurrencySymbol, status);
        if (isStatusError(status))
            return {};
    }
    std::optional<std::u16string> text = m_platform->format(value);
    if (!text) {
        status = kStatusPlatformApiFailed;
        return {};
    }
    return substituteDigits(std::move(*text), status);
}

std::u16string NumberFormatRecord::format(double value, bool useCurrencySymbol, LocaleStatus& status)
{
    // NaN is answered before the platform is involved, so its text is the same for each locale and
    // digit set.
    if (std::isnan(value))
        return u"NaN";
    return formatValue(value, useCurrencySymbol, status);
}

std::u16string NumberFormatRecord::format(int64_t value, bool useCurrencySymbol, LocaleStatus& status)
{
    return formatValue(value, useCurrencySymbol, status);
}

} // namespace coreplayer::globalization

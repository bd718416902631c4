/*
 * Finds a number or a currency amount in text, using the signs, separators and digits of a
 * NumberFormatRecord. The texts are read from the record once, then a reader tries one start
 * position after another until an attempt succeeds, and the result tells which part of the text
 * was used. Currency parsing builds on this: it lets the number be found without signs, then
 * judges what stands before and after it as a shape, which gives the sign and must fit the
 * record's configured form.
 */
#include "player/globalization/NumberParser.h"

#include <charconv>
#include <string>

#include "player/globalization/NumberShapes.h"

namespace coreplayer::globalization {

namespace {

using Record = NumberFormatRecord;

// The results for the leading and trailing sign are added, and a sum below zero means negative. A
// single minus gives -2 + 1 = -1, a pair of parentheses -1 - 1 = -2, and no sign 1 + 1 = 2. One
// parenthesis alone would give 0, which is not negative.
constexpr int32_t kSignFound = -2;
constexpr int32_t kParenthesisFound = -1;
constexpr int32_t kNoSign = 1;

// Tabs and line breaks are not in this set, so they are not skipped around a number.
bool isWhiteSpace(char16_t c)
{
    return c == 0x0020 || c == 0x00A0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// What one parse needs of its formatter, read once.
struct ParseTexts {
    std::u16string minus;
    std::u16string grouping;
    std::u16string decimal;
    int32_t negativeFormat = 1;
    char32_t digitsType = U'0';
};

// Each read clears the status it is given, so it has to be checked before the next one starts. The
// first failure stops the rest and is what the caller sees.
bool readParseTexts(const Record& record, ParseTexts& texts, LocaleStatus& status)
{
    LocaleStatus readStatus = kStatusNoError;
    texts.minus = record.text(Record::kNegativeSymbol, readStatus);
    if (!isStatusError(readStatus))
        texts.grouping = record.text(record.groupingSeparatorText(), readStatus);
    if (!isStatusError(readStatus))
        texts.decimal = record.text(record.decimalSeparatorText(), readStatus);
    if (!isStatusError(readStatus))
        texts.negativeFormat = record.attribute(Record::kNegativeNumberFormat, readStatus);
    if (!isStatusError(readStatus))
        texts.digitsType = char32_t(record.attribute(Record::kDigitsType, readStatus));
    if (isStatusError(readStatus)) {
        status = readStatus;
        return false;
    }
    return true;
}

class NumberReader {
public:
    NumberReader(std::u16string_view text, const ParseTexts& texts) : m_text(text), m_texts(texts) {}

    // One attempt from the position; the status of the attempt.
    LocaleStatus attempt(size_t start, ParseMode mode, ParsedNumber& parsed);

private:
    std::u16string_view leadingSignText() const
    {
        return m_texts.negativeFormat == 0 ? std::u16string_view(u"(") : std::u16string_view(m_texts.minus);
    }
    std::u16string_view trailingSignText() const
    {
        return m_texts.negativeFormat == 0 ? std::u16string_view(u")") : std::u16string_view(m_texts.minus);
    }
    int32_t signFoundCount() const { return m_texts.negativeFormat == 0 ? kParenthesisFound : kSignFound; }

    int32_t readLeadingSign();
    int32_t readTrailingSign();
    bool readDigit(std::string& ascii);
    bool isSpaceAt(size_t position) const;
    void skipWhiteSpace()
    {
        while (m_position < m_text.size() && isWhiteSpace(m_text[m_position]))
            ++m_position;
    }

    std::u16string_view m_text;
    // Held by reference, so the texts must outlive the reader.
    const ParseTexts& m_texts;
    size_t m_position = 0;
};

bool NumberReader::isSpaceAt(size_t position) const
{
    size_t units = 0;
    return position < m_text.size() && foldChar(codePointAt(m_text, position, units)) == U' ';
}

int32_t NumberReader::readLeadingSign()
{
    if (m_position < m_text.size() && isBidiMark(m_text[m_position]))
        ++m_position;
    // Forms 3 and 4 carry their sign after the number, so nothing is looked for in front. Forms 1
    // and 2 are the mirror case in readTrailingSign.
    if (m_texts.negativeFormat == 3 || m_texts.negativeFormat == 4)
        return kNoSign;
    size_t units = 0;
    if (!matchesFolded(m_text, m_position, leadingSignText(), units))
        return kNoSign;
    m_position += units;
    if (isSpaceAt(m_position))
        ++m_position;
    return signFoundCount();
}

int32_t NumberReader::readTrailingSign()
{
    if (m_position < m_text.size() && isBidiMark(m_text[m_position]))
        ++m_position;
    if (m_texts.negativeFormat == 1 || m_texts.negativeFormat == 2)
        return kNoSign;
    size_t units = 0;
    if (matchesFolded(m_text, m_position, trailingSignText(), units)) {
        m_position += units;
        return signFoundCount();
    }
    // One space may stand between number and sign, as in "12 -". It is consumed together with the
    // sign, so a space with no sign behind it stays unread here.
    if (isSpaceAt(m_position) && matchesFolded(m_text, m_position + 1, trailingSignText(), units)) {
        m_position += 1 + units;
        return signFoundCount();
    }
    return kNoSign;
}

bool NumberReader::readDigit(std::string& ascii)
{
    if (m_position >= m_text.size())
        return false;
    size_t units = 0;
    const char32_t c = foldChar(codePointAt(m_text, m_position, units));
    int32_t digit = -1;
    // ASCII digits are accepted whatever the record's digit set is. Both kinds are collected as
    // ASCII, which is what the conversion at the end of attempt needs.
    if (c >= U'0' && c <= U'9')
        digit = int32_t(c - U'0');
    else if (c >= m_texts.digitsType && c <= m_texts.digitsType + 9)
        digit = int32_t(c - m_texts.digitsType);
    if (digit < 0)
        return false;
    ascii += char('0' + digit);
    m_position += units;
    return true;
}

LocaleStatus NumberReader::attempt(size_t start, ParseMode mode, ParsedNumber& parsed)
{
    // Setting the position anew lets one reader serve all start positions. The output is written
    // on success alone.
    m_position = start;
    std::string ascii;
    if (mode == ParseMode::kStrict)
        skipWhiteSpace();
    const int32_t leading = mode == ParseMode::kCurrency ? kNoSign : readLeadingSign();

    size_t digits = 0;
    while (readDigit(ascii)) {
        ++digits;
        size_t units = 0;
        if (!m_texts.grouping.empty() && matchesFolded(m_text, m_position, m_texts.grouping, units)) {
            // A separator counts just when a digit follows, otherwise it is given back: "12,x"
            // ends at index 2, before the comma. Group sizes are not checked, so "1,23" reads as
            // 123.
            const size_t before = m_position;
            m_position += units;
            std::string probe;
            if (!readDigit(probe)) {
                m_position = before;
                break;
            }
            ascii += probe;
            ++digits;
        }
    }
    size_t units = 0;
    if (digits > 0 && !m_texts.decimal.empty() && matchesFolded(m_text, m_position, m_texts.decimal, units)) {
        m_position += units;
        ascii += '.';
        while (readDigit(ascii)) {
        }
    }

    int32_t trailing = kNoSign;
    if (mode != ParseMode::kCurrency && digits > 0) {
        const size_t beforeSign = m_position;
        trailing = readTrailingSign();
        // An opened parenthesis must be closed. For "(12" the attempt at 0 fails here, and the
        // next one, at 1, returns 12 with start index 1.
        if (m_texts.negativeFormat == 0 && leading == kParenthesisFound && trailing != kParenthesisFound)
            return kStatusParseError;
        // A closing parenthesis without an opening one is not part of the number: "12)" gives 12
        // and ends at index 2.
        if (m_texts.negativeFormat == 0 && leading != kParenthesisFound && trailing == kParenthesisFound) {
            m_position = beforeSign;
            trailing = kNoSign;
        }
        if (mode == ParseMode::kStrict)
            skipWhiteSpace();
    }
    if (digits == 0)
        return kStatusParseError;

    double value = 0;
    // from_chars ignores the process locale and expects ".", which is why the record's decimal
    // separator was replaced. A value out of range for double also ends as a parse error.
    const auto converted = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (converted.ec != std::errc())
        return kStatusParseError;
    parsed.value = leading + trailing < 0 ? -value : value;
    // The start is where the attempt began, before any skipped white space. In strict mode " 12 "
    // therefore gives 0 and 4.
    parsed.startIndex = int32_t(start);
    parsed.endIndex = int32_t(m_position);
    return kStatusNoError;
}

} // namespace

ParsedNumber parseNumberText(const NumberFormatRecord& record, std::u16string_view text, ParseMode mode,
                             LocaleStatus& status)
{
    status = kStatusNoError;
    ParsedNumber parsed;
    if (text.empty()) {
        status = kStatusIllegalArgumentError;
        return parsed;
    }
    if (text[0] == u'\0') {
        status = kStatusParseError;
        return parsed;
    }
    ParseTexts texts;
    if (!readParseTexts(record, texts, status))
        return parsed;
    NumberReader reader(text, texts);
    // If no start position succeeds, the status of the last attempt remains and the default result
    // is returned.
    for (size_t start = 0; start < text.size(); ++start) {
        ParsedNumber attempt;
        status = reader.attempt(start, mode, attempt);
        if (status == kStatusNoError)
            return attempt;
    }
    return parsed;
}

ParsedCurrency parseCurrencyText(const NumberFormatRecord& record, std::u16string_view text, LocaleStatus& status)
{
    status = kStatusNoError;
    ParsedCurrency result;
    if (text.empty()) {
        status = kStatusIllegalArgumentError;
        return result;
    }
    size_t first = 0;
    size_t end = text.size();
    while (first < end && isWhiteSpace(text[first]))
        ++first;
    while (end > first && isWhiteSpace(text[end - 1]))
        --end;
    const std::u16string_view trimmed = text.substr(first, end - first);
    // Text made up of white space alone is empty after trimming, so this call reports
    // kStatusIllegalArgumentError.
    const ParsedNumber number = parseNumberText(record, trimmed, ParseMode::kCurrency, status);
    if (status != kStatusNoError)
        return result;

    LocaleStatus readStatus = kStatusNoError;
    const std::u16string minus = record.text(NumberFormatRecord::kNegativeSymbol, readStatus);
    // The indexes refer to the trimmed text. In "USD 12" the number runs from 4 to 6, which leaves
    // the prefix "USD " and an empty suffix.
    const std::u16string_view prefix = trimmed.substr(0, size_t(number.startIndex));
    const std::u16string_view suffix = trimmed.substr(size_t(number.endIndex));
    const AffixShape prefixShape = shapeOfAffix(prefix, minus);
    const AffixShape suffixShape = shapeOfAffix(suffix, minus);
    const FormatShape* parsedRow = FormatShapes::withText(prefixShape.shape + "#" + suffixShape.shape);
    if (!parsedRow) {
        status = kStatusParseError;
        return result;
    }
    // Text without a currency may match a plain number row, so both negative kinds count.
    const bool negative = parsedRow->kind == kNegativeCurrencyShape || parsedRow->kind == kNegativeNumberShape;
    const int32_t configured = record.attribute(
        negative ? NumberFormatRecord::kNegativeCurrencyFormat : NumberFormatRecord::kPositiveCurrencyFormat,
        readStatus);
    const FormatShape* configuredRow =
        FormatShapes::find(negative ? kNegativeCurrencyShape : kPositiveCurrencyShape, configured);
    // The text need not have exactly the configured form; it is enough that the two rows share one
    // compatibility bit.
    if (isStatusError(readStatus) || !configuredRow || !(configuredRow->compatibility & parsedRow->compatibility)) {
        status = kStatusParseError;
        return result;
    }
    // Currency mode reads no signs, so the number is not negative yet and the shape alone decides.
    // The currency found is returned without being compared with the record's own.
    result.value = negative ? -number.value : number.value;
    if (prefixShape.hasRun())
        result.currency = prefix.substr(prefixShape.runStart, prefixShape.runEnd - prefixShape.runStart);
    else if (suffixShape.hasRun())
        result.currency = suffix.substr(suffixShape.runStart, suffixShape.runEnd - suffixShape.runStart);
    return result;
}

} // namespace coreplayer::globalization

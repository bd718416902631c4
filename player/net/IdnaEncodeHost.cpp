/*
 * Converts a UTF-16 host name to ASCII one label at a time. idnaEncodeHost checks the arguments,
 * clears the output and hands over to domainToAscii, which cuts the host at its separators and
 * passes the non-empty pieces to labelToAscii. There a pure ASCII label is checked by local rules
 * and copied, while others go through ICU. The first label that fails ends the conversion; its
 * code travels back up unchanged to become *detail, and the partly written output is wiped.
 */
#include "player/net/IdnaEncodeHost.h"

#include <unicode/uidna.h>

#include <cstring>

namespace coreplayer {

namespace {

constexpr int32_t kLabelCapacity = 256;
constexpr int32_t kLongestLabel = 63;

bool isSeparator(char16_t unit)
{
    return unit == u'.' || unit == 0x3002 || unit == 0xFF0E || unit == 0xFF61;
}

// Letters, digits and "-" only: everything below "-", ".", "/", ":" to
// "@", "[" to "`" and "{" to DEL is outside.
bool outsideHostRules(char16_t unit)
{
    return unit < u'-' || unit == u'.' || unit == u'/' || (unit >= u':' && unit <= u'@')
           || (unit >= u'[' && unit <= u'`') || (unit >= u'{' && unit <= 0x7F);
}

// Needs a count of at least 1, as it reads label[0] and label[count - 1]; domainToAscii skips
// empty labels. Characters are tested before hyphens and length, so 70 units containing "_" give
// kIdnaOutsideHostRules, not kIdnaLabelLength.
int32_t checkAsciiLabel(const char16_t* label, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (outsideHostRules(label[i]))
            return kIdnaOutsideHostRules;
    }
    if (label[0] == u'-' || label[count - 1] == u'-')
        return kIdnaHyphenAtEnd;
    return count > kLongestLabel ? kIdnaLabelLength : kIdnaOk;
}

bool brokenSurrogates(const char16_t* label, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const bool high = label[i] >= 0xD800 && label[i] <= 0xDBFF;
        const bool low = label[i] >= 0xDC00 && label[i] <= 0xDFFF;
        // A low surrogate met here has no high one before it, since the step below skips the
        // second half of a good pair: D83D DE00 passes, DE00 alone does not.
        if (low)
            return true;
        if (high) {
            if (i + 1 >= count || label[i + 1] < 0xDC00 || label[i + 1] > 0xDFFF)
                return true;
            ++i;
        }
    }
    return false;
}

int32_t detailOf(uint32_t errors)
{
    // Several bits can be set at once, so the order of these tests decides which one is reported.
    // Bits not named here fall through to the last line.
    if (errors & (UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN))
        return kIdnaHyphenAtEnd;
    if (errors & (UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG))
        return kIdnaLabelLength;
    if (errors & (UIDNA_ERROR_PUNYCODE | UIDNA_ERROR_INVALID_ACE_LABEL))
        return kIdnaAlreadyEncoded;
    if (errors & UIDNA_ERROR_BIDI)
        return kIdnaBidiRule;
    return kIdnaOutsideHostRules;
}

const UIDNA* uts46()
{
    // Made once; the processing object is only read afterwards.
    static const UIDNA* processing = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* made = uidna_openUTS46(UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ
                                          | UIDNA_NONTRANSITIONAL_TO_ASCII,
                                      &status);
        // A failed open leaves null for the life of the process, because the static is initialised
        // once and not tried again.
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return processing;
}

bool beginsEncoded(const char16_t* label, int32_t count)
{
    return count >= 4 && label[0] == u'x' && label[1] == u'n' && label[2] == u'-' && label[3] == u'-';
}

// The label's ASCII form into output (kLabelCapacity bytes); its length in *length.
int32_t labelToAscii(const char16_t* label, int32_t count, char* output, int32_t* length)
{
    if (count > kIdnaMaximumLabel)
        return kIdnaTooLong;
    bool ascii = true;
    for (int32_t i = 0; i < count; ++i)
        ascii = ascii && label[i] <= 0x7F;
    if (ascii) {
        const int32_t checked = checkAsciiLabel(label, count);
        if (checked != kIdnaOk)
            return checked;
        for (int32_t i = 0; i < count; ++i)
            output[i] = char(label[i]);
        *length = count;
        return kIdnaOk;
    }
    if (brokenSurrogates(label, count))
        return kIdnaBrokenSurrogate;
    if (beginsEncoded(label, count))
        return kIdnaAlreadyEncoded;
    const UIDNA* processing = uts46();
    if (!processing)
        return kIdnaOutsideHostRules;
    UChar encoded[kLabelCapacity];
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = uidna_labelToASCII(processing, reinterpret_cast<const UChar*>(label), count, encoded,
                                               kLabelCapacity, &info, &status);
    // Faults in the label itself arrive in info.errors while status still reports success, so both
    // have to be looked at.
    if (U_FAILURE(status))
        return status == U_BUFFER_OVERFLOW_ERROR ? kIdnaTooLong : kIdnaOutsideHostRules;
    if (info.errors != 0)
        return detailOf(info.errors);
    if (written < 1 || written > kLongestLabel)
        return kIdnaLabelLength;
    for (int32_t i = 0; i < written; ++i)
        output[i] = char(encoded[i]);
    *length = written;
    return kIdnaOk;
}

int32_t domainToAscii(const char16_t* host, int32_t count, char* output, int32_t capacity, int32_t* length)
{
    // Demanding the full kIdnaMaximumHost of room here lets the tests below compare with that
    // constant alone.
    if (count > kIdnaMaximumHost || capacity < kIdnaMaximumHost)
        return kIdnaTooLong;
    int32_t written = 0;
    int32_t start = 0;
    // Runs one past the end so that a last label without a separator after it is converted too.
    // "a..b." writes "a", two dots, "b" and a dot: five bytes.
    for (int32_t i = 0; i <= count; ++i) {
        if (i < count && !isSeparator(host[i]))
            continue;
        if (i > start) {
            char label[kLabelCapacity];
            int32_t labelLength = 0;
            const int32_t converted = labelToAscii(host + start, i - start, label, &labelLength);
            if (converted != kIdnaOk)
                return converted;
            if (written + labelLength > kIdnaMaximumHost)
                return kIdnaTooLong;
            std::memcpy(output + written, label, size_t(labelLength));
            written += labelLength;
        }
        if (i < count) {
            if (written + 1 > kIdnaMaximumHost)
                return kIdnaTooLong;
            output[written++] = '.';
        }
        start = i + 1;
    }
    *length = written;
    return kIdnaOk;
}

} // namespace

int32_t idnaEncodeHost(const char16_t* host, int32_t count, char* output, int32_t* length, int32_t* detail)
{
    if (!host || !output || !length || !detail)
        return kIdnaBadArgument;
    // Cleared before count and capacity are judged, so a refusal for either still leaves no old
    // text behind.
    if (*length > 0)
        std::memset(output, 0, size_t(*length));
    if (count <= 0 || *length < kIdnaMinimumCapacity)
        return kIdnaBadArgument;
    *detail = kIdnaOk;
    int32_t written = 0;
    const int32_t converted = domainToAscii(host, count, output, *length, &written);
    if (converted != kIdnaOk) {
        std::memset(output, 0, size_t(*length));
        *detail = converted;
        return kIdnaFailed;
    }
    *length = written;
    // No terminator is added: a result shorter than the capacity is followed by zeros from the
    // clearing, one that fills it is not.
    return kIdnaOk;
}

} // namespace coreplayer

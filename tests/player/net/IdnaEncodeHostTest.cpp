/*
 * Hosts are encoded through the encode() helper and judged by outside references where there are
 * any: libidn2's lookup for whole hosts and the RFC 3492 samples for single labels. Plain ASCII
 * hosts and error details are compared with fixed expectations instead. utf16() and judged() start
 * from the same UTF-8 literal, so both encoders see the same host. The last test calls
 * idnaEncodeHost directly, because encode() cannot pass a null host.
 */
#include <gtest/gtest.h>

#include <idn2.h>
#include <unicode/unistr.h>

#include <string>

#include "player/net/IdnaEncodeHost.h"

namespace coreplayer {
namespace {

// On success text is the whole encoded host; on failure it is only the first byte of the output
// buffer.
struct Encoded {
    int32_t result;
    int32_t detail;
    std::string text;
};

Encoded encode(const std::u16string& host, int32_t capacity = kIdnaMaximumHost)
{
    // The '?' filling makes it visible whether a failing call wrote to the buffer at all.
    std::string output(size_t(capacity), '?');
    // The length goes in as the buffer's capacity and comes out as the number of bytes written.
    int32_t length = capacity;
    int32_t detail = -1;
    const int32_t result = idnaEncodeHost(host.data(), int32_t(host.size()), output.data(), &length, &detail);
    return {result, detail, result == kIdnaOk ? output.substr(0, size_t(length)) : output.substr(0, 1)};
}

std::u16string utf16(const std::string& utf8)
{
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    // The buffer belongs to the local UnicodeString, so its units are copied before it goes out of
    // scope.
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), size_t(text.length()));
}

// libidn2's lookup under UTS 46, non-transitional.
std::string judged(const std::string& utf8)
{
    char* output = nullptr;
    // The non-transitional flag keeps "ß" as a letter of its own instead of mapping it to "ss",
    // which decides the "straße.de" row. The library allocates the result, so it is copied and
    // then released with idn2_free. A refusal returns a text with spaces and brackets, which no
    // encoded host can equal.
    if (idn2_lookup_u8(reinterpret_cast<const uint8_t*>(utf8.c_str()), reinterpret_cast<uint8_t**>(&output),
                       IDN2_NONTRANSITIONAL)
        != IDN2_OK)
        return "(refused by the judge)";
    std::string text(output);
    idn2_free(output);
    return text;
}

TEST(IdnaEncodeHostTest, HostsWithNonAsciiLabelsEncodeAsTheJudgesLookupDoes)
{
    // The capital "BÜCHER" has to fold to lower case and encode like "bücher". The last row puts a
    // label that is already encoded next to one that is not.
    const char* hosts[] = {
        "ü",
        "bücher.example",
        "BÜCHER.example",
        "straße.de",
        "ελληνικά.gr",
        "日本語.jp",
        "mañana.com",
        "xn--bcher-kva.bücher",
    };
    for (const char* host : hosts) {
        SCOPED_TRACE(host);
        const Encoded encoded = encode(utf16(host));
        EXPECT_EQ(encoded.result, kIdnaOk);
        EXPECT_EQ(encoded.text, judged(host));
    }
}

// RFC 3492's samples of Punycode, in lower case: a label of only
// non-ASCII characters is "xn--" and its Punycode.
TEST(IdnaEncodeHostTest, ALabelOfNonAsciiCharactersIsItsPunycode)
{
    struct Sample {
        const char* label;
        const char* punycode;
    };
    const Sample samples[] = {
        {"他们为什么不说中文", "ihqwcrb4cv8a8dqg056pqjye"},
        {"他們爲什麽不說中文", "ihqwctvzc91f659drss3x8bo0yb"},
        {"למההםפשוטלאמדבריםעברית", "4dbcagdahymbxekheh6e0a7fei0b"},
        {"なぜみんな日本語を話してくれないのか", "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
        {"почемужеонинеговорятпорусски", "b1abfaaepdrnnbgefbadotcwatmq2g4l"},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.punycode);
        const Encoded encoded = encode(utf16(sample.label));
        EXPECT_EQ(encoded.result, kIdnaOk);
        // With no ASCII characters in the label, Punycode has no delimiter hyphen, so the digits
        // follow the prefix directly.
        EXPECT_EQ(encoded.text, std::string("xn--") + sample.punycode);
    }
}

TEST(IdnaEncodeHostTest, AsciiLabelsAndEveryDotStayAsTheyAre)
{
    struct Case {
        std::u16string host;
        std::string ascii;
    };
    // An ASCII label keeps its capitals, and empty labels survive. The first 13 characters of the
    // judged host are "xn--bcher-kva", its first label. U+3002, U+FF0E and U+FF61 separate labels
    // too and come out as ".".
    const Case cases[] = {
        {u"Example.COM", "Example.COM"},
        {u"bücher.", judged("bücher.example").substr(0, 13) + "."},
        {u"a..b", "a..b"},
        {u"a..bücher", "a.." + judged("bücher")},
        {u".", "."},
        {u"a\u3002b\uFF0Ec\uFF61d", "a.b.c.d"},
        {u"192.168.0.1", "192.168.0.1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.ascii);
        const Encoded encoded = encode(test.host);
        EXPECT_EQ(encoded.result, kIdnaOk);
        EXPECT_EQ(encoded.text, test.ascii);
    }
}

TEST(IdnaEncodeHostTest, ALabelOutsideTheRulesFailsWithWhatWasWrong)
{
    struct Case {
        const char* name;
        std::u16string host;
        int32_t detail;
    };
    // A label may have 63 letters; 64 is a label length error, while 129 units or a host of 1025
    // units is reported as too long. A no-break space maps to a plain space, so it breaks the host
    // rules as one does. A row whose detail is kIdnaOk expects success.
    const Case cases[] = {
        {"64 letters", std::u16string(64, u'a') + u".com", kIdnaLabelLength},
        {"63 letters, then another label", std::u16string(63, u'a') + u".c-d", kIdnaOk},
        {"leading hyphen", u"-abc.com", kIdnaHyphenAtEnd},
        {"trailing hyphen", u"abc-.com", kIdnaHyphenAtEnd},
        {"non-ASCII with a leading hyphen", u"-bücher", kIdnaHyphenAtEnd},
        {"underscore", u"a_b", kIdnaOutsideHostRules},
        {"space", u"a b", kIdnaOutsideHostRules},
        {"non-ASCII label already encoded", u"xn--bücher.com", kIdnaAlreadyEncoded},
        {"no-break space", u"a\u00A0b.com", kIdnaOutsideHostRules},
        {"no-break space beside a letter beyond ASCII", u"é\u00A0b", kIdnaOutsideHostRules},
        {"lone low surrogate", u"a\xDC00", kIdnaBrokenSurrogate},
        {"high surrogate without its pair", u"\xD800z", kIdnaBrokenSurrogate},
        {"right-to-left mixed with left-to-right", u"\u05D0a", kIdnaBidiRule},
        {"label of 129 units", std::u16string(129, u'a'), kIdnaTooLong},
        {"host beyond 1024 units", std::u16string(1025, u'.'), kIdnaTooLong},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Encoded encoded = encode(test.host);
        EXPECT_EQ(encoded.result, test.detail == kIdnaOk ? kIdnaOk : kIdnaFailed);
        if (test.detail != kIdnaOk) {
            EXPECT_EQ(encoded.detail, test.detail);
            // A failure must leave an empty C string: the first '?' has become a NUL.
            EXPECT_EQ(encoded.text, std::string(1, '\0'));
        }
    }
}

TEST(IdnaEncodeHostTest, MissingArgumentsOrTooSmallABufferAreRefused)
{
    char output[kIdnaMaximumHost];
    // The capacity is ample here, so the next two refusals can only come from the null host and
    // the zero length.
    int32_t length = sizeof output;
    int32_t detail = 0;
    EXPECT_EQ(idnaEncodeHost(nullptr, 1, output, &length, &detail), kIdnaBadArgument);
    EXPECT_EQ(idnaEncodeHost(u"a", 0, output, &length, &detail), kIdnaBadArgument);
    length = kIdnaMinimumCapacity - 1;
    EXPECT_EQ(idnaEncodeHost(u"a", 1, output, &length, &detail), kIdnaBadArgument);
    // The host's own step asks for a whole host's room.
    length = kIdnaMinimumCapacity;
    EXPECT_EQ(idnaEncodeHost(u"a", 1, output, &length, &detail), kIdnaFailed);
    EXPECT_EQ(detail, kIdnaTooLong);
}

} // namespace
} // namespace coreplayer

// Header blocks as a text: how each form is read, the names and joined
// values it answers, and which blocks count as simple requests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/HttpHeaders.h"

namespace coreplayer {
namespace {

// Each test walks a table of header blocks, builds an HttpHeaders from a row's text and form, and
// compares the answers with the row's expectations. Every table has its own row struct, and no
// state passes from one test to another. Output variables start with a stale or opposite value, so
// a call that leaves them untouched shows up as a failure. SCOPED_TRACE names the failing row by
// its text.
struct HeaderFormCase {
    const char* text;
    int form;
    const char* stored;
};

TEST(HttpHeaders, EachFormStoresItsTextEndingInALineBreak)
{
    // A line break is added only where the text lacks one, so "A: 1" gains "\r\n" while "A: 1\n"
    // keeps its single LF. kAfterFirstLine drops the first line and the blank line after it, which
    // leaves nothing when no header follows. Form 3, an empty text and a null text all store an
    // empty string.
    const HeaderFormCase cases[] = {
        {"A: 1", HttpHeaders::kHeaderLines, "A: 1\r\n"},
        {"A: 1\n", HttpHeaders::kHeaderLines, "A: 1\n"},
        {"text/plain", HttpHeaders::kContentType, "Content-Type: text/plain\r\n"},
        {"HTTP/1.1 200 OK\r\n\r\nA: 1\r\nB: 2", HttpHeaders::kAfterFirstLine, "A: 1\r\nB: 2\r\n"},
        {"text/plain\nA: 1\r\n", HttpHeaders::kAfterFirstLine, "A: 1\r\n"},
        {"HTTP/1.1 200 OK\r\n\r\n", HttpHeaders::kAfterFirstLine, ""},
        {"HTTP/1.1 200 OK", HttpHeaders::kAfterFirstLine, ""},
        {"A: 1", 3, ""},
        {"", HttpHeaders::kContentType, ""},
        {nullptr, HttpHeaders::kHeaderLines, ""},
    };
    for (const HeaderFormCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "<null>");
        const HttpHeaders headers(c.text, c.form);
        EXPECT_EQ(c.stored, headers.text());
        EXPECT_EQ(*c.stored != 0, headers.hasHeaders());
        EXPECT_EQ(c.stored, HttpHeaders(headers).text());
    }
}

struct HeaderNamesCase {
    const char* text;
    bool answered;
    std::vector<std::string> names;
};

TEST(HttpHeaders, NamesAreTheTextBeforeEachColonAndNoneWhenTheLastLineLacksOne)
{
    // A name runs from the end of the previous line to the next colon, even across a line break,
    // so "A\r\nB: 2" gives the single name "A\r\nB". A second colon belongs to the value, as in
    // "B: 2:3".
    const HeaderNamesCase cases[] = {
        {"A: 1\r\nB: 2:3\r\n", true, {"A", "B"}},
        {"A: 1\n\r\n\rB: 2", true, {"A", "B"}},
        {"A\r\nB: 2\r\n", true, {"A\r\nB"}},
        {"A: 1\r\nB\r\n", false, {}},
        {"", false, {}},
    };
    for (const HeaderNamesCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows answered with false expect an empty list, so a refusal must clear this entry
        // too.
        std::vector<std::string> names{"stale"};
        EXPECT_EQ(c.answered, HttpHeaders(c.text, HttpHeaders::kHeaderLines).headerNames(names));
        EXPECT_EQ(c.names, names);
    }
}

struct HeaderValueCase {
    const char* text;
    const char* name;
    const char* value; // null: not found
};

TEST(HttpHeaders, ValuesOfEveryLineOfTheNameAreJoined)
{
    // Blanks before a value are dropped and those after it kept: "\t  v w " gives "v w ". LF ends
    // a line but a lone CR does not, so B is missed in "A: 1\rB: 2\r". A header with nothing after
    // its colon is found, with an empty value.
    const HeaderValueCase cases[] = {
        {"Set-Cookie: a=1\r\nX: y\r\nset-cookie: b=2\r\n", "Set-Cookie", "a=1, b=2"},
        {"X-A:\t  v w \r\n", "x-a", "v w "},
        {"Content-Type-X: a\r\n", "Content-Type", nullptr},
        {" Content-Type: a\r\n", "Content-Type", nullptr},
        {"A: 1\rB: 2\r", "B", nullptr},
        {"A: 1\nB: 2\r", "B", "2"},
        {"A:\r\n", "A", ""},
        {"", "A", nullptr},
    };
    for (const HeaderValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string value = "stale";
        const bool found = HttpHeaders(c.text, HttpHeaders::kHeaderLines).value(c.name, value);
        EXPECT_EQ(c.value != nullptr, found);
        if (c.value)
            EXPECT_EQ(c.value, value);
    }
}

struct SimpleRequestCase {
    const char* text;
    bool simple;
    bool multipart;
};

TEST(HttpHeaders, SimpleRequestsCarryOnlyTheAllowedHeadersAndContentTypes)
{
    // An allowed media type may be followed by ";" or a non-ASCII byte, but not by a letter or a
    // hyphen, which would make it another type.
    const SimpleRequestCase cases[] = {
        {"", true, false},
        {"Accept: x/y\r\nAccept-Language: en\r\ncontent-language: de\r\n", true, false},
        {"Content-Type: text/plain", true, false},
        {"Content-Type: TEXT/PLAIN", true, false},
        {"Content-Type: text/plain;charset=UTF-8", true, false},
        {"Content-Type: text/plainx", false, false},
        {"Content-Type: text/plain-x", false, false},
        {"Content-Type: text/plain\xc3\xa9", true, false},
        {"Content-Type: \t multipart/form-data; boundary=b", true, true},
        {"Content-Type: application/x-www-form-urlencoded", true, false},
        {"Content-Type: application/json", false, false},
        {"Accept-Charset: utf-8", false, false},
        {"Accept: x\r\nX-Custom: 1\r\n", false, false},
    };
    for (const SimpleRequestCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the opposite value proves that the call writes the flag for simple
        // requests; for the others it is not compared.
        bool multipart = !c.multipart;
        EXPECT_EQ(c.simple, HttpHeaders(c.text, HttpHeaders::kHeaderLines).isSimpleRequest(multipart));
        if (c.simple)
            EXPECT_EQ(c.multipart, multipart);
    }
}

} // namespace
} // namespace coreplayer

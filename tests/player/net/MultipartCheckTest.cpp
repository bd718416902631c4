// Which POST bodies are refused as forged uploads: a body that claims to be
// multipart must be well formed and hold only plain form fields. Bodies are
// bytes: NUL bytes neither end them nor hide what follows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/MultipartCheck.h"
#include "player/net/RegexText.h"

namespace coreplayer {
namespace {

using namespace std::string_literals;

// Bodies are put together by form() or written out by hand, then passed with their length to
// isSuspiciousMultipart next to a content type. The RegexText tests check the byte-based escape,
// search, capture, split and replace functions separately. Both halves work on pointer and length,
// so texts with NUL bytes run through them. The field constants end in a line break, because the
// delimiter that follows a part must start a line.
const std::string kFieldA = "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
const std::string kFieldB = "Content-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n";

// With boundary B and kFieldA the result is "preamble", "--B", the field, "--B--" and "epilogue",
// each delimiter on a line of its own. The well-formed rows pass with both outer texts in place,
// so text before the first delimiter and after the closing line is allowed. A part that does not
// end in "\r\n" would glue the next delimiter to its value.
std::string form(const std::string& boundary, const std::vector<std::string>& parts)
{
    std::string body = "preamble\r\n";
    for (const std::string& part : parts)
        body += "--" + boundary + "\r\n" + part;
    return body + "--" + boundary + "--\r\nepilogue";
}

struct MultipartCase {
    const char* name;
    const char* contentType;
    // A std::string, since the rows with the s suffix hold NUL bytes at which a C string would
    // end.
    std::string body;
    bool suspicious;
};

TEST(MultipartCheck, RefusesMalformedBodiesAndFileParts)
{
    const char* type = "multipart/form-data; boundary=B";
    // The content type is judged first: text/plain passes even with a file part, but a missing or
    // empty type is refused. With the boundary "----" a delimiter is six dashes and the closing
    // one eight, so the whole line has to be read to tell them apart. "x--B" and "--Bogus" contain
    // the delimiter but are not delimiter lines, which leaves those bodies without an opening one.
    // A file name is found even on a folded line or behind a NUL.
    const MultipartCase cases[] = {
        {"plain text is never checked", "text/plain", form("B", {"Content-Disposition: form-data; filename=\"x\"\r\n\r\nv\r\n"}), false},
        {"well-formed form", type, form("B", {kFieldA, kFieldB}), false},
        {"type words in any case", "MULTIPART/form-data; BOUNDARY=B", form("B", {kFieldA}), false},
        {"part without headers", type, form("B", {"\r\nvalue\r\n"}), false},
        {"quoted boundary with a space", "multipart/form-data; boundary=\"a b\"; x=1", form("a b", {kFieldA}), false},
        {"boundary of dashes", "multipart/form-data; boundary=----", form("----", {kFieldA, kFieldB}), false},
        {"NUL in a value", type, form("B", {"Content-Disposition: form-data; name=\"a\"\r\n\r\nA\0B\r\n"s}), false},
        {"no content type", nullptr, form("B", {kFieldA}), true},
        {"empty content type", "", form("B", {kFieldA}), true},
        {"no boundary", "multipart/form-data", form("B", {kFieldA}), true},
        {"boundary of 71 characters", "multipart/form-data; boundary=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         form("B", {kFieldA}), true},
        {"quoted boundary ending in a blank", "multipart/form-data; boundary=\"B \"", form("B ", {kFieldA}), true},
        {"file name", type, form("B", {kFieldA, "Content-Disposition: form-data; name=\"b\"; filename=\"x\"\r\n\r\n2\r\n"}), true},
        {"file name on a folded line", type,
         form("B", {"Content-Disposition: form-data; name=\"b\";\r\n\tfilename=\"x\"\r\n\r\n2\r\n"}), true},
        {"file name behind a NUL", type,
         form("B", {"Content-Disposition: form-data; name=\"a\0\"; filename=\"x\"\r\n\r\n1\r\n"s}), true},
        {"nested multipart", type, form("B", {"Content-Type: multipart/mixed; boundary=C\r\n\r\n\r\n"}), true},
        {"bare LF in the headers", type, form("B", {"Content-Disposition: form-data; name=\"a\"\nX: y\r\n\r\n1\r\n"}), true},
        {"bare CR in the headers", type, form("B", {"Content-Disposition: form-data; name=\"a\"\rX: y\r\n\r\n1\r\n"}), true},
        {"header line without a colon", type, form("B", {"Content-Disposition: form-data; name=a\r\nbogus\r\nX: y\r\n\r\n1\r\n"}), true},
        {"headers never ended", type, "--B\r\nContent-Disposition: form-data; name=\"a\"--B--", true},
        {"closing delimiter followed by text", type, "--B\r\n" + kFieldA + "--B-- trailing\r\n", true},
        {"only the closing delimiter", type, "--B--\r\n", true},
        {"delimiter inside a line", type, "x--B\r\n" + kFieldA + "--B--", true},
        {"delimiter followed by a word", type, "--Bogus\r\n" + kFieldA + "--B--", true},
    };
    for (const MultipartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is passed explicitly, so bytes after a NUL are examined too.
        EXPECT_EQ(c.suspicious, isSuspiciousMultipart(c.contentType, c.body.data(), static_cast<int32_t>(c.body.size())));
    }
    // An empty body is accepted whatever its type, even with null pointers, but a null body with a
    // length of 4 is refused.
    EXPECT_FALSE(isSuspiciousMultipart(type, "", 0));
    EXPECT_FALSE(isSuspiciousMultipart(nullptr, nullptr, 0));
    EXPECT_TRUE(isSuspiciousMultipart(type, nullptr, 4));
}

TEST(RegexText, EscapeKeepsWordCharactersAndQuotesTheRest)
{
    // Blanks and "#" are quoted because the "x" option would otherwise skip them or read a
    // comment. Bytes that do not print become two upper-case hex digits, so a line feed is
    // "\\x0A".
    const struct {
        std::string bytes;
        const char* escaped;
    } cases[] = {
        {"a_Z9", "a_Z9"},
        {".", "\\."},
        {"a b#", "a\\ b\\#"},
        {"\x7F", "\\x7F"},
        {"\0\xFF\n"s, "\\x00\\xFF\\x0A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The old content must be gone even for the empty input, which escapes to an empty text.
        ZephylString out("stale");
        EXPECT_EQ(1, regexEscape(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), out));
        EXPECT_STREQ(c.escaped, out.text());
    }
}

TEST(RegexText, SearchCaptureSplitAndReplaceOverBytes)
{
    const std::string text = "k=v\0k2=v2"s;
    const int32_t length = static_cast<int32_t>(text.size());
    RegexMatch match;
    // The "x" option ignores the pattern's blanks, so this looks for "(k2)=" and finds it behind
    // the NUL. The result 2 counts the whole match and one group.
    EXPECT_EQ(2, regexSearch(text.data(), length, " (k2) = ", "x", match));
    std::string group;
    // A capture returns the group's length, here 2 for "k2", and -1 for a group the pattern does
    // not have.
    EXPECT_EQ(2, regexCapture(text.data(), match, 1, group));
    EXPECT_EQ("k2", group);
    EXPECT_EQ(-1, regexCapture(text.data(), match, 2, group));
    EXPECT_EQ(0, regexSearch(text.data(), length, "K3", "i", match));
    // The failed search before this leaves nothing to capture, not even group 0 of the earlier
    // match.
    EXPECT_EQ(-1, regexCapture(text.data(), match, 0, group));
    // The pattern is a format: "%s2" with "v" searches for "v2". Without groups a match returns 1.
    EXPECT_EQ(1, regexSearch(text.data(), length, "%s2", "", match, "v"));

    // Compile failures, bad option letters and missing texts are errors.
    EXPECT_EQ(-1, regexSearch(text.data(), length, "(", "", match));
    EXPECT_EQ(-1, regexSearch(text.data(), length, "k", "g", match));
    EXPECT_EQ(-1, regexSearch(text.data(), length, "", "", match));
    EXPECT_EQ(-1, regexSearch(nullptr, 0, "k", "", match));

    std::vector<std::string> pieces;
    EXPECT_EQ(3, regexSplit(text.data(), length, "=", "", pieces));
    EXPECT_EQ((std::vector<std::string>{"k", "v\0k2"s, "v2"}), pieces);
    // Splitting an empty text gives one empty piece, not none, and separators at either end give
    // empty pieces as well. The pieces of the previous call are replaced.
    EXPECT_EQ(1, regexSplit("", 0, "=", "", pieces));
    EXPECT_EQ(std::vector<std::string>{""}, pieces);
    EXPECT_EQ(3, regexSplit("=a=", 3, "=", "", pieces));
    EXPECT_EQ((std::vector<std::string>{"", "a", ""}), pieces);

    std::string out;
    // Each line break followed by blanks becomes one space, which joins folded lines; the 9 bytes
    // hold two such places, hence the result 2.
    EXPECT_EQ(2, regexReplaceAll("a\r\n b\r\n\tc", 9, "\\r\\n[ \\t]+", "", " ", 1, out));
    EXPECT_EQ("a b c", out);
    // With nothing to replace the count is 0, and the "a b c" from the previous call must still be
    // cleared.
    EXPECT_EQ(0, regexReplaceAll("", 0, "x", "", "y", 1, out));
    EXPECT_EQ("", out);
}

} // namespace
} // namespace coreplayer

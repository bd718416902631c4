// The multipart body of an upload, byte for byte, and the chunks the file is
// read in.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "TempFiles.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/util/UrlUnitDecoding.h"
#include "player/net/file/UploadBodyWriter.h"

namespace coreplayer {
namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct Body {
    std::string boundary;
    std::string prefix;
    std::string suffix;
};

Body multipart(const UploadForm& form)
{
    vyr::CTFileManager files;
    UploadBodyWriter writer(files);
    EXPECT_TRUE(writer.makeBoundary());
    writer.setMultipartContentType();
    writer.buildPrefix(form);
    writer.buildSuffix();
    EXPECT_EQ(writer.headers(), "multipart/form-data; boundary=" + writer.boundary());
    return {writer.boundary(), writer.prefix(), writer.suffix()};
}

TEST(UploadBodyWriterTest, BodyMatchesTheGoldenBytes)
{
    const Body body = multipart({"report.txt", "Filedata", "a=1&b=&=2&c=3", 10, false});
    // B stands for the boundary.
    const std::string golden =
        "--B\r\nContent-Disposition: form-data; name=\"Filename\"\r\n\r\nreport.txt\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"c\"\r\n\r\n3\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"report.txt\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n"
        "FILE"
        "\r\n--B\r\nContent-Disposition: form-data; name=\"Upload\"\r\n\r\nSubmit Query\r\n--B--";
    EXPECT_EQ(body.prefix + "FILE" + body.suffix, replaceAll(golden, "B", body.boundary));
}

// The parts between "Filename" and the file part, for each post-data text.
TEST(UploadBodyWriterTest, PostedVariablesBecomeParts)
{
    struct Case {
        const char* postData;
        int32_t swfVersion;
        std::vector<std::pair<std::string, std::string>> parts;
    };
    const Case cases[] = {
        {"a=1&b=&=2&c=3", 10, {{"a", "1"}, {"c", "3"}}},
        {"x+y=%41%42", 10, {{"x y", "AB"}}},
        {"word", 10, {}},
        {"", 10, {}},
        {"a=%3D%26&b=2", 10, {{"a", "=&"}, {"b", "2"}}},
        {"n=%4", 10, {}},
        {"n=v%00", 9, {{"n", "v%00"}}},
        {"n=v%00", 8, {{"n", std::string("v\0", 2)}}},
        {"k=\xC3\xA9%C3%A9", 10, {{"k", "\xC3\xA9\xC3\xA9"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postData);
        const Body body = multipart({"f", "Filedata", c.postData, c.swfVersion, false});
        std::string expected;
        for (const auto& [name, value] : c.parts)
            expected += body.boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                        "\r\n--";
        const std::string head = "--" + body.boundary + "\r\nContent-Disposition: form-data; name=\"Filename\"\r\n\r\nf\r\n--";
        const size_t filePart = body.prefix.rfind(body.boundary + "\r\nContent-Disposition: form-data; name=\"Filedata\"");
        ASSERT_NE(filePart, std::string::npos);
        EXPECT_EQ(body.prefix.substr(0, head.size()), head);
        EXPECT_EQ(body.prefix.substr(head.size(), filePart - head.size()), expected);
    }
}

// A quote, CR or LF in a name could close the parameter or start a header
// of its own; RFC 7578 percent-encodes the three.
TEST(UploadBodyWriterTest, NamesCannotInjectParametersOrHeaders)
{
    const Body body = multipart({"a\"; x=\"y.txt", "f\r\nX-Evil: 1", "p\"q=1", 10, false});
    EXPECT_NE(body.prefix.find("name=\"f%0D%0AX-Evil: 1\"; filename=\"a%22; x=%22y.txt\"\r\n"), std::string::npos);
    EXPECT_NE(body.prefix.find("name=\"p%22q\"\r\n\r\n1\r\n"), std::string::npos);
    EXPECT_EQ(body.prefix.find("X-Evil: 1\r\n"), std::string::npos);
}

TEST(UploadBodyWriterTest, BoundaryHasItsFormAndIsMadeOnce)
{
    vyr::CTFileManager files;
    UploadBodyWriter writer(files);
    ASSERT_TRUE(writer.makeBoundary());
    const std::string first = writer.boundary();
    ASSERT_TRUE(writer.makeBoundary());
    EXPECT_EQ(writer.boundary(), first);
    ASSERT_EQ(first.size(), UploadBodyWriter::kBoundaryLength);
    EXPECT_TRUE(std::regex_match(first, std::regex("-{10}([a-hD-K][e-lF-M][0-7]){10}")));
    for (size_t at = 10; at < first.size(); at += 3) {
        const int a = first[at + 2] - '0';
        EXPECT_TRUE(first[at] == 'a' + a || first[at] == 'D' + a) << first;
        EXPECT_TRUE(first[at + 1] == 'e' + a || first[at + 1] == 'F' + a) << first;
    }
    // Thirty random bits: two writers agreeing would say the source is not random.
    UploadBodyWriter other(files);
    ASSERT_TRUE(other.makeBoundary());
    EXPECT_NE(other.boundary(), first);
}

// The file as the upload reads it: pieces of at most 32 KiB, never more
// than the file holds.
std::string readAll(UploadBodyWriter& writer, uint32_t size, std::vector<uint32_t>& pieces)
{
    std::string sent;
    writer.setBufferSize(size);
    for (uint32_t remaining = size; remaining > 0;) {
        uint32_t piece = writer.readChunk(remaining);
        if (piece == 0)
            break;
        piece = std::min(piece, remaining);
        sent.append(reinterpret_cast<const char*>(writer.unread()), piece);
        writer.consume(piece);
        remaining -= piece;
        pieces.push_back(piece);
    }
    return sent;
}

TEST(UploadBodyWriterTest, FileIsReadInBoundedChunks)
{
    vyr::test::TempFolder folder;
    vyr::CTFileManager files;
    struct Case {
        size_t fileBytes;
        uint32_t claimedSize;
        std::vector<uint32_t> pieces;
    };
    const Case cases[] = {
        {0, 0, {}},
        {100, 100, {100}},
        {32768, 32768, {32768}},
        {40000, 40000, {32768, 7232}},
        // A file that shrank after its size was taken sends what it holds.
        {40000, 70000, {32768, 7232}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimedSize);
        const std::string bytes = vyr::test::patternBytes(c.fileBytes);
        UploadBodyWriter writer(files);
        ASSERT_TRUE(writer.openFile(folder.file("f.bin", bytes)));
        std::vector<uint32_t> pieces;
        EXPECT_EQ(readAll(writer, c.claimedSize, pieces), bytes);
        EXPECT_EQ(pieces, c.pieces);
    }
    UploadBodyWriter missing(files);
    EXPECT_FALSE(missing.openFile(folder.path() + "/none.bin"));
}

TEST(UploadBodyWriterTest, UnencodedBodyIsTheFileAlone)
{
    vyr::CTFileManager files;
    UploadBodyWriter writer(files);
    writer.setHeaders("X-A: 1\r\n");
    writer.appendHeaders("X-B: 2\r\n");
    EXPECT_EQ(writer.headers(), "X-A: 1\r\nX-B: 2\r\n");
    EXPECT_EQ(writer.bodyLength(1234), 1234u);
    EXPECT_TRUE(writer.prefix().empty());
    EXPECT_TRUE(writer.suffix().empty());
}

TEST(UploadBodyWriterTest, FileNamesFromPathsAndTheirCheck)
{
    const std::pair<const char*, const char*> names[] = {
        {"docs/report.txt", "report.txt"}, {"report.txt", "report.txt"}, {"C:name", "name"}, {"/a/b:c/d", "d"}, {"/a/", ""},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(fileNameFromPath(path), name) << path;
    const std::pair<const char*, bool> checks[] = {
        {"report.pdf", true}, {"r\xC3\xA9sum\xC3\xA9.txt", true}, {"a\tb", false}, {"50%", false}, {"a/b", false},
        {"a\\b", false},      {"a:b", false},                     {"a*b", false}, {"a?b", false}, {"a\"b", false},
        {"a<b", false},       {"a>b", false},                     {"a|b", false}, {"", true},
    };
    for (const auto& [name, valid] : checks)
        EXPECT_EQ(isValidFileName(name), valid) << name;
}

} // namespace
} // namespace coreplayer

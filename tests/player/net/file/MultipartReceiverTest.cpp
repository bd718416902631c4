// The loopback server's multipart receiver reads bodies as Python's email
// parser does: the judge is called on the same bytes and their parts are
// compared, names, file names and bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "MultipartReceiver.h"
#include "TempFiles.h"
#include "platform/ios/CTFileManager.h"
#include "player/net/file/UploadBodyWriter.h"

namespace coreplayer {
namespace {

// One line a part: name, tab, file name or "-", tab, the bytes in hex.
constexpr const char* kJudge = R"PY(
import sys, email.parser, email.policy
raw = open(sys.argv[1], 'rb').read()
content_type, body = raw.split(b'\n', 1)
message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
    b'Content-Type: ' + content_type + b'\r\n\r\n' + body)
assert message.is_multipart()
for part in message.iter_parts():
    name = part.get_param('name', header='content-disposition', unquote=True)
    filename = part.get_param('filename', header='content-disposition', unquote=True)
    print(name + '\t' + (filename if filename is not None else '-') + '\t' + part.get_payload(decode=True).hex())
)PY";

// Gives two lower-case digits a byte, the form Python's hex() prints, so the lines can be compared
// as text. Reading each char as unsigned keeps bytes from 0x80 up from giving a negative index.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text.push_back(digits[c >> 4]);
        text.push_back(digits[c & 15]);
    }
    return text;
}

std::string judge(const vyr::test::TempFolder& folder, const std::string& contentType, const std::string& body)
{
    // The content type goes on the first line and the script splits at the first newline, so later
    // line breaks in the body stay part of it.
    const std::string input = folder.file("body.bin", contentType + "\n" + body);
    const std::string script = folder.file("judge.py", kJudge);
    FILE* pipe = ::popen((std::string(VYR_SYSTEM_PYTHON) + " " + script + " " + input).c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // A failed EXPECT does not stop the function, so the loop tests the pipe again. Appending by
    // count keeps the output whole whatever bytes it holds.
    for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose waits for the script and gives its exit status, so a failed assert or an exception in
    // the Python code shows up here as non-zero.
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0);
    return out;
}

// Matches the script's output field by field. A missing file name becomes "-", while one that is
// present but empty leaves nothing between the tabs, so the two stay distinct.
std::string receiverLines(const std::vector<vyr::ReceivedPart>& parts)
{
    std::ostringstream lines;
    for (const vyr::ReceivedPart& part : parts)
        lines << part.name << '\t' << part.fileName.value_or("-") << '\t' << hex(part.data) << '\n';
    return lines.str();
}

// Returns the body and fills in contentType from the same writer, because a body can be read only
// with the boundary it was written with.
std::string uploadBody(std::string& contentType, const std::string& file)
{
    vyr::CTFileManager files;
    UploadBodyWriter writer(files);
    // The boundary is made first because the content type, prefix and suffix all depend on it.
    EXPECT_TRUE(writer.makeBoundary());
    writer.setMultipartContentType();
    // The escaped values decode to a quoted word and to a bare line break, which the receiver must
    // not take for structure of the body.
    writer.buildPrefix({"shot 1.png", "Filedata", "a=1&b=%22quoted%22&c=%0D%0A", 10, false});
    writer.buildSuffix();
    contentType = writer.headers();
    return writer.prefix() + file + writer.suffix();
}

TEST(MultipartReceiverTest, ReadsBodiesAsPythonsEmailParserDoes)
{
    vyr::test::TempFolder folder;
    std::string uploadType;
    // File bytes with line breaks, hyphens and every byte value.
    const std::string file = "\r\n--\r\n-" + vyr::test::patternBytes(3000) + "\r\n";
    struct Case {
        const char* label;
        std::string contentType;
        std::string body;
        size_t partCount;
    };
    // The first case leaves its content type empty because uploadBody() fills uploadType while
    // this array is being built; the loop puts it in afterwards.
    const Case cases[] = {
        {"upload", "", uploadBody(uploadType, file), 6},
        {"preamble, padding, an unquoted name and an empty part",
         "multipart/form-data; boundary=\"xyz\"",
         "ignored\r\n--xyz  \r\nContent-Disposition: form-data; name=plain\r\n\r\nvalue\r\n"
         "--xyz\r\nContent-Disposition: form-data; name=\"e\"; filename=\"\"\r\n\r\n\r\n--xyz--\r\nepilogue",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string contentType = c.contentType.empty() ? uploadType : c.contentType;
        const auto parts = vyr::MultipartReceiver::parse(contentType, c.body);
        ASSERT_TRUE(parts.has_value());
        // The count is fixed apart from the judge, so agreement between the two parsers on too few
        // parts would still fail.
        EXPECT_EQ(parts->size(), c.partCount);
        EXPECT_EQ(receiverLines(*parts), judge(folder, contentType, c.body));
    }
}

TEST(MultipartReceiverTest, RefusesBodiesThatAreNotMultipart)
{
    // In order: a type that is not multipart, no boundary given, no closing delimiter, text after
    // a delimiter, a header line without a colon, and a body without any delimiter. Each must give
    // an empty result and not a partial list.
    const std::pair<const char*, const char*> cases[] = {
        {"text/plain; boundary=b", "--b\r\n\r\nx\r\n--b--"},
        {"multipart/form-data", "--b\r\n\r\nx\r\n--b--"},
        {"multipart/form-data; boundary=b", "--b\r\n\r\nx\r\n"},
        {"multipart/form-data; boundary=b", "--b junk\r\n\r\nx\r\n--b--"},
        {"multipart/form-data; boundary=b", "--b\r\nno colon\r\n\r\nx\r\n--b--"},
        {"multipart/form-data; boundary=b", "no delimiter at all"},
    };
    for (const auto& [contentType, body] : cases)
        EXPECT_FALSE(vyr::MultipartReceiver::parse(contentType, body).has_value()) << contentType << " " << body;
}

} // namespace
} // namespace coreplayer

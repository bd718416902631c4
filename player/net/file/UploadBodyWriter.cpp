#include "player/net/file/UploadBodyWriter.h"

#include <sys/random.h>

#include <cerrno>

#include "player/core/util/UrlUnitDecoding.h"
#include "player/storage/FileManager.h"

namespace coreplayer {

namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::string_view kDisposition = "Content-Disposition: form-data; name=\"";

bool randomWord(uint64_t& word)
{
    ssize_t got;
    do {
        got = getrandom(&word, sizeof word, 0);
    } while (got < 0 && errno == EINTR);
    return got == ssize_t(sizeof word);
}

} // namespace

UploadBodyWriter::UploadBodyWriter(FileManager& files) : m_files(files) {}

UploadBodyWriter::~UploadBodyWriter() = default;

bool UploadBodyWriter::openFile(const std::string& path)
{
    m_file = m_files.openForRead(path);
    return m_file != nullptr;
}

void UploadBodyWriter::setBufferSize(uint32_t fileSize)
{
    const uint32_t size = fileSize < kMaxChunk ? fileSize : kMaxChunk;
    if (!m_buffer || size != m_bufferSize) {
        m_buffer = std::make_unique<uint8_t[]>(size ? size : 1);
        m_bufferSize = size;
    }
    m_filled = 0;
    m_readPosition = 0;
}

uint32_t UploadBodyWriter::readChunk(uint32_t remaining)
{
    if (m_readPosition < m_filled)
        return m_filled - m_readPosition;
    m_filled = 0;
    m_readPosition = 0;
    size_t count = 0;
    if (!m_file || !m_file->read(m_buffer.get(), remaining < m_bufferSize ? remaining : m_bufferSize, count))
        return 0;
    m_filled = uint32_t(count);
    return m_filled;
}

bool UploadBodyWriter::makeBoundary()
{
    if (!m_boundary.empty())
        return true;
    uint64_t word;
    if (!randomWord(word))
        return false;
    auto v = int64_t(word);
    std::string boundary(10, '-');
    for (int i = 0; i < 10; ++i) {
        const char a = char(v & 7);
        boundary.push_back(char((v & 1) ? 'D' + a : 'a' + a));
        boundary.push_back(char((v & 2) ? 'F' + a : 'e' + a));
        boundary.push_back(char('0' + a));
        v >>= 3;
    }
    m_boundary = std::move(boundary);
    return true;
}

void UploadBodyWriter::setMultipartContentType()
{
    m_headers = "multipart/form-data; boundary=" + m_boundary;
}

std::string UploadBodyWriter::quotedParameter(std::string_view value)
{
    std::string quoted;
    quoted.reserve(value.size());
    for (const char c : value) {
        if (c == '"')
            quoted += "%22";
        else if (c == '\r')
            quoted += "%0D";
        else if (c == '\n')
            quoted += "%0A";
        else
            quoted.push_back(c);
    }
    return quoted;
}

// Each part ends with "--", which the next part's boundary continues.
void UploadBodyWriter::appendPart(std::string_view name, std::string_view value)
{
    m_prefix.append(m_boundary).append(kCrlf).append(kDisposition).append(quotedParameter(name));
    m_prefix.append("\"").append(kCrlf).append(kCrlf).append(value).append(kCrlf).append("--");
}

void UploadBodyWriter::buildPrefix(const UploadForm& form)
{
    m_prefix = "--";
    appendPart("Filename", form.fileName);
    UrlUnitRules rules;
    rules.swfVersion = form.swfVersion;
    rules.useCodePage = form.useCodePage;
    decodeUrlPairs(form.postData, rules, false, [this](const std::string& name, const std::string& value) {
        if (!name.empty() && !value.empty())
            appendPart(name, value);
    });
    m_prefix.append(m_boundary).append(kCrlf).append(kDisposition).append(quotedParameter(form.fieldName));
    m_prefix.append("\"; filename=\"").append(quotedParameter(form.fileName)).append("\"").append(kCrlf);
    m_prefix.append("Content-Type: application/octet-stream").append(kCrlf).append(kCrlf);
}

void UploadBodyWriter::buildSuffix()
{
    m_suffix.assign(kCrlf).append("--").append(m_boundary).append(kCrlf).append(kDisposition);
    m_suffix.append("Upload\"").append(kCrlf).append(kCrlf).append("Submit Query").append(kCrlf);
    m_suffix.append("--").append(m_boundary).append("--");
}

std::string_view fileNameFromPath(std::string_view path)
{
    // A bare name is its own file name.
    const size_t separator = path.find_last_of("/:");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool isValidFileName(std::string_view name)
{
    // Bytes below 32 are the characters below 32 in UTF-8; every byte of a
    // longer sequence is 0x80 or above.
    for (const char c : name) {
        if (uint8_t(c) < 32)
            return false;
    }
    return name.find_first_of("/\\:*?\"<>%|") == std::string_view::npos;
}

} // namespace coreplayer

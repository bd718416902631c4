#pragma once

// What an upload sends besides the file's own bytes: the header text, a
// multipart boundary, the body text before the file (a "Filename" part, one
// part per posted variable, the file part's head) and after it (the
// "Upload" part and the closing boundary), and the file read in chunks of
// at most 32 KiB, so that the file is never held whole. An unencoded upload
// sends the file alone and builds neither text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace coreplayer {

class FileManager;
class FileStream;

// The fields of a multipart body.
struct UploadForm {
    std::string_view fileName;
    std::string_view fieldName;
    // URL-encoded "name=value&..." variables, one part each.
    std::string_view postData;
    // How the variables decode.
    int32_t swfVersion = 0;
    bool useCodePage = false;
};

class UploadBodyWriter {
public:
    static constexpr uint32_t kMaxChunk = 32768;
    static constexpr size_t kBoundaryLength = 40;

    explicit UploadBodyWriter(FileManager& files);
    ~UploadBodyWriter();
    UploadBodyWriter(const UploadBodyWriter&) = delete;
    UploadBodyWriter& operator=(const UploadBodyWriter&) = delete;

    bool openFile(const std::string& path);
    // The buffer becomes min(fileSize, 32 KiB) bytes, nothing read yet.
    void setBufferSize(uint32_t fileSize);
    // Unread bytes left in the buffer, else a new read of at most remaining
    // bytes: the count of bytes at unread(), 0 when nothing could be read.
    uint32_t readChunk(uint32_t remaining);
    const uint8_t* unread() const { return m_buffer.get() + m_readPosition; }
    void consume(uint32_t count) { m_readPosition += count; }

    // Ten '-' and thirty letters and digits from the system's random
    // source, made once; false when the source fails.
    bool makeBoundary();
    void setMultipartContentType();
    void setHeaders(std::string_view lines) { m_headers.assign(lines); }
    void appendHeaders(std::string_view lines) { m_headers.append(lines); }
    void buildPrefix(const UploadForm& form);
    void buildSuffix();

    const std::string& headers() const { return m_headers; }
    const std::string& prefix() const { return m_prefix; }
    const std::string& suffix() const { return m_suffix; }
    const std::string& boundary() const { return m_boundary; }
    uint64_t bodyLength(uint32_t fileSize) const { return uint64_t(fileSize) + m_prefix.size() + m_suffix.size(); }

    // A Content-Disposition parameter value: '"', CR and LF percent-encoded
    // so that a name can neither close its quotes nor start a header.
    static std::string quotedParameter(std::string_view value);

private:
    void appendPart(std::string_view name, std::string_view value);

    std::string m_headers;
    std::string m_prefix;
    std::string m_suffix;
    std::string m_boundary;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_bufferSize = 0;
    // Bytes the last read put in the buffer, and how many of them were taken.
    uint32_t m_filled = 0;
    uint32_t m_readPosition = 0;
    std::unique_ptr<FileStream> m_file;
    FileManager& m_files;
};

// The text after a path's last '/' or ':'; the whole path when it has neither.
std::string_view fileNameFromPath(std::string_view path);
// False for a name (UTF-8) with a character below 32 or one of / \ : * ? " < > % |.
bool isValidFileName(std::string_view name);

} // namespace coreplayer

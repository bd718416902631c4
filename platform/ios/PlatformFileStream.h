#pragma once

#include <cstdint>
#include <string>

#include "player/storage/FileManager.h"

namespace vyr {

// A file opened by a file manager, read and written at the stream's own
// position. A stream of an appending writer keeps every write at the file's
// end, even while others append to the same file.
class PlatformFileStream final : public coreplayer::FileStream, public coreplayer::AppendOnlyFile {
public:
    PlatformFileStream(coreplayer::FileManager& manager, int descriptor, std::string path, bool appendOnly);
    ~PlatformFileStream() override;
    PlatformFileStream(const PlatformFileStream&) = delete;
    PlatformFileStream& operator=(const PlatformFileStream&) = delete;

    bool getPosition(uint64_t& position) override;
    bool getLength(uint64_t& length) override;
    bool seek(int64_t offset, int32_t origin, uint64_t& position) override;
    bool read(void* buffer, size_t size, size_t& count) override;
    const std::string& path() const override { return m_path; }
    int32_t lastError() const override { return m_lastError; }
    bool truncateAtPosition() override;
    bool writeIfSpace(const void* bytes, size_t length) override;
    bool flush() override;
    bool appendIfSpace(const void* bytes, size_t length) override;
    bool write(const void* bytes, size_t length) override;
    bool append(const void* bytes, size_t length) override;
    void setDeleteOnClose(bool on) override { m_deleteOnClose = on; }
    bool close() override;

private:
    bool volumeHasSpace();
    bool writeAt(const char* bytes, size_t length);
    bool takeLengthFromFile();
    bool fail(int error);

    coreplayer::FileManager& m_manager;
    int m_descriptor;
    std::string m_path;
    bool m_appendOnly;
    bool m_deleteOnClose = false;
    uint64_t m_position = 0;
    uint64_t m_length = 0;
    int32_t m_lastError = coreplayer::kFileNoError;
};

} // namespace vyr

#pragma once

// A local file played directly: opened for reading through the file
// manager, which keeps the path inside what the player may read.

#include <memory>
#include <string>

#include "player/core/util/StreamByteSource.h"

namespace coreplayer {

class FileManager;
class FileStream;

class LocalFileSource final : public StreamByteSource {
public:
    LocalFileSource(std::string path, FileManager& files);
    ~LocalFileSource() override;

    bool open() override;
    // Without a file each answers false: seek and tell with position -1,
    // read with 0 bytes, size with 0.
    bool seek(int64_t offset, int32_t origin, int64_t& position) override;
    bool read(void* destination, int64_t count, int64_t& got) override;
    // Never writes.
    bool write(const void* data, int64_t count) override { return false; }
    bool tell(int64_t& position) override;
    bool size(int64_t& length) override;
    bool isOpen() override { return m_file != nullptr; }

private:
    std::string m_path;
    FileManager& m_files;
    std::unique_ptr<FileStream> m_file;
};

} // namespace coreplayer

#pragma once

// A byte source in a temporary file: asked of the player's file manager,
// removed when closed. It holds a progressive download's bytes, and a file
// byte stream's, which swaps it for a new one under the source's lock so
// that a stream emptied on one thread never hands another a closed file.

#include <memory>

#include "player/core/util/StreamByteSource.h"

namespace coreplayer {

class FileManager;
class FileStream;

class TemporaryFileSource final : public StreamByteSource {
public:
    explicit TemporaryFileSource(FileManager& files);
    ~TemporaryFileSource() override;

    // False, with no file, when the file manager gives none.
    bool open() override;
    // Closes the file, which removes it, and opens a new one.
    bool reopen();
    // Null while no file is open.
    FileStream* file() const { return m_file.get(); }

    // Without a file each answers false: seek and tell with position -1,
    // read with 0 bytes, size with 0.
    bool seek(int64_t offset, int32_t origin, int64_t& position) override;
    bool read(void* destination, int64_t count, int64_t& got) override;
    bool write(const void* data, int64_t count) override;
    bool tell(int64_t& position) override;
    bool size(int64_t& length) override;
    bool isOpen() override { return m_file != nullptr; }

private:
    FileManager& m_files;
    std::unique_ptr<FileStream> m_file;
};

// The platform file's side of a file byte source, shared by the temporary
// and the local file sources. Each is false without a file.
bool seekFileStream(FileStream* file, int64_t offset, int32_t origin, int64_t& position);
bool readFileStream(FileStream* file, void* destination, int64_t count, int64_t& got);
bool tellFileStream(FileStream* file, int64_t& position);
bool sizeOfFileStream(FileStream* file, int64_t& length);

} // namespace coreplayer

#pragma once

// The temporary file behind a file byte stream: asked of the player's file
// manager, removed when closed, and swapped for a new one under a lock so
// that a stream emptied on one thread never hands another a closed file.

#include <memory>
#include <mutex>

namespace coreplayer {

class FileManager;
class FileStream;

class TemporaryFileSource {
public:
    explicit TemporaryFileSource(FileManager& files);
    ~TemporaryFileSource();

    // False, with no file, when the file manager gives none.
    bool open();
    // Closes the file, which removes it, and opens a new one.
    bool reopen();
    // Null while no file is open.
    FileStream* file() const { return m_file.get(); }

private:
    FileManager& m_files;
    std::mutex m_lock;
    std::unique_ptr<FileStream> m_file;
};

} // namespace coreplayer

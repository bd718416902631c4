#pragma once

// A destination the user chose for a download or a save: the bytes go to a
// file beside it under a temporary name and take the chosen name only when
// committed, so that nothing half-written ever stands at the chosen path.

#include <memory>
#include <string>

namespace coreplayer {

class FileManager;
class FileStream;

class SaveTarget {
public:
    explicit SaveTarget(std::string path) : m_path(std::move(path)), m_partPath(m_path + ".part") {}

    const std::string& path() const { return m_path; }
    // The temporary file, emptied; null when it cannot be made.
    std::unique_ptr<FileStream> createWriter(FileManager& files);
    // The temporary file takes the chosen path, replacing what stood there.
    bool commit(FileManager& files);
    // Removes the temporary file, when there is one.
    void discard(FileManager& files);

private:
    std::string m_path;
    std::string m_partPath;
    bool m_written = false;
};

} // namespace coreplayer

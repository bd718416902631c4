#pragma once

// Saving a file so that a crash at any moment leaves either the old file or
// the new one whole: the bytes go to a temporary file in the same folder
// through the file manager's space-checked write and reach the disk, the
// temporary file then takes the target's place in one rename, and the
// folder's entry reaches the disk too. A failure removes the temporary file,
// leaves the target as it was and a file error id in the manager.

#include <cstddef>
#include <string>

namespace coreplayer {

class FileManager;

bool saveFileAtomically(FileManager& files, const std::string& target, const std::string& temporary, const void* bytes,
    size_t length);

// The rename over the target and the folder's synchronisation alone.
bool replaceFile(FileManager& files, const std::string& temporary, const std::string& target);

} // namespace coreplayer

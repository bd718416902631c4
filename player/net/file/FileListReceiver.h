#pragma once

// The object a dialog of several files reports to: a script
// FileReferenceList, or a File whose browse asked for several. It makes an
// object of its own for each chosen path and hears how the dialog ended.

#include <string>
#include <vector>

namespace coreplayer {

class FileReferenceCore;

class FileListReceiver {
public:
    virtual ~FileListReceiver() = default;
    // Kept alive from the dialog's start to its end; each hold has its release.
    virtual void holdList() = 0;
    virtual void releaseList() = 0;
    // The chosen paths in order; the answer is the core of each file made.
    virtual std::vector<FileReferenceCore*> receiveFiles(const std::vector<std::string>& paths) = 0;
    // After the files: chosen tells "select" (or "selectMultiple"), else "cancel".
    virtual void listEnded(bool chosen) = 0;
};

} // namespace coreplayer

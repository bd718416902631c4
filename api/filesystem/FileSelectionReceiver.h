#pragma once

// What a File's browse for several files makes of the answer: a new File
// for each chosen path, sent in a FileListEvent "selectMultiple", or
// "cancel" when nothing was chosen.

#include <memory>
#include <string>
#include <vector>

#include "api/events/ScriptObjectHold.h"
#include "player/net/file/FileListReceiver.h"

namespace razuvez {
class ArrayObject;
}

namespace coreplayer::api {

class FileReferenceObject;

class FileSelectionReceiver final : public FileListReceiver {
public:
    explicit FileSelectionReceiver(FileReferenceObject& file);
    ~FileSelectionReceiver() override;

    void holdList() override;
    void releaseList() override;
    std::vector<FileReferenceCore*> receiveFiles(const std::vector<std::string>& paths) override;
    void listEnded(bool chosen) override;

private:
    FileReferenceObject& m_file;
    // The chosen Files until the event carries them.
    std::unique_ptr<ScriptObjectHold> m_chosen;
    razuvez::ArrayObject* m_chosenFiles = nullptr;
};

} // namespace coreplayer::api

#pragma once

// One asynchronous operation of a File on the player's background manager:
// deleting, copying, moving or listing its path. The run works on its own
// copies of the paths; the completion tells the File "complete" (or
// "directoryListing") or "ioError" with the error id. A File that cancels
// or goes detaches the job, whose run and completion then do nothing. The
// job is a collector root, so that the File it names lives while it waits.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "player/core/player/BackgroundJob.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {
class FileManager;
}

namespace coreplayer::api {

class FileReferenceObject;

class FileAsyncJob final : public BackgroundJob, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    enum class Kind { kDeleteFile, kDeleteDirectory, kCopy, kMove, kListing };
    static constexpr int32_t kErrDestinationConflict = 3014;
    static constexpr int32_t kErrDoesNotExist = 3003;

    FileAsyncJob(TVgc::GC* gc, FileReferenceObject* file, Kind kind, std::string path);

    void setDestination(std::string destination, bool overwrite);
    void setDeleteContents(bool deleteContents) { m_deleteContents = deleteContents; }
    void detach() { m_file.store(nullptr); }

    void run(BackgroundJobContext& context) override;
    void completed(CorePlayer* player) override;

    // Whether a copy or move of source onto destination would reach the
    // source itself: the same item, a folder that holds it, or a place
    // inside it; links are followed first.
    static bool conflictsWithSource(FileManager& files, std::string destination, std::string source);

private:
    void perform(FileManager& files);

    // Read by the worker thread, set and cleared on the player thread.
    std::atomic<FileReferenceObject*> m_file;
    Kind m_kind;
    std::string m_path;
    std::string m_destination;
    bool m_overwrite = false;
    bool m_deleteContents = false;
    int32_t m_error = 0;
    std::vector<std::string> m_paths;
};

} // namespace coreplayer::api

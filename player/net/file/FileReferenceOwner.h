#pragma once

// What a file reference core tells the object it stands for: a script
// FileReference (or File), or the older engine's FileReference object.
// Each event has its older-engine listener and its script event; the
// object sends the one its engine hears.

#include <cstdint>
#include <string>

namespace coreplayer {

struct UploadResponse;

struct FileReferenceNotice {
    // The older engine's listener, null for none; its second argument
    // ("securitySandboxError") when it has one.
    const char* listener = nullptr;
    const char* listenerText = nullptr;
    // The script event: "select", "cancel", "open", "complete", "ioError"
    // or "securityError"; null for none.
    const char* scriptEvent = nullptr;
    // Error events: the id, and the texts of the message (the URL of an
    // I/O error; the requesting content's URL and the target's for a
    // security error).
    int32_t errorId = 0;
    std::string firstText;
    std::string secondText;
};

class FileReferenceOwner {
public:
    virtual ~FileReferenceOwner() = default;
    // Kept alive from an operation's start to its closing event; counted,
    // each hold has its release.
    virtual void hold() = 0;
    virtual void release() = 0;
    virtual void notify(const FileReferenceNotice& notice) = 0;
    // ProgressEvent "progress", or the older engine's "onProgress".
    virtual void progress(double loaded, double total) = 0;
    // The end of an upload, told in the owner's engine's own sequence.
    virtual void uploadEnded(const UploadResponse& response, const std::string& url) = 0;
    // The manager is going: true when the owner lets the core go with it
    // (the owner is gone afterwards); false keeps the core for the object,
    // without a player.
    virtual bool leaveCoreToManager() { return false; }
};

} // namespace coreplayer

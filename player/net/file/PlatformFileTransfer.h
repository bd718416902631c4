#pragma once

// The upload of one file reference: a thread of its own builds the request
// (the multipart body around the file, or the file alone) and hands it to
// the player's HTTP client, which streams it on the loader thread; the
// player thread polls the request for its opening, progress and end, and
// turns them into what the script's object or the older engine's listener
// is told.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/thread/TSafeThread.h"

namespace coreplayer {

class CorePlayer;
class FileManager;
class PlatformHttpRequest;
class UploadBodyWriter;

// What an upload sends: filled from the script's request and the chosen file.
struct UploadRequest {
    // An http or https URL; leading white space and the scheme's case do
    // not matter.
    std::string url;
    // Empty sends POST.
    std::string method;
    // Unencoded uploads: the script's own content type, when it gave one.
    std::string contentType;
    // Further "Name: value" lines, each ended by CR LF.
    std::string headerLines;
    std::string userAgent;
    bool manageCookies = true;
    // Unencoded: the file's bytes alone, without multipart framing.
    bool unencoded = false;
    // The script's third argument of upload, kept with the request.
    bool testUpload = false;
    std::string filePath;
    std::string fileName;
    std::string fieldName;
    std::string postData;
    int32_t swfVersion = 0;
    bool useCodePage = false;
    // PEM authorities trusted beside the system's.
    std::string authorityFile;
};

// How the server answered: the final status (0 without one, -1 when the
// transfer failed), the response body, its header lines.
struct UploadResponse {
    int32_t status = 0;
    bool failed = false;
    bool cancelled = false;
    std::string text;
    std::string headers;
};

// What a script object hears at the end of an upload, in this order.
enum class UploadEvent {
    kResponseStatus, // HTTPStatusEvent "httpResponseStatus"
    kHttpStatus,     // HTTPStatusEvent "httpStatus"
    kComplete,       // Event "complete"
    kCompleteData,   // DataEvent "uploadCompleteData" with the response text
    kIOError,        // IOErrorEvent "ioError" 2038 with the URL
};
std::vector<UploadEvent> scriptUploadEvents(const UploadResponse& response, bool hearsResponseStatus);

// The older engine's listener calls, in this order, each with the file
// reference object first: "onComplete", "onUploadCompleteData" (the text),
// "onIOError", "onHTTPError" (the status).
struct OlderUploadCall {
    const char* name;
    bool withArgument;
};
std::vector<OlderUploadCall> olderUploadCalls(const UploadResponse& response);

// The player thread's side of an upload.
class UploadListener {
public:
    virtual ~UploadListener() = default;
    virtual void uploadOpened() = 0;
    // Bytes sent so far (at most the file's size) and the file's size.
    virtual void uploadProgress(uint32_t sent, uint32_t total) = 0;
    virtual void uploadEnded(const UploadResponse& response) = 0;
};

class PlatformFileTransfer {
public:
    static constexpr int32_t kThreadKind = 102;

    // owner: the player whose clock times the request and whose thread list
    // the upload thread joins (may be null); files: read on the upload thread.
    PlatformFileTransfer(CorePlayer* owner, FileManager& files, host::ThreadRegistry* threads);
    // Aborts the request and waits for the upload thread.
    ~PlatformFileTransfer();
    PlatformFileTransfer(const PlatformFileTransfer&) = delete;
    PlatformFileTransfer& operator=(const PlatformFileTransfer&) = delete;

    // False while an upload runs, or when its thread cannot start.
    bool start(UploadRequest request);
    // Player thread: what happened since the last poll; false once the end
    // was told (or nothing was started).
    bool poll(UploadListener& listener);
    // A cancelled upload tells no failure.
    void cancel();

    // Where a URL sends the request: TLS when it begins with "https" (after
    // white space, in any case), port 80 for a port of 0.
    struct Target {
        std::string host;
        int32_t port = 0;
        std::string path;
        bool secure = false;
    };
    static Target targetOf(const std::string& url);

private:
    static void threadMain(host::TSafeThread& thread, void* self);
    void send();
    bool sendBody(UploadBodyWriter& writer, uint32_t size);
    void fail();
    void finish(UploadListener& listener);

    CorePlayer* m_owner;
    FileManager& m_files;
    host::ThreadRegistry* m_threads;
    UploadRequest m_request;
    std::unique_ptr<PlatformHttpRequest> m_http;
    host::TSafeThread m_thread{kThreadKind};

    // Written by the upload thread, read by the player thread's poll.
    std::atomic<uint32_t> m_total{0};
    std::atomic<bool> m_openPending{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_cancelled{false};
    // The player thread's own.
    bool m_active = false;
    uint32_t m_reportedSent = 0;
};

} // namespace coreplayer

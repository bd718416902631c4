#pragma once

// The consumer of a file reference's download: it writes the stream's bytes
// through the chosen destination's save target and puts the file in place
// only when the stream ended well (an HTTP status of 2xx, or none), telling
// the core open, progress, complete or the failure. While a redirect's
// policy check is pending it holds what arrives, and a close that comes
// meanwhile waits for the check.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/net/URLStreamQueue.h"
#include "player/net/loader/NetworkLoader.h"

namespace coreplayer {

class CorePlayer;
class FileManager;
class FileReferenceCore;
class FileStream;
class PolicyCheckRequest;
class SaveTarget;

class DownloadLoader final : public NetworkLoader, public QueuedStream {
public:
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (iOS; U; en) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVYR/27.0";
    // Progress is told once this many bytes were written.
    static constexpr uint64_t kProgressThreshold = 12;
    static constexpr size_t kFirstHoldCapacity = 65536;

    // The core's download of its URL into the target: the stream is opened
    // and waits for the policy check of the URL, whose answer starts it.
    static void start(CorePlayer& player, FileReferenceCore& core, std::unique_ptr<SaveTarget> target);

    DownloadLoader(LoaderHost& host, FileReferenceCore& core, std::unique_ptr<SaveTarget> target);
    ~DownloadLoader() override;

    // The core goes, or the stream ended: nothing reaches the core any more.
    void detachCore();

    void createTarget() override {}
    LoadTarget* target() override { return nullptr; }
    bool targetsLevelZero() override { return false; }
    void prohibited(const char* text) override;
    bool streamOpened() override;
    void passResponseHeaders() override {}
    void setExpectedLength(int32_t total) override;
    bool redirect(const char* url) override;
    void receive(const uint8_t* bytes, int32_t length) override;
    void close() override;
    void fail() override;

    PlayerAsyncTask& asyncTask() override;
    CorePlayer* streamPlayer() const override;
    void start() override;

    bool buffering() const { return m_buffering; }
    size_t heldBytes() const { return m_held.size(); }

private:
    static void policyChecked(PolicyCheckRequest& request, bool allowed);
    void checkPolicy(const char* url);
    void answerPolicy(bool allowed);
    void write(const uint8_t* bytes, int32_t length);
    void hold(const uint8_t* bytes, int32_t length);
    void finish();
    bool commit();
    void endStream();
    FileManager* files() const;

    FileReferenceCore* m_core;
    std::unique_ptr<SaveTarget> m_target;
    std::unique_ptr<FileStream> m_writer;
    uint64_t m_written = 0;
    int32_t m_expectedLength = 0;
    bool m_buffering = false;
    // The stream closed while its bytes were held.
    bool m_closeHeld = false;
    bool m_writeFailed = false;
    std::vector<uint8_t> m_held;
    std::string m_redirectedUrl;
};

} // namespace coreplayer

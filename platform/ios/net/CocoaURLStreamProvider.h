#pragma once

// This platform's URL stream: local files (file URLs and the application's
// "app:" and "app-storage:" folders) read through the player's file manager,
// every other URL through a libcurl transfer run by VYR_PlayerURLAdapter.
// Whatever happens reaches the client on the player's thread, in the order
// length, headers, opening, data, then one of close or fail: files of up to
// 64 KiB are read during start, larger ones on a file thread; web answers
// come as messages of the provider's task. libcurl follows no redirect and
// answers no challenge: the provider decides both, answering one Basic
// challenge per URL with a login of that URL's scheme, host and port only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/http/HttpTransfer.h"
#include "player/net/loader/URLStream.h"

namespace coreplayer {
class FileStream;
class HttpHeaders;
}

namespace vyr {

class LocalFileReader;
class SynchronousChannel;
class URLStreamProviderMessage;
class VYR_PlayerURLAdapter;

class CocoaURLStreamProvider final : public coreplayer::URLStream {
public:
    static constexpr size_t kFileChunkBytes = 65536;
    static constexpr const char* kDefaultUserAgent =
        "Mozilla/5.0 (iOS; U; en) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVyr/27.0";
    static constexpr const char* kVersionHeader = "x-zephyl-version";
    static constexpr const char* kVersion = "27,0,0,129";
    // Seconds every transfer of API compatibility levels 6 and 7 may take.
    static constexpr uint32_t kLegacyTimeoutSeconds = 3600;
    static constexpr int32_t kMaxRedirects = 20;
    // Result and error codes of the provider itself.
    static constexpr int32_t kMissingObject = -108;
    static constexpr int32_t kNotAUrl = -2131;
    static constexpr int32_t kFileReadError = -36;
    static constexpr int32_t kAuthenticationCancelled = -1012;
    static constexpr int32_t kAuthenticationRequired = -1013;
    // Cache policies: the protocol's, or a reload that ignores local data.
    enum CachePolicy : int32_t { kProtocolCachePolicy = 0, kReloadIgnoringLocalData = 1 };

    static coreplayer::URLStream* create(coreplayer::CorePlayer* player, coreplayer::URLStreamClient* client);

    CocoaURLStreamProvider(coreplayer::CorePlayer* player, coreplayer::URLStreamClient* client);
    ~CocoaURLStreamProvider() override;

    bool start() override;
    // Cancelling the task stops the transfer or the file thread; nothing
    // reaches the client after it.
    void onCancel() override { stopTransfer(); }

    // PEM authorities trusted beside the system's.
    void setAuthorityFile(std::string path) { m_authorityFile = std::move(path); }

    // A message of the provider's transfer, on the owning thread.
    void take(const URLStreamProviderMessage& message);

    int32_t errorCode() const { return m_errorCode; }
    int32_t cachePolicy() const { return m_cachePolicy; }
    // The response's announced length, -1 when it announced none.
    int64_t expectedLength() const { return m_expectedLength; }
    // The response's header fields as lines of name, ": ", value and CR LF.
    const std::string& responseHeaderText() const { return m_responseHeaderText; }
    // The request's header lines as the last transfer sent them.
    const std::vector<std::string>& sentHeaderLines() const { return m_sentHeaderLines; }
    // The seconds the last transfer may take; 0 leaves the transport's default.
    uint32_t timeoutSeconds() const { return m_timeoutSeconds; }

protected:
    // Runs the request again at requestUrl after an allowed redirect.
    void followRedirect() override;

private:
    // Local files.
    bool isLocal() const;
    bool startLocal();
    bool localPath(std::string& path) const;
    bool readOnTheSpot(coreplayer::FileStream& file);
    void startFileThread(std::unique_ptr<coreplayer::FileStream> file);

    // Web requests.
    bool startRemote();
    int32_t buildPlatformRequest(host::HttpTransferRequest& request);
    void applyHeaders(host::HttpTransferRequest& request);
    void addReferer(std::vector<std::string>& lines, const std::string& scriptReferer, bool hasScriptReferer) const;
    int32_t startConnection(const host::HttpTransferRequest& request);
    void runSynchronously();
    bool sendsBody() const;
    void dropConnection();
    void stopTransfer();

    // The transfer's messages.
    void onResponse(int32_t status, const std::string& headerLines);
    void onDataMessage(const std::string& bytes);
    void onFinish();
    void onFailure(int32_t code);
    bool deliversBody() const;
    bool answersChallenge(int32_t status, const coreplayer::HttpHeaders& headers);
    // True when the answer was a redirect the provider dealt with.
    bool handleRedirect(int32_t status, const coreplayer::HttpHeaders& headers);
    void announceLength(int64_t length);

    VYR_PlayerURLAdapter* m_adapter = nullptr;
    std::shared_ptr<SynchronousChannel> m_channel;
    std::shared_ptr<LocalFileReader> m_fileReader;
    // Numbers the transfers; messages of a left one are dropped.
    uint32_t m_transferNumber = 0;
    int32_t m_redirects = 0;
    // The Authorization line of the login that answered this URL's challenge.
    std::string m_authorization;
    bool m_challengeAnswered = false;
    bool m_headDelivered = false;
    bool m_localFile = false;
    int32_t m_errorCode = 0;
    int32_t m_cachePolicy = kProtocolCachePolicy;
    int64_t m_expectedLength = -1;
    uint32_t m_timeoutSeconds = 0;
    std::string m_responseHeaderText;
    std::vector<std::string> m_sentHeaderLines;
    std::string m_authorityFile;
};

} // namespace vyr

// Uploads to the tests' loopback server: what the server receives, and what
// the script's object and the older engine's listener hear, in order.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "TempFiles.h"
#include "platform/ios/CTFileManager.h"
#include "player/net/file/PlatformFileTransfer.h"
#include "tests/TestCertificates.h"

namespace coreplayer {
namespace {

using vyr::LoopbackHttpServer;

// Keeps the order of the calls apart from their data, so a test can check the sequence, the pairs
// of bytes sent and total, and the final answer on their own.
class RecordingListener : public UploadListener {
public:
    void uploadOpened() override { heard.push_back("open"); }
    void uploadProgress(uint32_t sent, uint32_t total) override
    {
        heard.push_back("progress");
        progress.emplace_back(sent, total);
    }
    void uploadEnded(const UploadResponse& ended) override
    {
        heard.push_back("end");
        // Copied, because the tests read the response after the transfer is gone.
        response = ended;
    }

    std::vector<std::string> heard;
    std::vector<std::pair<uint32_t, uint32_t>> progress;
    UploadResponse response;
};

// Polls as the player's ticks do until the end was told.
bool runToEnd(PlatformFileTransfer& transfer, RecordingListener& listener)
{
    // A steady clock, so a change of the system's time neither shortens nor stretches the ten
    // seconds. Running out gives false, which the caller's check reports, so a stuck transfer
    // cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (transfer.poll(listener)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::string> names(const std::vector<UploadEvent>& events)
{
    // Indexed by the event's number, so the texts must stay in the order of UploadEvent, and a new
    // event needs its name at the same place.
    static const char* const kNames[] = {"httpResponseStatus", "httpStatus", "complete", "uploadCompleteData",
                                          "ioError"};
    std::vector<std::string> out;
    for (const UploadEvent event : events)
        out.emplace_back(kNames[int(event)]);
    return out;
}

std::vector<std::string> names(const std::vector<OlderUploadCall>& calls)
{
    std::vector<std::string> out;
    for (const OlderUploadCall& call : calls)
        out.emplace_back(call.name);
    return out;
}

class PlatformFileTransferTest : public ::testing::Test {
protected:
    UploadRequest request(const std::string& url, const std::string& bytes)
    {
        UploadRequest r;
        r.url = url;
        // Each request uses the same name in the test's folder, so two requests of one test share
        // a file.
        r.filePath = folder.file("photo.jpg", bytes);
        r.fileName = "photo.jpg";
        r.fieldName = "Filedata";
        // Four pairs, of which two are whole: "b=" has no value and "=2" has no name. The server
        // must receive "a" and "c" and neither of the others.
        r.postData = "a=1&b=&=2&c=3";
        r.swfVersion = 10;
        return r;
    }
    RecordingListener upload(UploadRequest r)
    {
        // The transfer lives only inside this helper, so it is told its end before it goes, and
        // the listener is returned with all it recorded. Starting must succeed even for a file
        // that does not exist: such failures arrive through the listener.
        PlatformFileTransfer transfer(nullptr, files, nullptr);
        RecordingListener listener;
        EXPECT_TRUE(transfer.start(std::move(r)));
        EXPECT_TRUE(runToEnd(transfer, listener));
        return listener;
    }

    vyr::test::TempFolder folder;
    vyr::CTFileManager files;
};

TEST_F(PlatformFileTransferTest, ServerReceivesEveryFieldAndTheFile)
{
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, "thanks"));
    const std::string bytes = vyr::test::patternBytes(100000);
    const RecordingListener heard = upload(request(server.url("/up?x=1"), bytes));

    ASSERT_EQ(server.requests().size(), 1u);
    const vyr::RecordedHttpRequest sent = server.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/up?x=1");
    // rfind from position 0 compares the beginning alone, so whatever follows the dashes of the
    // boundary is left open.
    EXPECT_EQ(sent.header("Content-Type").rfind("multipart/form-data; boundary=----------", 0), 0u);
    ASSERT_TRUE(sent.parts.has_value());
    const std::vector<vyr::ReceivedPart>& parts = *sent.parts;
    // The name of the file, the two whole pairs of postData, the file and the closing "Upload"
    // field: 1 + 2 + 1 + 1 = 5, in that order.
    ASSERT_EQ(parts.size(), 5u);
    const std::pair<const char*, const char*> fields[] = {{"Filename", "photo.jpg"}, {"a", "1"}, {"c", "3"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].name, fields[i].first);
        EXPECT_EQ(parts[i].data, fields[i].second);
    }
    EXPECT_EQ(parts[3].name, "Filedata");
    EXPECT_EQ(parts[3].fileName, "photo.jpg");
    EXPECT_EQ(parts[3].data, bytes);
    EXPECT_EQ(parts[4].name, "Upload");
    EXPECT_EQ(parts[4].data, "Submit Query");

    // Opened first, progress rising to the whole file, then the end.
    ASSERT_GE(heard.heard.size(), 3u);
    EXPECT_EQ(heard.heard.front(), "open");
    EXPECT_EQ(heard.heard.back(), "end");
    ASSERT_FALSE(heard.progress.empty());
    for (size_t i = 1; i < heard.progress.size(); ++i)
        EXPECT_GT(heard.progress[i].first, heard.progress[i - 1].first);
    // Both numbers are 100000, the file's own size. The other fields and the boundaries are not
    // counted in the progress.
    EXPECT_EQ(heard.progress.back(), std::make_pair(uint32_t(bytes.size()), uint32_t(bytes.size())));
    EXPECT_EQ(heard.response.status, 200);
    EXPECT_FALSE(heard.response.failed);
    EXPECT_EQ(heard.response.text, "thanks");
}

// The server's answers and what each side is told.
TEST_F(PlatformFileTransferTest, AnswersBecomeEventsInOrder)
{
    struct Case {
        const char* label;
        std::string raw;
        int32_t status;
        std::vector<std::string> script;
        std::vector<std::string> scriptHearingStatus;
        std::vector<std::string> older;
    };
    const std::vector<std::string> done = {"httpResponseStatus", "complete", "uploadCompleteData"};
    // The two script columns differ only for the 404: a script that hears the status also gets
    // "uploadCompleteData" ahead of "ioError". The 204 has no body, so no side is told of data,
    // and the 100 is passed over in favour of the 200 that follows it.
    const Case cases[] = {
        {"200 with a body", LoopbackHttpServer::response(200, "ok"), 200, done, done,
         {"onComplete", "onUploadCompleteData"}},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n", 204, {"httpResponseStatus", "complete"},
         {"httpResponseStatus", "complete"}, {"onComplete"}},
        {"100 before the final status", "HTTP/1.1 100 Continue\r\n\r\n" + LoopbackHttpServer::response(200, "ok"), 200,
         done, done, {"onComplete", "onUploadCompleteData"}},
        {"404", LoopbackHttpServer::response(404, "gone"), 404, {"httpResponseStatus", "httpStatus", "ioError"},
         {"httpResponseStatus", "httpStatus", "uploadCompleteData", "ioError"}, {"onHTTPError"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackHttpServer server;
        server.respond(c.raw);
        const RecordingListener heard = upload(request(server.url("/up"), "abc"));
        EXPECT_EQ(heard.response.status, c.status);
        EXPECT_EQ(names(scriptUploadEvents(heard.response, false)), c.script);
        EXPECT_EQ(names(scriptUploadEvents(heard.response, true)), c.scriptHearingStatus);
        EXPECT_EQ(names(olderUploadCalls(heard.response)), c.older);
    }
}

TEST_F(PlatformFileTransferTest, FailuresBeforeAnyStatusAreIOErrors)
{
    // This server gives no answer but would record a request. The two cases without a readable
    // file point at it, and its empty record at the end shows that they failed before sending one.
    LoopbackHttpServer closed;
    const std::string refusedUrl = closed.url("/up");
    UploadRequest missing = request(refusedUrl, "x");
    missing.filePath = folder.path() + "/none.jpg";
    UploadRequest noPath = request(refusedUrl, "x");
    noPath.filePath.clear();
    const std::pair<const char*, UploadRequest> cases[] = {
        {"missing file", missing}, {"no file", noPath}, {"nothing listening", request("http://127.0.0.1:1/up", "x")}};
    for (const auto& [label, r] : cases) {
        SCOPED_TRACE(label);
        const RecordingListener heard = upload(r);
        EXPECT_TRUE(heard.response.failed);
        // No status was received, so the number must not look like an HTTP one.
        EXPECT_LE(heard.response.status, 0);
        EXPECT_EQ(names(scriptUploadEvents(heard.response, true)), std::vector<std::string>{"ioError"});
        EXPECT_EQ(names(olderUploadCalls(heard.response)), std::vector<std::string>{"onIOError"});
    }
    EXPECT_TRUE(closed.requests().empty());
}

TEST_F(PlatformFileTransferTest, UnencodedUploadSendsTheFileAlone)
{
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, ""));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end. The seven bytes are 0, 1, the three letters, and the line end's two.
    UploadRequest r = request(server.url("/raw"), std::string("\0\1raw\r\n", 7));
    r.unencoded = true;
    r.method = "PUT";
    r.contentType = "application/x-photo";
    r.headerLines = "X-Tag: 7\r\n";
    const RecordingListener heard = upload(r);
    EXPECT_EQ(heard.response.status, 200);
    ASSERT_EQ(server.requests().size(), 1u);
    const vyr::RecordedHttpRequest sent = server.requests()[0];
    EXPECT_EQ(sent.method, "PUT");
    // The field name and postData set by request() are still there, but the body must be exactly
    // the file's bytes.
    EXPECT_EQ(sent.body, std::string("\0\1raw\r\n", 7));
    EXPECT_EQ(sent.header("Content-Type"), "application/x-photo");
    EXPECT_EQ(sent.header("X-Tag"), "7");
    EXPECT_FALSE(sent.parts.has_value());
}

TEST_F(PlatformFileTransferTest, EmptyFileSendsItsPartEmptyWithoutProgress)
{
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, "ok"));
    const RecordingListener heard = upload(request(server.url("/up"), ""));
    EXPECT_TRUE(heard.progress.empty());
    ASSERT_EQ(server.requests().size(), 1u);
    ASSERT_TRUE(server.requests()[0].parts.has_value());
    // The part stands at its usual place, after the file's name and two fields, though it holds
    // nothing.
    EXPECT_EQ((*server.requests()[0].parts)[3].data, "");
}

TEST_F(PlatformFileTransferTest, UrlsChooseTheirServer)
{
    struct Case {
        const char* url;
        const char* host;
        int32_t port;
        const char* path;
        bool secure;
    };
    // The rows cover spaces before the scheme and its upper case, a port of 0 or none, which gives
    // way to the scheme's 80 or 443, and a query that stays with the path.
    const Case cases[] = {
        {"  HTTPS://example.test/up", "example.test", 443, "/up", true},
        {"http://example.test:0/up?a=1", "example.test", 80, "/up?a=1", false},
        {"http://example.test/", "example.test", 80, "/", false},
        {"https://example.test:8443/x", "example.test", 8443, "/x", true},
    };
    for (const Case& c : cases) {
        const PlatformFileTransfer::Target target = PlatformFileTransfer::targetOf(c.url);
        EXPECT_EQ(target.host, c.host) << c.url;
        EXPECT_EQ(target.port, c.port) << c.url;
        EXPECT_EQ(target.path, c.path) << c.url;
        EXPECT_EQ(target.secure, c.secure) << c.url;
    }
}

TEST_F(PlatformFileTransferTest, UpperCaseHttpsGoesOverTls)
{
    vyr::TestCertificates certificates("upload-authority");
    SSL_CTX* context = certificates.serverContext(vyr::TestCertificates::kLoopbackServer);
    {
        LoopbackHttpServer server(context);
        server.respond(LoopbackHttpServer::response(200, "secure"));
        // Cuts the five letters of "https" from the server's URL and puts the spaces and upper
        // case in their place; the rest, from "://" on, is kept.
        UploadRequest r = request("  HTTPS" + server.url("/up").substr(5), "abc");
        r.authorityFile = certificates.authorityFile();
        const RecordingListener heard = upload(r);
        EXPECT_EQ(heard.response.status, 200);
        EXPECT_EQ(heard.response.text, "secure");
        EXPECT_EQ(server.requests().size(), 1u);
    }
    // Freed after the block, when the server that used the context is gone.
    SSL_CTX_free(context);
}

TEST_F(PlatformFileTransferTest, CancelledUploadTellsNoFailure)
{
    LoopbackHttpServer server;
    // A server that does not read cannot answer, so the upload is still under way when it is
    // cancelled.
    server.readNothing();
    PlatformFileTransfer transfer(nullptr, files, nullptr);
    RecordingListener listener;
    ASSERT_TRUE(transfer.start(request(server.url("/up"), "abc")));
    // Waits for the connection, so that the cancel meets a running transfer and not one that has
    // yet to begin.
    ASSERT_TRUE(eventually([&] { return server.connections() > 0; }));
    transfer.cancel();
    // A cancelled transfer still tells its end, and does so while the server is held back; the
    // server is let go only afterwards.
    EXPECT_TRUE(runToEnd(transfer, listener));
    server.release();
    EXPECT_TRUE(listener.response.cancelled);
    EXPECT_TRUE(scriptUploadEvents(listener.response, true).empty());
    EXPECT_TRUE(olderUploadCalls(listener.response).empty());
}

} // namespace
} // namespace coreplayer

#include <gtest/gtest.h>

#include "ConnectorDoubles.h"

namespace {

using namespace rtmptest;

struct Attempted {
    std::vector<std::string> attempts;
    std::vector<std::string> discoveries;
    std::vector<std::string> statusCodes;
    bool connected = false;
    std::string protocol;
    uint8_t closeReason = 0;
    int32_t waitMs = 0;
};

// Runs the connect procedure of one connection over the recorder.
Attempted connectWith(RecordingConnector& recorder, const std::string& host, int32_t port, int32_t kind,
                      const std::function<void(FakeCore&)>& settings = nullptr)
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    FakeCore core;
    if (settings)
        settings(core);
    core.connection = NetConnectionIO::create(core, clock);
    NetConnectionIO& io = *core.connection;
    io.setConnector(&recorder);
    io.setDefaultPorts(testPorts());
    io.setConnectCommands(makeMessage(20, {'p'}), makeMessage(20, {'d'}));
    io.prepareConnection(host, port, kind);
    Attempted result;
    result.connected = io.connectProcedure();
    result.attempts = recorder.attempts;
    result.discoveries = recorder.discoveries;
    result.statusCodes = core.statusCodes;
    result.protocol = io.protocolName();
    result.closeReason = io.closeReason();
    result.waitMs = io.discoveryWaitMs();
    return result;
}

const char* const kProxyTexts[] = {nullptr, "HTTP", "CONNECT", "best", "CONNECTOnly"};

TEST(TransportSelectionTest, EveryRowOfTheAttemptOrder)
{
    struct Row {
        int32_t kind;
        int32_t port;
        std::vector<int32_t> proxies;
        std::vector<std::string> attempts;
    } rows[] = {
        {1, 1936, {0, 1}, {"socket h:1936"}},
        {1, 1936, {2, 3}, {"socket h:1936", "connect h:1936"}},
        {1, 1936, {4}, {"connect h:1936"}},
        {1, -1, {0, 1}, {"socket h:11935", "socket h:10443", "socket h:10080", "tunnel h:10080"}},
        {1, -1, {2, 3}, {"socket h:11935", "connect h:11935", "socket h:10443", "socket h:10080", "tunnel h:10080"}},
        {1, -1, {4}, {"connect h:11935", "tunnel h:10080"}},
        {3, -1, {0, 1, 4}, {"tunnel h:10080"}},
        {3, -1, {2, 3}, {"connect h:10080", "tunnel h:10080"}},
        {4, -1, {0, 1}, {"tunnel-https h:10443"}},
        {4, -1, {2}, {"tls h:10443", "connect-tls h:10443"}},
        {4, -1, {3}, {"tls h:10443", "connect-tls h:10443", "tunnel-https h:10443"}},
        {4, -1, {4}, {"connect-tls h:10443"}},
        {7, -1, {0, 1, 4}, {"rtmfp h:11935"}},
        {7, -1, {2, 3}, {"rtmfp h:11935", "rtmfp h:11935"}},
        {2, -1, {0, 2, 3, 4}, {}},
        {5, 1936, {0, 3}, {}},
        {6, 1936, {0, 3}, {}},
    };
    for (const Row& row : rows) {
        for (int32_t proxy : row.proxies) {
            RecordingConnector recorder;
            const Attempted result = connectWith(recorder, "h", row.port, row.kind, [proxy](FakeCore& core) {
                if (kProxyTexts[proxy])
                    core.setString("proxyType", kProxyTexts[proxy]);
            });
            EXPECT_EQ(result.attempts, row.attempts) << "kind " << row.kind << " port " << row.port << " proxy " << proxy;
            EXPECT_FALSE(result.connected);
            EXPECT_EQ(result.closeReason, 1);
        }
    }
}

TEST(TransportSelectionTest, TheFirstSuccessEndsTheAttemptsAndNamesTheProtocol)
{
    RecordingConnector recorder;
    recorder.succeeds = {"socket h:10443"};
    Attempted result = connectWith(recorder, "h", -1, kTransportRtmp);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.attempts, (std::vector<std::string>{"socket h:11935", "socket h:10443"}));
    EXPECT_EQ(result.protocol, "rtmp");

    RecordingConnector secure;
    secure.succeeds = {"tunnel-https h:10443"};
    result = connectWith(secure, "h", -1, kTransportRtmps);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.protocol, "rtmps");

    RecordingConnector tunnel;
    tunnel.succeeds = {"tunnel h:10080"};
    result = connectWith(tunnel, "h", -1, kTransportRtmp);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.protocol, "rtmpt");
}

TEST(TransportSelectionTest, ProxyTypesIgnoreLetterCase)
{
    struct Case {
        const char* text;
        int32_t code;
    } cases[] = {{"connectonly", 4}, {"CONNECTONLY", 4}, {"CONNECTOnly", 4}, {"http", 1}, {"Connect", 2},
                 {"BEST", 3},        {"socks", 0},       {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(proxyTypeCode(c.text), c.code) << c.text;
    RecordingConnector recorder;
    connectWith(recorder, "h", 1936, kTransportRtmp, [](FakeCore& core) { core.setString("proxyType", "connectonly"); });
    EXPECT_EQ(recorder.attempts, (std::vector<std::string>{"connect h:1936"}));
    // A proxy type that is not a string counts as absent.
    RecordingConnector number;
    connectWith(number, "h", 1936, kTransportRtmp, [](FakeCore& core) { core.setNumber("proxyType", 4); });
    EXPECT_EQ(number.attempts, (std::vector<std::string>{"socket h:1936"}));
}

TEST(TransportSelectionTest, DiscoveryIsAskedOnlyWithAZoneAndAHostNotOfThisMachine)
{
    struct Case {
        const char* host;
        double zone;
        bool asked;
    } cases[] = {{"media.example", -1, false}, {"LOCALHOST", 5, false}, {"127.0.0.1", 5, false},
                 {"::1", 5, false},           {"media.example", 5, true}};
    for (const Case& c : cases) {
        RecordingConnector recorder;
        const Attempted result = connectWith(recorder, c.host, 1936, kTransportRtmp, [&c](FakeCore& core) {
            if (c.zone != -1)
                core.setNumber("zqadZone", c.zone);
        });
        EXPECT_EQ(result.discoveries.size(), c.asked ? 1u : 0u) << c.host;
    }
    RecordingConnector cut;
    const Attempted result = connectWith(cut, "media.example", 1936, kTransportRtmp, [](FakeCore& core) {
        core.setNumber("zqadZone", 65536 + 9);
        core.setNumber("zqadPort", 70000.7);
        core.setString("uri", "rtmp://media.example/app");
    });
    EXPECT_EQ(result.discoveries, (std::vector<std::string>{"discover 4464 rtmp://media.example/app 9 100"}));
}

TEST(TransportSelectionTest, DiscoveryWaitsAndTheOnlyFlag)
{
    struct Case {
        RtmpSetting::Kind onlyKind;
        bool only;
        double wait;
        int32_t waitMs;
        bool directAttempts;
    } cases[] = {
        {RtmpSetting::Kind::Absent, false, -1, 100, true},
        {RtmpSetting::Kind::Boolean, true, -1, 250, false},
        {RtmpSetting::Kind::Number, true, -1, 250, false},
        {RtmpSetting::Kind::Boolean, true, 40, 40, false},
        {RtmpSetting::Kind::Boolean, false, 40, 40, true},
    };
    for (const Case& c : cases) {
        RecordingConnector recorder;
        const Attempted result = connectWith(recorder, "media.example", 1936, kTransportRtmp, [&c](FakeCore& core) {
            core.setNumber("zqadZone", 3);
            if (c.onlyKind == RtmpSetting::Kind::Boolean)
                core.setBoolean("zqadOnly", c.only);
            else if (c.onlyKind == RtmpSetting::Kind::Number)
                core.setNumber("zqadOnly", c.only ? 2 : 0);
            if (c.wait >= 0)
                core.setNumber("zqadWait", c.wait);
        });
        EXPECT_EQ(result.waitMs, c.waitMs);
        ASSERT_EQ(result.discoveries.size(), 1u);
        EXPECT_EQ(result.discoveries[0], "discover 67  3 " + std::to_string(c.waitMs));
        EXPECT_EQ(!result.attempts.empty(), c.directAttempts);
        EXPECT_EQ(result.closeReason, 1);
    }
}

TEST(TransportSelectionTest, ADiscoveredProxyIsUsedAndAnUnreachableOneFallsBack)
{
    auto only = [](FakeCore& core) {
        core.setNumber("zqadZone", 3);
        core.setBoolean("zqadOnly", true);
    };
    RecordingConnector reachable;
    reachable.discovered = {"proxy.example", 8080};
    reachable.succeeds = {"socket proxy.example:8080"};
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    FakeCore core;
    only(core);
    core.connection = NetConnectionIO::create(core, clock);
    core.connection->setConnector(&reachable);
    core.connection->setConnectCommands(makeMessage(20, {'p'}), makeMessage(20, {'d'}));
    core.connection->prepareConnection("media.example", 1936, kTransportRtmp);
    ASSERT_TRUE(core.connection->connectProcedure());
    EXPECT_EQ(reachable.attempts, (std::vector<std::string>{"socket proxy.example:8080"}));
    ASSERT_NE(core.connection->discoveredProxy(), nullptr);
    EXPECT_EQ(core.connection->discoveredProxy()->host, "proxy.example");
    // The connect command made for a discovered proxy is the one handed over.
    MediaMessage* command = nullptr;
    ASSERT_EQ(core.slot.take(command), ConnectCommandSlot::Take::Command);
    EXPECT_EQ(command->data()[0], 'd');
    command->release();

    RecordingConnector unreachable;
    unreachable.discovered = {"proxy.example", 8080};
    const Attempted result = connectWith(unreachable, "media.example", 1936, kTransportRtmp, only);
    EXPECT_EQ(result.attempts, (std::vector<std::string>{"socket proxy.example:8080", "socket media.example:1936"}));
}

TEST(TransportSelectionTest, TheConnectionsSettingsAreReadByTheirKinds)
{
    struct Case {
        std::function<void(FakeCore&)> settings;
        std::string contentType;
        bool combine;
    } cases[] = {
        {nullptr, "", false},
        {[](FakeCore& core) {
             core.setString("contentType", "application/x-zqs");
             core.setBoolean("combinePackets", true);
         },
         "application/x-zqs", true},
        {[](FakeCore& core) {
             core.setNumber("contentType", 3);
             core.setNumber("combinePackets", 0.5);
         },
         "", true},
        {[](FakeCore& core) { core.setString("combinePackets", "true"); }, "", false},
    };
    for (const Case& c : cases) {
        std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
        FakeCore core;
        if (c.settings)
            c.settings(core);
        core.connection = NetConnectionIO::create(core, clock);
        core.connection->prepareConnection("h", 1936, kTransportRtmp);
        EXPECT_EQ(core.connection->tunnelContentType(), c.contentType);
        EXPECT_EQ(core.connection->combinePackets(), c.combine);
    }
    RecordingConnector secured;
    secured.succeeds = {"tls h:1443"};
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    FakeCore core;
    core.setString("proxyType", "CONNECT");
    core.connection = NetConnectionIO::create(core, clock);
    core.connection->setConnector(&secured);
    core.connection->prepareConnection("h", 1443, kTransportRtmps);
    ASSERT_TRUE(core.connection->connectProcedure());
    EXPECT_TRUE(core.connection->secure());
    EXPECT_STREQ(core.connection->protocolName(), "rtmp");
}

TEST(TransportSelectionTest, TlsResultCodesAndTheirStatus)
{
    struct Case {
        int32_t code;
        const char* status;
    } cases[] = {
        {0, ""},
        {1, "NetConnection.Connect.CertificateAPIError"},
        {2, "NetConnection.Connect.CertificateExpired"},
        {3, "NetConnection.Connect.CertificateInvalid"},
        {4, "NetConnection.Connect.CertificatePrincipalMismatch"},
        {5, "NetConnection.Connect.CertificateRevoked"},
        {6, "NetConnection.Connect.CertificateUntrustedSigner"},
        {7, "NetConnection.Connect.SSLHandshakeFailed"},
        {8, ""},
        {9, "NetConnection.Connect.SSLNotAvailable"},
        {10, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(tlsStatusCode(c.code), c.status) << c.code;

    RecordingConnector mismatch;
    mismatch.tlsCode = kTlsPrincipalMismatch;
    Attempted result = connectWith(mismatch, "h", 1443, kTransportRtmps, [](FakeCore& core) { core.setString("proxyType", "CONNECT"); });
    // The TLS socket reports its mismatch; the CONNECT route fails with 8, silently.
    EXPECT_EQ(result.attempts, (std::vector<std::string>{"tls h:1443", "connect-tls h:1443"}));
    EXPECT_EQ(result.statusCodes, (std::vector<std::string>{"NetConnection.Connect.CertificatePrincipalMismatch"}));

    RecordingConnector secured;
    secured.succeeds = {"tls h:1443"};
    result = connectWith(secured, "h", 1443, kTransportRtmps, [](FakeCore& core) { core.setString("proxyType", "CONNECT"); });
    EXPECT_TRUE(result.connected);
    EXPECT_TRUE(result.statusCodes.empty());
}

TEST(TransportSelectionTest, TheSlotsOfLaterTransportsFailUntilFilled)
{
    RtmpConnector failing;
    for (int32_t kind : {kTransportRtmpt, kTransportRtmps, kTransportRtmfp}) {
        std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
        FakeCore core;
        core.setString("proxyType", "best");
        core.connection = NetConnectionIO::create(core, clock);
        core.connection->setConnector(&failing);
        core.connection->setDefaultPorts(testPorts());
        core.connection->prepareConnection("h", -1, kind);
        EXPECT_FALSE(core.connection->connectProcedure()) << kind;
        EXPECT_EQ(core.connection->closeReason(), 1);
    }
}

} // namespace

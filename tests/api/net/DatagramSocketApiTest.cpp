// DatagramSocket as application content meets it: the checks of its
// arguments, binding and connecting, datagrams to and from an echo peer on
// the IPv4 and IPv6 loopback addresses, and when "close" is told.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/ApiIndices.h"
#include "api/net/DatagramSocketObject.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/system/PlatformDatagramSocket.h"
#include "tests/Eventually.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Sends back each datagram it receives, as it came, until it goes; an
// empty datagram is sent back empty.
class UdpEchoPeer {
public:
    explicit UdpEchoPeer(int family) : m_family(family)
    {
        m_fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto& any = reinterpret_cast<sockaddr_in6&>(address);
            any.sin6_family = AF_INET6;
            any.sin6_addr = in6addr_loopback;
            length = sizeof any;
        } else {
            auto& any = reinterpret_cast<sockaddr_in&>(address);
            any.sin_family = AF_INET;
            any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof any;
        }
        timeval wait{0, 20000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0
            && getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
        m_thread = std::thread([this] { echo(); });
    }
    ~UdpEchoPeer()
    {
        m_done.store(true);
        m_thread.join();
        ::close(m_fd);
    }

    int32_t port() const { return m_port; }
    const char* host() const { return m_family == AF_INET6 ? "::1" : "127.0.0.1"; }
    int32_t echoed() const { return m_echoed.load(); }

private:
    void echo()
    {
        char buffer[2048];
        while (!m_done.load()) {
            sockaddr_storage from{};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got >= 0 && sendto(m_fd, buffer, size_t(got), 0, reinterpret_cast<sockaddr*>(&from), length) == got)
                m_echoed.fetch_add(1);
        }
    }

    int m_family;
    int m_fd = -1;
    int32_t m_port = 0;
    std::atomic<bool> m_done{false};
    std::atomic<int32_t> m_echoed{0};
    std::thread m_thread;
};

class DatagramSocketApiTest : public RecordingFixture<SandboxCallerFixture> {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        player->setComponentFactory(new vyr::CTComponentFactory());
        application = sandbox("app:/game.swf", kSandboxApplication);
    }

    Atom newSocket() { return constructAs(application, classes::zephyl_net_DatagramSocket, {}); }

    // The outcome of the call as the application's code makes it.
    std::string as(Atom socket, const char* name, const std::vector<Atom>& arguments = {})
    {
        return asCallerIn(application, [&] {
            Atom argv[8] = {socket};
            int32_t argc = 0;
            for (const Atom argument : arguments)
                argv[++argc] = argument;
            return razuvez::atomObject(get(socket, name))->call(argc, argv);
        });
    }

    std::string read(Atom socket, const char* name) { return getAs(application, socket, name); }

    Atom bytes(const std::string& text)
    {
        auto* bytesClass =
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        auto* made = static_cast<razuvez::ByteArrayObject*>(hold(bytesClass->constructObject()));
        made->byteArray().setLength(uint32_t(text.size()));
        std::copy(text.begin(), text.end(), made->byteArray().dataPointer());
        return made->toAtom();
    }

    std::string textOf(Atom byteArray)
    {
        auto& array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(byteArray))->byteArray();
        return std::string(reinterpret_cast<const char*>(array.dataPointer()), array.length());
    }

    // Serves the player's messages until the recorder heard count events.
    bool hears(size_t count)
    {
        return eventually([&] {
            player->serviceAsync(50);
            return heard.size() >= count;
        });
    }

    SecurityContext* application = nullptr;
};

TEST_F(DatagramSocketApiTest, ArgumentsOutsideTheRulesRaiseTheirErrors)
{
    struct Case {
        const char* name;
        const char* method;
        std::vector<Atom> arguments;
        const char* error;
    };
    const Atom four = bytes("abcd");
    const Atom none = razuvez::nullObjectAtom;
    const Case cases[] = {
        {"bind to port -1", "bind", {razuvez::intAtom(-1)}, "RangeError: Error #2003"},
        {"bind to port 65536", "bind", {razuvez::intAtom(65536)}, "RangeError: Error #2003"},
        {"bind to a name", "bind", {razuvez::intAtom(0), str("localhost")}, "ArgumentError: Error #2004"},
        {"connect to 0.0.0.0", "connect", {str("0.0.0.0"), razuvez::intAtom(9)}, "ArgumentError: Error #2004"},
        {"connect to ::", "connect", {str("::"), razuvez::intAtom(9)}, "ArgumentError: Error #2004"},
        {"connect to nothing", "connect", {str(""), razuvez::intAtom(9)}, "ArgumentError: Error #2004"},
        {"connect to a name", "connect", {str("localhost"), razuvez::intAtom(9)}, "ArgumentError: Error #2004"},
        {"connect to port 0", "connect", {str("127.0.0.1"), razuvez::intAtom(0)}, "RangeError: Error #2003"},
        {"send unconnected without address", "send", {four}, "ArgumentError: Error #2004"},
        {"send to port 0", "send", {four, razuvez::intAtom(0), razuvez::intAtom(0), str("127.0.0.1"), razuvez::intAtom(0)},
         "RangeError: Error #2003"},
        {"send five of four bytes", "send",
         {four, razuvez::intAtom(0), razuvez::intAtom(5), str("127.0.0.1"), razuvez::intAtom(9)},
         "RangeError: Error #2006"},
        {"send null bytes", "send", {none}, "TypeError: Error #2007"},
        {"close a socket never bound", "close", {}, "Error #2002"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string answer = as(newSocket(), test.method, test.arguments);
        EXPECT_NE(answer.find(test.error), std::string::npos) << answer;
    }
}

} // namespace
} // namespace coreplayer::api

namespace coreplayer::api {
namespace {

DatagramSocketObject* nativeOf(Atom socket) { return static_cast<DatagramSocketObject*>(razuvez::atomObject(socket)); }

int threadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

TEST_F(DatagramSocketApiTest, ABindChoosesAPortOnceAndAClosedSocketStaysClosed)
{
    const Atom socket = newSocket();
    EXPECT_EQ(read(socket, "localAddress"), "null");
    EXPECT_EQ(read(socket, "localPort"), "0");
    EXPECT_EQ(as(socket, "bind", {razuvez::intAtom(0), razuvez::nullObjectAtom}), "undefined");
    EXPECT_EQ(read(socket, "bound"), "true");
    EXPECT_EQ(read(socket, "localAddress"), "0.0.0.0");
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(getsockname(nativeOf(socket)->core().transport()->descriptor(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    EXPECT_NE(ntohs(local.sin_port), 0);
    EXPECT_EQ(read(socket, "localPort"), std::to_string(ntohs(local.sin_port)));
    EXPECT_EQ(read(socket, "remoteAddress"), "");
    EXPECT_NE(as(socket, "bind", {razuvez::intAtom(0)}).find("Error #2002"), std::string::npos);
    // Bound to IPv4, it cannot reach an IPv6 peer.
    EXPECT_NE(as(socket, "connect", {str("::1"), razuvez::intAtom(9)}).find("Error #2002"), std::string::npos);
    EXPECT_EQ(as(socket, "close"), "undefined");
    EXPECT_EQ(read(socket, "bound"), "false");
    EXPECT_NE(as(socket, "bind", {razuvez::intAtom(0)}).find("Error #2002"), std::string::npos);
    EXPECT_NE(as(socket, "close").find("Error #2002"), std::string::npos);
}

TEST_F(DatagramSocketApiTest, AnOffsetBeyondTheBytesSendsNothingAndBindsNothing)
{
    const Atom socket = newSocket();
    EXPECT_EQ(as(socket, "send", {bytes("abcd"), razuvez::intAtom(10), razuvez::intAtom(0), str("127.0.0.1"),
                                  razuvez::intAtom(9)}),
              "undefined");
    EXPECT_EQ(read(socket, "bound"), "false");
    EXPECT_EQ(as(socket, "send", {bytes(""), razuvez::intAtom(0), razuvez::intAtom(0), str("127.0.0.1"),
                                  razuvez::intAtom(9)}),
              "undefined");
    EXPECT_EQ(read(socket, "bound"), "false");
}

TEST_F(DatagramSocketApiTest, DatagramsGoToAnEchoPeerAndComeBackAsDataEvents)
{
    for (const int family : {AF_INET, AF_INET6}) {
        UdpEchoPeer peer(family);
        ASSERT_NE(peer.port(), 0);
        SCOPED_TRACE(peer.host());
        heard.clear();
        const Atom socket = newSocket();
        as(socket, "addEventListener", {str("data"), recorder()});
        EXPECT_EQ(as(socket, "bind", {razuvez::intAtom(0), str(family == AF_INET6 ? "::" : "0.0.0.0")}), "undefined");
        const int before = threadCount();
        EXPECT_EQ(as(socket, "receive"), "undefined");
        EXPECT_EQ(as(socket, "receive"), "undefined");
        EXPECT_EQ(threadCount(), before + 1) << "one receiving thread however often asked";
        EXPECT_EQ(as(socket, "send", {bytes("hello"), razuvez::intAtom(0), razuvez::intAtom(0), str(peer.host()),
                                      razuvez::intAtom(peer.port())}),
                  "undefined");
        ASSERT_TRUE(hears(1));
        const Atom event = hold(heard[0])->toAtom();
        EXPECT_EQ(text(get(event, "type")), "data");
        EXPECT_EQ(text(get(event, "srcAddress")), peer.host());
        EXPECT_EQ(text(get(event, "srcPort")), std::to_string(peer.port()));
        EXPECT_EQ(text(get(event, "dstPort")), read(socket, "localPort"));
        EXPECT_EQ(textOf(get(event, "data")), "hello");
        EXPECT_EQ(text(get(get(event, "data"), "position")), "0");

        // Connected, it sends to its peer only.
        EXPECT_EQ(as(socket, "connect", {str(peer.host()), razuvez::intAtom(peer.port())}), "undefined");
        EXPECT_EQ(read(socket, "connected"), "true");
        EXPECT_EQ(read(socket, "remoteAddress"), peer.host());
        EXPECT_EQ(read(socket, "remotePort"), std::to_string(peer.port()));
        EXPECT_NE(as(socket, "send", {bytes("x"), razuvez::intAtom(0), razuvez::intAtom(0), str(peer.host()),
                                      razuvez::intAtom(peer.port())})
                      .find("Error #3225"), std::string::npos);
        // An empty datagram is echoed but tells script nothing: the next
        // event is the following datagram's.
        EXPECT_EQ(::send(nativeOf(socket)->core().transport()->descriptor(), "", 0, 0), 0);
        ASSERT_TRUE(eventually([&] { return peer.echoed() == 2; }));
        EXPECT_EQ(as(socket, "send", {bytes("again")}), "undefined");
        ASSERT_TRUE(hears(2));
        EXPECT_EQ(textOf(get(hold(heard[1])->toAtom(), "data")), "again");
        player->serviceAsync(50);
        EXPECT_EQ(heard.size(), 2u);
        EXPECT_EQ(as(socket, "close"), "undefined");
    }
}

TEST_F(DatagramSocketApiTest, OnlyASocketThatEndsByItselfTellsClose)
{
    const Atom closedByScript = newSocket();
    as(closedByScript, "addEventListener", {str("close"), recorder()});
    as(closedByScript, "receive");
    EXPECT_EQ(read(closedByScript, "bound"), "true") << "receiving binds";
    as(closedByScript, "close");
    player->serviceAsync(50);
    EXPECT_TRUE(heard.empty());

    const Atom lost = newSocket();
    as(lost, "addEventListener", {str("close"), recorder()});
    as(lost, "bind");
    // The device's factory made it.
    auto* transport = static_cast<vyr::PlatformDatagramSocket*>(nativeOf(lost)->core().transport());
    ASSERT_NE(transport, nullptr);
    transport->onPlayerGone();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(text(get(hold(heard[0])->toAtom(), "type")), "close");
    EXPECT_EQ(read(lost, "bound"), "false");
    EXPECT_NE(as(lost, "bind").find("Error #2002"), std::string::npos);
}

TEST_F(DatagramSocketApiTest, SupportStartsWithSwf21AndOnlyApplicationContentMakesSockets)
{
    const Atom socketClass = apiClassAtom(classes::zephyl_net_DatagramSocket);
    player->versions().apiVersion = DatagramSocketObject::kLastApiVersionWithoutDatagrams;
    EXPECT_EQ(get(socketClass, "isSupported"), razuvez::falseAtom);
    player->versions().apiVersion = DatagramSocketObject::kLastApiVersionWithoutDatagrams + 1;
    EXPECT_EQ(get(socketClass, "isSupported"), razuvez::trueAtom);

    std::string error;
    constructAs(sandbox("http://127.0.0.1/r.swf", kSandboxRemote), classes::zephyl_net_DatagramSocket, {}, &error);
    EXPECT_EQ(error.rfind("SecurityError: Error #3205", 0), 0u) << error;
    constructAs(sandbox("file:///trusted.swf", kSandboxLocalTrusted), classes::zephyl_net_DatagramSocket, {}, &error);
    EXPECT_EQ(error, "undefined");
}

} // namespace
} // namespace coreplayer::api

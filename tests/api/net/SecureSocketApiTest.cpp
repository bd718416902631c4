// Script SecureSockets against the library's own TLS server (`openssl
// s_server`) on a free loopback port, with certificates made at test time:
// what connects, the certificate status each certificate's fault gives,
// the server certificate's fields as the openssl program reads them, the
// support by API version, the chain certificates and the policy URL.

#include <gtest/gtest.h>

#include <openssl/objects.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Eventually.h"
#include "api/net/SecureSocketObject.h"
#include "api/net/SocketCore.h"
#include "host/securetransport/TlsClientContext.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/system/SecureSocketConnection.h"
#include "platform/ios/system/SocketCalls.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/TestCertificates.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/platform/ios/system/OpenSslServer.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using Journal = std::vector<std::string>;
using vyr::OpenSslServer;
using vyr::TestCertificates;

// Only these types get a listener in newSocket, so an exact comparison of the journal says nothing
// about other events a socket may dispatch. They are string literals, which lets the listeners
// capture the bare pointer.
constexpr const char* kSecureEventTypes[] = {"connect", "socketData", "close", "ioError", "securityError"};

// Records the socket checks it is handed and refuses them.
class RefusingChecks : public PolicyFileChecks {
public:
    // Answers inside the call, so the request is settled before the script's connect returns and
    // the policy test can read the record at once, without turning the player.
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        checks.push_back(std::string(request.targetUrl().text()) + " shown as " + request.displayUrl().text());
        request.complete(false);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    std::vector<std::string> checks;
};

// What `openssl x509` prints for a certificate file with the options, a
// line a field.
std::string openSslPrints(const std::string& file, const std::string& options)
{
    // Folding stderr into the output puts openssl's own complaint into the returned text, where an
    // assertion that prints the text shows the cause. The exit status is not looked at.
    const std::string command = "openssl x509 -in " + file + " -noout " + options + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string printed;
    char chunk[4096];
    // A count of 0 at the end of the output ends the loop. The chunk has no terminator, so the
    // count must go along to append.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        printed.append(chunk, got);
    ::pclose(pipe);
    return printed;
}

// The value of the first "key=value" line.
std::string printedValue(const std::string& printed, const std::string& key)
{
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        // The "=" belongs to the match, so a longer key that merely begins with this one is passed
        // over. Only the first "=" is cut: "subject=CN=a,O=b" asked for "subject" gives
        // "CN=a,O=b".
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    }
    return {};
}

// The text after "label" on its line of `-text`, up to the line's end.
std::string textAfter(const std::string& printed, const std::string& label)
{
    // The first occurrence counts. That matters for "Signature Algorithm: ", which -text prints
    // twice, once inside the signed part and once before the signature. A missing label gives an
    // empty string, and a last line without a line feed is read to its end.
    const size_t at = printed.find(label);
    if (at == std::string::npos)
        return {};
    const size_t start = at + label.size();
    return printed.substr(start, printed.find('\n', start) - start);
}

// The hexadecimal block under "pub:" of `-text`: the lines of hex pairs
// and colons that follow it, the colons and spaces dropped.
std::string printedPublicKey(const std::string& printed)
{
    const size_t at = printed.find("pub:\n");
    if (at == std::string::npos)
        return {};
    std::istringstream lines(printed.substr(at + 5));
    std::string hex;
    for (std::string line; std::getline(lines, line);) {
        // Strips the indentation. On a line of spaces alone the search gives npos, which erases
        // the whole line, and the empty test below then ends the block.
        line.erase(0, line.find_first_not_of(' '));
        // The first line with any other character, such as the curve's name after the key, closes
        // the block. The empty test is needed besides, since an empty line holds no foreign
        // character either. A line "04:ab:" adds "04ab".
        if (line.empty() || line.find_first_not_of("0123456789abcdef:") != std::string::npos)
            break;
        for (const char c : line) {
            if (c != ':')
                hex.push_back(c);
        }
    }
    return hex;
}

// An RFC 2253 name's attributes by their short names; values hold no commas here.
std::map<std::string, std::string> attributesOf(const std::string& name)
{
    std::map<std::string, std::string> attributes;
    std::istringstream parts(name);
    // "CN=a,O=b" becomes CN to a and O to b. A part without "=" is dropped, and of an attribute
    // that occurs twice the last value stays.
    for (std::string part; std::getline(parts, part, ',');) {
        const size_t equals = part.find('=');
        if (equals != std::string::npos)
            attributes[part.substr(0, equals)] = part.substr(equals + 1);
    }
    return attributes;
}

// Milliseconds since 1970 of a date as `-dates` prints it ("Dec 30 12:00:00 2026 GMT").
double printedTime(const std::string& text)
{
    // Zeroed first, because strptime sets only the fields its format names. A blank in the format
    // matches any run of blanks, so the two before a one-digit day in "Dec  1" are accepted too.
    std::tm fields{};
    if (!::strptime(text.c_str(), "%b %d %H:%M:%S %Y GMT", &fields))
        return -1;
    // timegm reads the fields as UTC, where mktime would shift them by the machine's time zone.
    // Ten seconds past the start of 1970 give 10 and so 10000 here; the -1 of a failed parse stays
    // apart from any date the test accepts, as it asks for more than 0.
    return double(::timegm(&fields)) * 1000;
}

// Needed for the serial number, which openssl prints in capital hex digits while the script
// property has small ones.
std::string lowered(std::string text)
{
    // The cast matters for bytes above 0x7F: where char is signed they would be negative, and
    // tolower is undefined for such values.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives a test a player, a trusted test authority and a journal of events. Script is entered
// through asCaller, which turns the result or the raised error into text, so an unexpected error
// shows as a mismatch of strings. Network results need the player to be turned: a test connects,
// waits with heardOneOf and only then reads the journal and the properties.
class SecureSocketApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        player->setComponentFactory(new vyr::CTComponentFactory());
        showTree();
        application = sandbox("app:/main.swf", kSandboxApplication);
        // Only this fixture's authority becomes trusted; certificates of a second TestCertificates
        // stay signed by a stranger. A failure here keeps the test body from running.
        ASSERT_TRUE(host::TlsClientContext::installAuthorities(certificates.authorityPem()));
    }

    void TearDown() override
    {
        // The authorities are installed through a static call and not on the player, so they are
        // emptied here to keep them from the next test.
        host::TlsClientContext::installAuthorities("");
        // The policy test points this at an object on its own stack, which is gone by now; it is
        // cleared while the player still exists, before the base class tears down.
        player->seams().policyFileChecks = nullptr;
        EventApiFixture::TearDown();
    }

    SecurityContext* sandbox(const std::string& url, int32_t sandboxType)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url.c_str(), nullptr),
                                                             sandboxType, 10, true, false));
    }

    // Runs the body as code of a movie in the caller's security context and gives back its answer,
    // or the error it raised, as text. The code context is in force only while the body runs,
    // inside the scope object, so whatever depends on the calling sandbox has to happen in the
    // body. A call adds a new CallerMovie, which stays until the fixture goes.
    std::string asCaller(SecurityContext* caller, const std::function<razuvez::Atom()>& body)
    {
        CallerMovie& movieOfCaller = callerMovies.emplace_back(caller);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    // A new SecureSocket whose events go into the journal; null when its
    // construction raised, the error in the answer.
    razuvez::Atom newSocket(SecurityContext* maker, std::string* answer = nullptr)
    {
        razuvez::VmObject* socketClass = toplevel->apiClass(classes::zephyl_net_SecureSocket);
        razuvez::Atom argv[1] = {socketClass->toAtom()};
        razuvez::Atom made = razuvez::nullObjectAtom;
        // The assignment is also the lambda's result: the atom is kept in made while asCaller
        // returns text. If construct raises, the assignment does not happen and made is still
        // null.
        const std::string raised = asCaller(maker, [&] { return made = socketClass->construct(0, argv); });
        if (answer)
            *answer = raised;
        // After a raised constructor there is nothing to attach listeners to, so the caller gets
        // null and finds the reason in answer.
        if (!razuvez::isObjectAtom(made) || razuvez::isNull(made))
            return razuvez::nullObjectAtom;
        hold(razuvez::atomObject(made));
        for (const char* type : kSecureEventTypes)
            add(made, type, listener(type, [this, type](EventObject* event) { note(type, event); }));
        return made;
    }

    // Writes the lines the tests compare: the bare type, or for the two error events the type and
    // the id, as in "ioError 2031". heardOneOf matches whole lines, so the id is part of what is
    // awaited.
    void note(const char* type, EventObject* event)
    {
        std::string line = type;
        if (line == "ioError" || line == "securityError")
            line += " " + text(get(event->toAtom(), "errorID"));
        events.push_back(line);
    }

    // Speaks as the application sandbox. A test that needs another caller, as the policy test
    // does, goes through asCaller itself.
    std::string run(razuvez::Atom socket, const char* method, std::initializer_list<razuvez::Atom> arguments = {})
    {
        return asCaller(application, [&] { return call(socket, method, arguments); });
    }

    // The getter runs as script of the application, and its value comes back as text: null reads
    // "null", a number its digits. A test that needs the object itself calls get instead.
    std::string property(razuvez::Atom socket, const char* name)
    {
        return asCaller(application, [&] { return get(socket, name); });
    }

    razuvez::Atom str(const std::string& value) { return core->newStringFromUtf8CString(value.c_str())->toAtom(); }

    razuvez::Atom bytes(const std::vector<uint8_t>& content)
    {
        auto* bytesClass = static_cast<razuvez::ClassClosure*>(
            toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        auto* made = static_cast<razuvez::ByteArrayObject*>(hold(bytesClass->constructObject()));
        // The length comes first, since it provides the room that the copy into dataPointer fills.
        made->byteArray().setLength(uint32_t(content.size()));
        std::copy(content.begin(), content.end(), made->byteArray().dataPointer());
        return made->toAtom();
    }

    // Turns the player until the journal's last line is one of the awaited.
    bool heardOneOf(std::initializer_list<const char*> lines)
    {
        return eventually([&] {
            player->deliverStreamData();
            player->serviceAsync(0);
            for (const char* line : lines) {
                if (!events.empty() && events.back() == line)
                    return true;
            }
            return false;
        });
    }

    // The authority is a parameter so that a test can serve a certificate from one that is not
    // installed. The options go on to the server program, such as "-rev" for the reply test.
    OpenSslServer serverWith(TestCertificates& authority, TestCertificates::Server server,
                             std::vector<std::string> options = {})
    {
        const auto [certificateFile, keyFile] = authority.serverFiles(server);
        return OpenSslServer(certificateFile, keyFile, std::move(options));
    }

    TestCertificates certificates{"secure-socket-api"};
    // A deque, because a code context keeps the address of its movie: emplace_back leaves the
    // existing elements where they are, while a growing vector would move them.
    std::deque<CallerMovie> callerMovies;
    Journal events;
    SecurityContext* application = nullptr;
};

// Serves one certificate per row and expects "connect" only with the status "trusted"; any other
// status comes with "ioError 2031" and a socket that is not connected.
TEST_F(SecureSocketApiTest, EachCertificatesFaultGivesItsStatusAndOnlyAVerifiedServerConnects)
{
    // Its authority is not installed. The row that uses it serves the same kind of certificate as
    // the valid row, which leaves the signer as the only difference.
    TestCertificates stranger("secure-socket-api-stranger");
    struct Case {
        const char* name;
        TestCertificates* authority;
        TestCertificates::Server server;
        const char* status;
    };
    const Case cases[] = {
        {"valid", &certificates, TestCertificates::kLoopbackServer, "trusted"},
        {"another host's", &certificates, TestCertificates::kOtherNameServer, "principalMismatch"},
        {"expired", &certificates, TestCertificates::kExpiredServer, "expired"},
        {"not yet valid", &certificates, TestCertificates::kNotYetValidServer, "notYetValid"},
        {"an unknown authority's", &stranger, TestCertificates::kLoopbackServer, "untrustedSigners"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The journal belongs to the fixture and not to the row; without this the exact comparison
        // below would also see the lines of earlier rows.
        events.clear();
        OpenSslServer server = serverWith(*test.authority, test.server);
        ASSERT_NE(server.port(), 0);
        const razuvez::Atom socket = newSocket(application);
        EXPECT_EQ(property(socket, "serverCertificateStatus"), "unknown");
        // connect itself only answers "undefined", even for a server that will be turned down; the
        // verdict on the certificate arrives later as an event.
        ASSERT_EQ(run(socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
        ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
        const bool trusted = std::string(test.status) == "trusted";
        // Compares the whole journal, so a failed handshake must not send "connect" first or add a
        // "close" after the error.
        EXPECT_EQ(events, Journal{trusted ? "connect" : "ioError 2031"});
        EXPECT_EQ(property(socket, "serverCertificateStatus"), test.status);
        EXPECT_EQ(property(socket, "connected"), trusted ? "true" : "false");
        run(socket, "close");
    }
}

// After the handshake, serverCertificate reads the verified server's
// certificate as the openssl program reads the same file: the names, the
// serial, the dates, the algorithms, the key and the encoding; once the
// socket closed it holds nothing.
TEST_F(SecureSocketApiTest, TheServerCertificateCarriesWhatOpenSslReadsInIt)
{
    // Does not use serverWith, because the path of the certificate file is needed again below for
    // openssl to read.
    const auto [certificateFile, keyFile] = certificates.serverFiles(TestCertificates::kNamedServer);
    OpenSslServer server(certificateFile, keyFile, {});
    ASSERT_NE(server.port(), 0);
    const razuvez::Atom socket = newSocket(application);
    EXPECT_EQ(property(socket, "serverCertificate"), "null");
    ASSERT_EQ(run(socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
    ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
    ASSERT_EQ(events.back(), "connect");
    // Fetched as an object and kept, so that its members can be read both now and after the socket
    // has closed.
    const razuvez::Atom certificate = get(socket, "serverCertificate");
    ASSERT_FALSE(razuvez::isNull(certificate));

    const std::string printed =
        openSslPrints(certificateFile, "-subject -issuer -serial -dates -nameopt RFC2253,-esc_msb");
    const std::string described = openSslPrints(certificateFile, "-text");
    const razuvez::Atom subject = get(certificate, "subject");
    const razuvez::Atom issuer = get(certificate, "issuer");
    const std::string subjectText = printedValue(printed, "subject");
    ASSERT_FALSE(subjectText.empty()) << printed;
    EXPECT_EQ(run(subject, "toString"), subjectText);
    EXPECT_EQ(run(issuer, "toString"), printedValue(printed, "issuer"));
    const std::map<std::string, std::string> attributes = attributesOf(subjectText);
    const struct {
        const char* member;
        const char* attribute;
    } names[] = {{"commonName", "CN"},   {"organizationName", "O"},    {"organizationalUnitName", "OU"},
                 {"localityName", "L"}, {"stateOrProvinceName", "ST"}, {"countryName", "C"}};
    for (const auto& name : names) {
        // Stops before at(), which would throw on a missing attribute; the message shows the
        // subject as printed.
        ASSERT_TRUE(attributes.count(name.attribute)) << name.attribute << " in " << subjectText;
        EXPECT_EQ(property(subject, name.member), attributes.at(name.attribute)) << name.member;
    }
    EXPECT_EQ(property(subject, "stateOrProvinceName"), "Auvergne-Rh\u00F4ne-Alpes") << "UTF-8 read as it is";
    EXPECT_EQ(property(issuer, "organizationName"), "null") << "the authority names no organisation";

    EXPECT_EQ(property(certificate, "serialNumber"), lowered(printedValue(printed, "serial")));
    // openssl prints "Version: 3 (0x2)", the number and then the encoded value, so the first
    // character is the version.
    EXPECT_EQ(property(certificate, "version"), textAfter(described, "Version: ").substr(0, 1));
    for (const auto& [member, field] : {std::pair{"validNotBefore", "notBefore"}, std::pair{"validNotAfter", "notAfter"}}) {
        const double printedMs = printedTime(printedValue(printed, field));
        ASSERT_GT(printedMs, 0) << field;
        // The cast to an integer matters: to_string of a double would add six decimals, which the
        // script's number does not show.
        EXPECT_EQ(text(get(get(certificate, member), "time")), std::to_string(int64_t(printedMs))) << member;
    }
    const struct {
        const char* member;
        const char* label;
    } algorithms[] = {{"signatureAlgorithmOID", "Signature Algorithm: "},
                      {"subjectPublicKeyAlgorithmOID", "Public Key Algorithm: "}};
    for (const auto& algorithm : algorithms) {
        const std::string oid = property(certificate, algorithm.member);
        // Without this check two unknown algorithms would pass, as both sides of the next
        // comparison would be NID_undef. The comparison goes through OpenSSL's numbers because the
        // property holds an OID while -text prints a name.
        EXPECT_NE(OBJ_txt2nid(oid.c_str()), NID_undef) << oid;
        EXPECT_EQ(OBJ_txt2nid(oid.c_str()), OBJ_txt2nid(textAfter(described, algorithm.label).c_str())) << algorithm.member;
    }
    EXPECT_EQ(property(certificate, "subjectPublicKey"), printedPublicKey(described));
    for (const char* absent : {"signatureAlgorithmParams", "issuerUniqueID", "subjectUniqueID"})
        EXPECT_EQ(property(certificate, absent), "null") << absent << ": none in an ECDSA certificate of version 3";
    X509* made = certificates.certificate(TestCertificates::kNamedServer);
    // With a null target i2d_X509 only returns the length, which sizes the vector for the second
    // call.
    std::vector<uint8_t> der(size_t(i2d_X509(made, nullptr)));
    // i2d_X509 moves the pointer it is given past the bytes it wrote, so it gets a copy and der
    // keeps its start.
    unsigned char* out = der.data();
    i2d_X509(made, &out);
    const razuvez::Atom encoded = get(certificate, "encoded");
    ASSERT_FALSE(razuvez::isNull(encoded));
    razuvez::ByteArray& encodedBytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(encoded))->byteArray();
    EXPECT_EQ(std::vector<uint8_t>(encodedBytes.dataPointer(), encodedBytes.dataPointer() + encodedBytes.length()), der);

    run(socket, "close");
    // The certificate and the subject were fetched before the close and are still held here, yet
    // they answer as empty ones do. Script must read what it needs while the socket is open.
    EXPECT_EQ(property(certificate, "serialNumber"), "null") << "a closed socket's certificate holds nothing";
    EXPECT_EQ(property(certificate, "version"), "0");
    EXPECT_EQ(property(subject, "commonName"), "null");
    EXPECT_EQ(property(socket, "serverCertificate"), "null");
}

// Objects script makes of the certificate classes are bound to no socket:
// each getter answers null, the version 0.
TEST_F(SecureSocketApiTest, CertificatesAndNamesScriptMakesHoldNothing)
{
    const struct {
        uint32_t classId;
        std::vector<const char*> nullMembers;
    } cases[] = {
        {classes::zephyl_security_X509Certificate,
         {"serialNumber", "signatureAlgorithmOID", "signatureAlgorithmParams", "issuer", "validNotBefore",
          "validNotAfter", "subject", "subjectPublicKeyAlgorithmOID", "subjectPublicKey", "issuerUniqueID",
          "subjectUniqueID", "encoded"}},
        {classes::zephyl_security_X500DistinguishedName,
         {"commonName", "organizationName", "organizationalUnitName", "localityName", "stateOrProvinceName",
          "countryName"}},
    };
    for (const auto& c : cases) {
        razuvez::VmObject* madeClass = toplevel->apiClass(c.classId);
        razuvez::Atom argv[1] = {madeClass->toAtom()};
        razuvez::VmObject* made = hold(razuvez::atomObject(madeClass->construct(0, argv)));
        for (const char* member : c.nullMembers)
            EXPECT_EQ(property(made->toAtom(), member), "null") << member;
        // The version is a number and so has no null to answer with; the name class has no
        // version, and its toString is tried instead.
        if (c.classId == classes::zephyl_security_X509Certificate)
            EXPECT_EQ(property(made->toAtom(), "version"), "0");
        else
            EXPECT_EQ(run(made->toAtom(), "toString"), "null");
    }
}

// With "-rev" the server sends a line back reversed. The line feed ends the line and stays last,
// so "secured\n" returns as "deruces\n", 8 bytes.
TEST_F(SecureSocketApiTest, WrittenBytesReachTheServerAndItsReplyComesBackAsSocketData)
{
    OpenSslServer server = serverWith(certificates, TestCertificates::kLoopbackServer, {"-rev"});
    const razuvez::Atom socket = newSocket(application);
    ASSERT_EQ(run(socket, "connect", {str("localhost"), razuvez::intAtom(server.port())}), "undefined");
    ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
    ASSERT_EQ(events.back(), "connect");
    run(socket, "writeUTFBytes", {str("secured\n")});
    run(socket, "flush");
    // Waits for the byte count and not for an event, since the reply may arrive in more than one
    // piece and a first "socketData" need not mean that 8 bytes can be read.
    ASSERT_TRUE(eventually([&] {
        player->deliverStreamData();
        player->serviceAsync(0);
        return property(socket, "bytesAvailable") == "8";
    }));
    EXPECT_EQ(run(socket, "readUTFBytes", {razuvez::intAtom(8)}), "deruces\n");
    EXPECT_EQ(events.back(), "socketData");
    run(socket, "close");
}

// Tries three unusable arguments, then adds a well-formed certificate as trusted and connects to a
// server that the first test finds "trusted". The added certificate alone turns the result into
// "invalid" with "ioError 2031".
TEST_F(SecureSocketApiTest, AChainCertificateMakesEveryConnectionInvalidAndBadOnesAreRefused)
{
    const razuvez::Atom socket = newSocket(application);
    EXPECT_NE(run(socket, "addBinaryChainBuildingCertificate", {razuvez::nullObjectAtom, razuvez::trueAtom})
                  .find("Error #2004"),
              std::string::npos);
    // A cut-off encoding: 0x30 0x03 announces a sequence of 3 bytes, but only 2 follow.
    EXPECT_NE(run(socket, "addBinaryChainBuildingCertificate", {bytes({0x30, 0x03, 0x02, 0x01}), razuvez::trueAtom})
                  .find("Error #2004"),
              std::string::npos);
    std::vector<uint8_t> der(size_t(i2d_X509(certificates.certificate(TestCertificates::kLoopbackServer), nullptr)));
    unsigned char* out = der.data();
    i2d_X509(certificates.certificate(TestCertificates::kLoopbackServer), &out);
    // The same certificate claiming version 6: no such version exists.
    std::vector<uint8_t> badVersion = der;
    // The version field in DER: tag 0xA0 with 3 bytes, holding an integer of 1 byte with the value
    // 2. The value is one less than the version, so 2 means version 3, and the 5 written below
    // means 6. Changing that one byte leaves the lengths right, so the version is the only thing
    // wrong.
    const uint8_t versionField[] = {0xA0, 0x03, 0x02, 0x01, 0x02};
    const auto at = std::search(badVersion.begin(), badVersion.end(), std::begin(versionField), std::end(versionField));
    // Must hold before the write through at, which would otherwise land past the end of the
    // vector.
    ASSERT_NE(at, badVersion.end());
    at[4] = 0x05;
    EXPECT_NE(run(socket, "addBinaryChainBuildingCertificate", {bytes(badVersion), razuvez::trueAtom}).find("Error #2004"),
              std::string::npos);
    EXPECT_EQ(run(socket, "addBinaryChainBuildingCertificate", {bytes(der), razuvez::trueAtom}), "undefined");

    OpenSslServer server = serverWith(certificates, TestCertificates::kLoopbackServer);
    ASSERT_EQ(run(socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
    ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
    EXPECT_EQ(events.back(), "ioError 2031");
    EXPECT_EQ(property(socket, "serverCertificateStatus"), "invalid");
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_net_SecureSocket)->toAtom(), "SSL_CERT_API_ERROR")), "12");
}

// An untrusted chain-building certificate reaches the connection beside
// the trusted ones, takes no part in the verification and leaves the
// handshake's result as it is.
TEST_F(SecureSocketApiTest, AnUntrustedChainCertificateReachesTheConnectionAndChangesNothing)
{
    const razuvez::Atom socket = newSocket(application);
    std::vector<uint8_t> der(size_t(i2d_X509(certificates.certificate(TestCertificates::kOtherNameServer), nullptr)));
    unsigned char* out = der.data();
    i2d_X509(certificates.certificate(TestCertificates::kOtherNameServer), &out);
    // The false marks the certificate as untrusted. It is the only argument that differs in kind
    // from the accepted call in the test before, which passes true and ends "invalid".
    EXPECT_EQ(run(socket, "addBinaryChainBuildingCertificate", {bytes(der), razuvez::falseAtom}), "undefined");
    OpenSslServer server = serverWith(certificates, TestCertificates::kLoopbackServer);
    ASSERT_EQ(run(socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
    auto* secure = static_cast<SecureSocketObject*>(razuvez::atomObject(socket));
    ASSERT_NE(secure->core(), nullptr);
    auto* connection = static_cast<vyr::SecureSocketConnection*>(secure->core()->connection()->secured());
    // Read before the player is turned, so the certificate has to be handed over within connect
    // itself and not later, when the handshake is already under way.
    EXPECT_EQ(connection->untrustedCertificateCount(), 1u);
    ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
    EXPECT_EQ(events.back(), "connect");
    EXPECT_EQ(property(socket, "serverCertificateStatus"), "trusted");
    run(socket, "close");
}

// A name the resolver does not know ends the connect with "ioError" 2031
// and no TCP connection to shake hands over.
TEST_F(SecureSocketApiTest, AnUnknownHostNameIsAnIoError)
{
    // Replaces the address lookup for as long as the object lives; the destructor puts the default
    // back even when an assertion leaves the test early. The one name fails at once without a
    // query to the network, and other names still go to the system.
    struct UnknownNames {
        UnknownNames()
        {
            vyr::installAddressLookup([](const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
                return std::strcmp(name, "unresolvable.invalid") == 0 ? EAI_NONAME
                                                                       : ::getaddrinfo(name, service, hints, result);
            });
        }
        ~UnknownNames() { vyr::installAddressLookup(nullptr); }
    } resolver;
    const razuvez::Atom socket = newSocket(application);
    ASSERT_EQ(run(socket, "connect", {str("unresolvable.invalid"), razuvez::intAtom(443)}), "undefined");
    ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
    EXPECT_EQ(events, Journal{"ioError 2031"});
    // No server was reached and no certificate seen, yet the status has left "unknown", the value
    // it has before a connect.
    EXPECT_EQ(property(socket, "serverCertificateStatus"), "invalid");
}

// Tests both sides of the limit: at the last version without TLS isSupported is false and the
// constructor raises 2014, one version later isSupported is true. The class is fetched once, so
// the property has to follow the player's version when it is read.
TEST_F(SecureSocketApiTest, SupportStartsAfterApiVersion50)
{
    const razuvez::Atom socketClass = toplevel->apiClass(classes::zephyl_net_SecureSocket)->toAtom();
    player->versions().apiVersion = SecureSocketObject::kLastApiVersionWithoutTls;
    EXPECT_EQ(get(socketClass, "isSupported"), razuvez::falseAtom);
    std::string answer;
    EXPECT_TRUE(razuvez::isNull(newSocket(application, &answer)));
    EXPECT_NE(answer.find("Error #2014"), std::string::npos) << answer;
    player->versions().apiVersion = SecureSocketObject::kLastApiVersionWithoutTls + 1;
    EXPECT_EQ(get(socketClass, "isSupported"), razuvez::trueAtom);
}

// The policy check names the canonical address under "tlssocket://" while
// what is shown keeps the host as written.
TEST_F(SecureSocketApiTest, ThePolicyUrlIsATlsSocketUrlOfTheCanonicalHost)
{
    RefusingChecks checks;
    player->seams().policyFileChecks = &checks;
    SecurityContext* remote = sandbox("http://127.0.0.2/m.swf", kSandboxRemote);
    const razuvez::Atom socket = newSocket(remote);
    ASSERT_EQ(asCaller(remote, [&] { return call(socket, "connect", {str("0:0:0:0::1"), razuvez::intAtom(5000)}); }),
              "undefined");
    // The canonical form shortens 0:0:0:0::1 to ::1 and sets it in brackets, which keep its colons
    // apart from the one before the port. The shown text has neither change. One entry in the list
    // also means that the connect asked once.
    EXPECT_EQ(checks.checks, (std::vector<std::string>{"tlssocket://[::1]:5000 shown as 0:0:0:0::1:5000"}));
}

} // namespace
} // namespace coreplayer::api

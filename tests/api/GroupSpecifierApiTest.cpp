// The group specifier's natives: digests judged by OpenSSL, random texts
// from the system's generator, the calling content's version.

#include <openssl/sha.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/security/SecureRandom.h"
#include "player/core/util/HexText.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class GroupSpecifierApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
    }

    Atom groupSpecifier() { return apiClassAtom(classes::zephyl_net_GroupSpecifier); }

    Atom byteArray(const std::vector<uint8_t>& bytes)
    {
        auto* made = static_cast<razuvez::ByteArrayObject*>(
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray))
                ->constructObject());
        if (!bytes.empty())
            made->stream().write(bytes.data(), uint32_t(bytes.size()));
        return hold(made)->toAtom();
    }

    std::string digestOf(const std::vector<uint8_t>& bytes)
    {
        return callAs(application, groupSpecifier(), "calcSHA256Digest", {byteArray(bytes)});
    }

    SecurityContext* application = nullptr;
};

class FailingRandom final : public host::SecureRandom {
public:
    Result copyBytes(uint8_t*, size_t) const override { return kGeneratorFailed; }
};

TEST_F(GroupSpecifierApiTest, DigestsAreSha256InLowercaseHex)
{
    EXPECT_EQ(digestOf({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf({'a', 'b', 'c'}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    std::vector<uint8_t> megabyte(1 << 20);
    for (size_t i = 0; i < megabyte.size(); ++i)
        megabyte[i] = uint8_t(i * 131 + (i >> 9));
    uint8_t judged[SHA256_DIGEST_LENGTH];
    SHA256(megabyte.data(), megabyte.size(), judged);
    EXPECT_EQ(digestOf(megabyte), lowerHex(judged, sizeof judged));

    EXPECT_EQ(callAs(application, groupSpecifier(), "calcSHA256Digest", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter bytes must be non-null.");
}

TEST_F(GroupSpecifierApiTest, RandomTextsHaveTwoDigitsAByteUpToThirtyTwoBytes)
{
    const struct {
        uint32_t length;
        size_t digits;
    } lengths[] = {{0, 0}, {1, 2}, {32, 64}};
    for (const auto& l : lengths) {
        const std::string text =
            callAs(application, groupSpecifier(), "GetCryptoRandomString", {razuvez::intAtom(int32_t(l.length))});
        EXPECT_EQ(text.size(), l.digits) << l.length;
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    }
    EXPECT_EQ(callAs(application, groupSpecifier(), "GetCryptoRandomString", {razuvez::intAtom(33)}), "null");
    EXPECT_NE(callAs(application, groupSpecifier(), "GetCryptoRandomString", {razuvez::intAtom(32)}),
              callAs(application, groupSpecifier(), "GetCryptoRandomString", {razuvez::intAtom(32)}));

    const FailingRandom failing;
    host::SecureRandom::install(&failing);
    EXPECT_EQ(callAs(application, groupSpecifier(), "GetCryptoRandomString", {razuvez::intAtom(16)}), "null")
        << "no text when the generator fails";
    host::SecureRandom::install(nullptr);
}

TEST_F(GroupSpecifierApiTest, TheVersionIsTheCallingContents)
{
    const Atom specifier = constructAs(application, classes::zephyl_net_GroupSpecifier, {str("abc")});
    EXPECT_EQ(getAs(sandbox("app:/eleven.swf", kSandboxApplication, 11), specifier, "swfVersion"), "11");
}

class GroupspecTextTest : public GroupSpecifierApiTest {
protected:
    Atom specifier(const char* name, int32_t swfVersion = 17)
    {
        return constructAs(sandbox("app:/group.swf", kSandboxApplication, swfVersion),
                           classes::zephyl_net_GroupSpecifier, {str(name)});
    }
    std::string call(Atom receiver, const char* name, std::initializer_list<Atom> arguments = {})
    {
        return callAs(application, receiver, name, arguments);
    }
    std::string text(Atom receiver) { return call(receiver, "toString"); }

    static std::string hexOf(const std::string& bytes)
    {
        return lowerHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    static std::string sha256Hex(const std::string& bytes)
    {
        uint8_t digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), digest);
        return lowerHex(digest, sizeof digest);
    }
};

TEST_F(GroupspecTextTest, TheNameTagVersionAndServicesInTheirOrder)
{
    EXPECT_EQ(text(specifier("abc", 17)), "G:040e61626300");
    const Atom newer = specifier("abc", 18);
    EXPECT_EQ(text(newer), "G:027f02040e61626300");
    EXPECT_EQ(getAs(application, newer, "minGroupspecVersion"), "2");
    setAs(application, newer, "routingEnabled", razuvez::trueAtom);
    EXPECT_EQ(text(newer), "G:027f020100040e61626300");
    EXPECT_EQ(getAs(application, newer, "routingEnabled"), "true");
    setAs(application, newer, "routingEnabled", razuvez::falseAtom);
    EXPECT_EQ(getAs(application, newer, "routingEnabled"), "false");
    setAs(application, newer, "minGroupspecVersion", razuvez::intAtom(0));
    EXPECT_EQ(getAs(application, newer, "minGroupspecVersion"), "1");
    EXPECT_EQ(text(newer), "G:040e61626300");
    EXPECT_EQ(getAs(application, groupSpecifier(), "maxSupportedGroupspecVersion"), "2");

    const Atom every = specifier("abc");
    for (const char* service : {"ipMulticastMemberUpdatesEnabled", "peerToPeerDisabled", "serverChannelEnabled",
                                "postingEnabled", "objectReplicationEnabled", "multicastEnabled", "routingEnabled"})
        setAs(application, every, service, razuvez::trueAtom);
    EXPECT_EQ(text(every), "G:0100010101020103010c010d040e616263011b00");

    // The name's UTF-8 bytes.
    EXPECT_EQ(text(specifier("\xe9t\xe9")), "G:060ec3a974c3a900");
    std::string error;
    EXPECT_EQ(constructAs(application, classes::zephyl_net_GroupSpecifier, {str("")}, &error), razuvez::nullObjectAtom);
    EXPECT_EQ(error, "ArgumentError: Name can not be empty");
    constructAs(application, classes::zephyl_net_GroupSpecifier, {razuvez::nullObjectAtom}, &error);
    EXPECT_EQ(error, "ArgumentError: Name can not be empty");
}

TEST_F(GroupspecTextTest, MulticastAddressesOfBothFamiliesAndTheirRefusals)
{
    const std::string six = "ff02" + std::string(24, '0') + "0001";
    const struct {
        const char* address;
        Atom port;
        const char* source;
        std::string option;
    } cases[] = {
        {"224.0.0.254:30000", razuvez::nullObjectAtom, nullptr, "070ae00000fe7530"},
        {"224.0.0.254", razuvez::intAtom(30000), nullptr, "070ae00000fe7530"},
        {"[224.0.0.254]:30000", razuvez::undefinedAtom, nullptr, "070ae00000fe7530"},
        {"at 224.0.0.254:30000 or so", razuvez::nullObjectAtom, nullptr, "070ae00000fe7530"},
        {"[ff02::1]:5000", razuvez::nullObjectAtom, nullptr, "130a" + six + "1388"},
        {"ff02::1", razuvez::intAtom(5000), nullptr, "130a" + six + "1388"},
        {"::ffff:1.2.3.4", razuvez::intAtom(80), nullptr, "130a" + std::string(20, '0') + "ffff010203040050"},
        {"232.1.2.3:5000", razuvez::nullObjectAtom, "10.0.0.1", "0b0ae801020313880a000001"},
        {"[ff02::1]:5000", razuvez::nullObjectAtom, "fe80::2", "230a" + six + "1388fe80" + std::string(24, '0') + "0002"},
        {"ff02::1:5000", razuvez::nullObjectAtom, nullptr, "ArgumentError: Invalid address"},
        {"[ff02::1]:5000", razuvez::intAtom(5000), nullptr, "ArgumentError: Invalid address"},
        {"ff02::1::2", razuvez::intAtom(5000), nullptr, "ArgumentError: Invalid address"},
        {"224.0.0.254", razuvez::intAtom(65536), nullptr, "RangeError"},
        {"224.0.0.256:1", razuvez::nullObjectAtom, nullptr, "RangeError"},
        {"224.0.0.1:1", razuvez::nullObjectAtom, "no address", "ArgumentError: Invalid address"},
    };
    for (const auto& c : cases) {
        const Atom source = c.source ? str(c.source) : razuvez::nullObjectAtom;
        EXPECT_EQ(call(groupSpecifier(), "encodeIPMulticastAddressSpec", {str(c.address), c.port, source}), c.option)
            << c.address;
    }

    // The options follow the end marker in the order added; a failed call
    // adds nothing.
    const Atom group = specifier("abc");
    call(group, "addIPMulticastAddress", {str("224.0.0.254:30000")});
    EXPECT_EQ(call(group, "addIPMulticastAddress", {str("224.0.0.254"), razuvez::intAtom(65536)}), "RangeError");
    call(group, "addIPMulticastAddress", {str("[ff02::1]:5000")});
    call(group, "addBootstrapPeer", {str("abc")});
    EXPECT_EQ(text(group), "G:040e61626300070ae00000fe7530130a" + six + "1388020babc");
    EXPECT_EQ(call(group, "groupspecWithoutAuthorizations"), text(group));
}

TEST_F(GroupspecTextTest, PasswordsGiveDigestsBeforeTheMarkerAndAuthorizationsAtTheEnd)
{
    const Atom group = specifier("abc");
    call(group, "setPostingPassword", {str("secret")});
    const std::string postingDigest = "2107" + sha256Hex("secret");
    const std::string postingAuthorization = "0717" + hexOf("secret");
    EXPECT_EQ(call(group, "groupspecWithoutAuthorizations"), "G:" + postingDigest + "040e61626300");
    EXPECT_EQ(call(group, "authorizations"), postingAuthorization);

    call(group, "setPublishPassword", {str("pw"), str("salt")});
    const std::string publishDigest = "2505" + hexOf("salt") + sha256Hex("saltpw");
    const std::string publishAuthorization = "0315" + hexOf("pw");
    EXPECT_EQ(text(group), "G:" + publishDigest + postingDigest + "040e61626300" + publishAuthorization +
                               postingAuthorization);
    EXPECT_EQ(call(group, "groupspecWithAuthorizations"), text(group));

    // A refused address on an object that holds passwords still throws the
    // plain error of the address.
    EXPECT_EQ(call(group, "addIPMulticastAddress", {str("no address")}), "ArgumentError: Invalid address");

    // An empty password clears both of its options.
    call(group, "setPostingPassword", {str("")});
    EXPECT_EQ(call(group, "authorizations"), publishAuthorization);
    call(group, "setPublishPassword", {});
    EXPECT_EQ(text(group), "G:040e61626300");

    EXPECT_EQ(call(groupSpecifier(), "encodePostingAuthorization", {str("pw")}), "0317" + hexOf("pw"));
    EXPECT_EQ(call(groupSpecifier(), "encodePublishAuthorization", {str("pw")}), publishAuthorization);
}

TEST_F(GroupspecTextTest, AFailingGeneratorThrowsAndKeepsTheUniquenessTag)
{
    const Atom group = specifier("abc");
    call(group, "makeUnique");
    const std::string before = text(group);
    const FailingRandom failing;
    host::SecureRandom::install(&failing);
    const std::string thrown = call(group, "makeUnique");
    host::SecureRandom::install(nullptr);
    EXPECT_EQ(thrown, "Error: The secure random generator failed.");
    EXPECT_EQ(text(group), before);
}

TEST_F(GroupspecTextTest, UniquenessTagsAndBootstrapPeers)
{
    const Atom group = specifier("abc");
    call(group, "makeUnique");
    const std::string first = text(group);
    call(group, "makeUnique");
    const std::string second = text(group);
    ASSERT_EQ(first.size(), std::string("G:040e616263210e").size() + 64 + 2);
    EXPECT_EQ(first.substr(0, 16), "G:040e616263210e");
    EXPECT_EQ(second.substr(0, 16), "G:040e616263210e");
    EXPECT_NE(first, second);

    // 598 digits and the type make 300 bytes: the length's VLU is 822c. An
    // odd count of digits halves down.
    const std::string longPeer(598, 'a');
    EXPECT_EQ(call(groupSpecifier(), "encodeBootstrapPeerIDSpec", {str(longPeer.c_str())}), "822c0b" + longPeer);
    EXPECT_EQ(call(groupSpecifier(), "encodeBootstrapPeerIDSpec", {str("abc")}), "020babc");
    const std::string peer(64, '1');
    EXPECT_EQ(call(groupSpecifier(), "encodeBootstrapPeerIDSpec", {str(peer.c_str())}), "210b" + peer);
}

} // namespace
} // namespace coreplayer::api

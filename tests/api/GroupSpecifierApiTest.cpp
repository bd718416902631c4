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
    const Atom specifier = constructAs(application, classes::zephyl_net_GroupSpecifier, {});
    EXPECT_EQ(getAs(sandbox("app:/eleven.swf", kSandboxApplication, 11), specifier, "swfVersion"), "11");
}

} // namespace
} // namespace coreplayer::api

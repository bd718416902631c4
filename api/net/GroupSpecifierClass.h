#pragma once

// The natives the peer-to-peer group specifier stands on: the version of
// the calling content, the SHA-256 digest of a byte array's content and
// random texts from the system's secure generator, both as lowercase
// hexadecimal.

#include <cstddef>
#include <cstdint>
#include <string>

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class GroupSpecifierClass {
public:
    // The most random bytes one text carries.
    static constexpr uint32_t kMostRandomBytes = 32;

    // Two lowercase characters a byte, the high nibble first.
    static std::string hexOf(const uint8_t* bytes, size_t count);

    static int32_t swfVersion(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 for null; the digest of the whole content otherwise.
    static razuvez::String* calcSHA256Digest(razuvez::ClassClosure* self, razuvez::ByteArrayObject* bytes,
                                             razuvez::MethodEnv* env);
    // Null above 32 bytes, and when the generator fails; "" for none.
    static razuvez::String* GetCryptoRandomString(razuvez::ClassClosure* self, uint32_t length,
                                                  razuvez::MethodEnv* env);
};

} // namespace coreplayer::api

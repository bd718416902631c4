#pragma once

// The natives the peer-to-peer group specifier stands on: the version of
// the calling content, the SHA-256 digest of a byte array's content and
// random texts from the system's secure generator, both as lowercase
// hexadecimal.

#include <cstdint>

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

    static int32_t swfVersion(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // The digest and random texts themselves, for the class's own code.
    static razuvez::String* digestText(razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env);
    static razuvez::String* randomText(uint32_t length, razuvez::MethodEnv* env);
    // TypeError 2007 for null; the digest of the whole content otherwise,
    // null when the crypto library could not make one.
    static razuvez::String* calcSHA256Digest(razuvez::ClassClosure* self, razuvez::ByteArrayObject* bytes,
                                             razuvez::MethodEnv* env);
    // Null above 32 bytes, and when the generator fails; "" for none.
    static razuvez::String* GetCryptoRandomString(razuvez::ClassClosure* self, uint32_t length,
                                                  razuvez::MethodEnv* env);
};

} // namespace coreplayer::api

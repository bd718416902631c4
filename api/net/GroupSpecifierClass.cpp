/*
 * Answers the calling content's version and turns digests and random bytes into hexadecimal text.
 * The two natives that take a class closure ignore it and pass on to digestText() and
 * randomText(), which the class's C++ script code calls directly. A crypto failure comes back as
 * null, so a caller that builds on the text has to check it first.
 */
#include "api/net/GroupSpecifierClass.h"

#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "host/security/SecureRandom.h"
#include "host/security/Sha256.h"
#include "player/core/util/HexText.h"
#include "vm/builtins/bytes/ByteArrayBuffer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

int32_t GroupSpecifierClass::swfVersion(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    const SecurityContext* caller = callerContext(env->core());
    // Without a calling security context the player's own version is the answer.
    return caller ? caller->swfVersion() : playerOf(env)->swfVersion();
}

razuvez::String* GroupSpecifierClass::calcSHA256Digest(razuvez::ClassClosure*, razuvez::ByteArrayObject* bytes,
                                                        razuvez::MethodEnv* env)
{
    return digestText(bytes, env);
}

razuvez::String* GroupSpecifierClass::digestText(razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env)
{
    requireArgument(bytes, "bytes", env);
    razuvez::ByteArrayBuffer* buffer = bytes->byteArray().buffer();
    // The length under the buffer's lock (another worker may change it),
    // each field through its guard.
    const uint32_t length = buffer->length();
    host::Sha256Digest digest{};
    // An empty array is hashed as a null pointer with length 0, so data() is not asked for.
    if (!host::sha256(length ? buffer->data() : nullptr, length, digest))
        return nullptr;
    return env->core()->internLatin1(lowerHex(digest.data(), digest.size()).c_str());
}

razuvez::String* GroupSpecifierClass::GetCryptoRandomString(razuvez::ClassClosure*, uint32_t length,
                                                             razuvez::MethodEnv* env)
{
    return randomText(length, env);
}

razuvez::String* GroupSpecifierClass::randomText(uint32_t length, razuvez::MethodEnv* env)
{
    if (length > kMostRandomBytes)
        return nullptr;
    // The check above keeps length within this buffer. Only its first length bytes are filled and
    // then written out, two digits each, so 32 bytes make 64 digits.
    uint8_t bytes[kMostRandomBytes];
    if (length && host::SecureRandom::current().copyBytes(bytes, length) != host::SecureRandom::kFilled)
        return nullptr;
    return env->core()->internLatin1(lowerHex(bytes, length).c_str());
}

} // namespace coreplayer::api

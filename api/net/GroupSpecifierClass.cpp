#include "api/net/GroupSpecifierClass.h"

#include <openssl/sha.h>

#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "host/security/SecureRandom.h"
#include "vm/builtins/bytes/ByteArrayBuffer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

std::string GroupSpecifierClass::hexOf(const uint8_t* bytes, size_t count)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t index = 0; index < count; ++index) {
        text.push_back(kDigits[bytes[index] >> 4]);
        text.push_back(kDigits[bytes[index] & 0xf]);
    }
    return text;
}

int32_t GroupSpecifierClass::swfVersion(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    const SecurityContext* caller = callerContext(env->core());
    return caller ? caller->swfVersion() : playerOf(env)->swfVersion();
}

razuvez::String* GroupSpecifierClass::calcSHA256Digest(razuvez::ClassClosure*, razuvez::ByteArrayObject* bytes,
                                                        razuvez::MethodEnv* env)
{
    requireArgument(bytes, "bytes", env);
    razuvez::ByteArrayBuffer* buffer = bytes->byteArray().buffer();
    // The length under the buffer's lock (another worker may change it),
    // each field through its guard.
    const uint32_t length = buffer->length();
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(length ? buffer->data() : nullptr, length, digest);
    return env->core()->internLatin1(hexOf(digest, sizeof digest).c_str());
}

razuvez::String* GroupSpecifierClass::GetCryptoRandomString(razuvez::ClassClosure*, uint32_t length,
                                                             razuvez::MethodEnv* env)
{
    if (length > kMostRandomBytes)
        return nullptr;
    uint8_t bytes[kMostRandomBytes];
    if (length && host::SecureRandom::current().copyBytes(bytes, length) != host::SecureRandom::kFilled)
        return nullptr;
    return env->core()->internLatin1(hexOf(bytes, length).c_str());
}

} // namespace coreplayer::api

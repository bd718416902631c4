/*
 * Makes a random nonce, reads the salt out of the stored hash, and checks a peer's answer against
 * an HMAC it computes itself. renewNonce has to run before accepts can succeed, since an empty
 * nonce is refused. The stored hash is used as text, exactly as given, for the HMAC key.
 */
#include "player/core/debugger/DebuggerChallenge.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

constexpr int kNonceBytes = 16;

std::string hexOf(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace

const std::string& DebuggerChallenge::renewNonce()
{
    unsigned char bytes[kNonceBytes];
    if (RAND_bytes(bytes, kNonceBytes) != 1) {
        TVgc::logMessage("debugger challenge: no random bytes for a nonce\n");
        m_nonce.clear();
    } else {
        m_nonce = hexOf(bytes, kNonceBytes);
    }
    return m_nonce;
}

std::string DebuggerChallenge::salt() const
{
    if (m_storedHash.size() < 2 || m_storedHash[0] != '$')
        return {};
    const size_t saltStart = m_storedHash.find('$', 1);
    if (saltStart == std::string::npos)
        return {};
    const size_t saltEnd = m_storedHash.find('$', saltStart + 1);
    if (saltEnd == std::string::npos)
        return {};
    // For "$x$abc$h" the second dollar sign is at 2 and the third at 6, which gives the 3
    // characters from index 3, "abc".
    return m_storedHash.substr(saltStart + 1, saltEnd - saltStart - 1);
}

std::string DebuggerChallenge::answerFor(std::string_view key, std::string_view message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), digest, &length))
        return {};
    return hexOf(digest, length);
}

bool DebuggerChallenge::accepts(std::string_view answer) const
{
    if (m_nonce.empty())
        return false;
    // The message is the nonce's 32 hex characters, not its 16 raw bytes, so the peer must compute
    // over the text it received.
    const std::string expected = answerFor(m_storedHash, m_nonce);
    // An empty result means the HMAC failed and must not match an empty answer. The sizes are
    // compared first because CRYPTO_memcmp reads the same count from both sides.
    return !expected.empty() && answer.size() == expected.size()
           && CRYPTO_memcmp(answer.data(), expected.data(), expected.size()) == 0;
}

} // namespace coreplayer

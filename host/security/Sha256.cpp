#include "host/security/Sha256.h"

#include <openssl/evp.h>

namespace host {

bool sha256(const void* bytes, size_t length, Sha256Digest& digest)
{
    unsigned int written = 0;
    return EVP_Digest(bytes, length, digest.data(), &written, EVP_sha256(), nullptr) == 1 && written == digest.size();
}

} // namespace host

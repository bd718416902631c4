#pragma once

// Decrypts an encrypted database file to a plain copy from the file format
// alone, with OpenSSL: HKDF-SHA-256 over the key and the salt (the first 16
// bytes) gives the page key; each page is AES-128-GCM with the 12-byte nonce
// and the 16-byte tag in its last 28 bytes, its page number (8 bytes, big
// endian) and its clear prefix (24 bytes of page 1) as additional data.

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace coreplayer {

inline bool decryptToPlainCopy(const std::string& from, const std::string& to, const uint8_t (&key)[16]) {
    std::ifstream in(from, std::ios::binary);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < 100)
        return false;
    uint32_t pageSize = (uint32_t{file[16]} << 8) | file[17];
    if (pageSize == 1)
        pageSize = 65536;
    uint8_t pageKey[16];
    size_t keyLength = sizeof pageKey;
    const char info[] = "vyr database page key";
    EVP_PKEY_CTX* kdf = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    bool derived = EVP_PKEY_derive_init(kdf) == 1 && EVP_PKEY_CTX_set_hkdf_md(kdf, EVP_sha256()) == 1 &&
                   EVP_PKEY_CTX_set1_hkdf_salt(kdf, file.data(), 16) == 1 &&
                   EVP_PKEY_CTX_set1_hkdf_key(kdf, key, 16) == 1 &&
                   EVP_PKEY_CTX_add1_hkdf_info(kdf, reinterpret_cast<const unsigned char*>(info), sizeof info - 1) == 1 &&
                   EVP_PKEY_derive(kdf, pageKey, &keyLength) == 1;
    EVP_PKEY_CTX_free(kdf);
    if (!derived || file.size() % pageSize != 0)
        return false;
    for (size_t index = 0; index < file.size() / pageSize; ++index) {
        uint8_t* page = file.data() + index * pageSize;
        size_t prefix = index == 0 ? 24 : 0;
        uint8_t* nonce = page + pageSize - 28;
        uint8_t context[8] = {};
        for (int i = 0; i < 8; ++i)
            context[i] = static_cast<uint8_t>((index + 1) >> (56 - 8 * i));
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int length = 0;
        bool opened = EVP_DecryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, pageKey, nonce) == 1 &&
                      EVP_DecryptUpdate(ctx, nullptr, &length, context, 8) == 1 &&
                      (prefix == 0 || EVP_DecryptUpdate(ctx, nullptr, &length, page, static_cast<int>(prefix)) == 1) &&
                      EVP_DecryptUpdate(ctx, page + prefix, &length, page + prefix,
                                        static_cast<int>(pageSize - prefix - 28)) == 1 &&
                      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, nonce + 12) == 1 &&
                      EVP_DecryptFinal_ex(ctx, page + prefix + length, &length) == 1;
        EVP_CIPHER_CTX_free(ctx);
        if (!opened)
            return false;
        std::memset(nonce, 0, 28);
    }
    std::memcpy(file.data(), "SQLite format 3", 16);
    std::ofstream out(to, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace coreplayer

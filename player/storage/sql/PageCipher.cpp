/*
 * Encrypts and decrypts database pages in place with AES-128-GCM through OpenSSL's EVP calls.
 * `derive` must succeed first, since it fills the page key that `seal` and `open` both read. Both
 * locate the page's regions with `partsOf` and feed the same associated data, so a page opens only
 * with the prefix and context it was sealed with. The caller's `Context` holds the cipher state,
 * which each call initialises afresh with key and nonce.
 */
#include "player/storage/sql/PageCipher.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <optional>

namespace coreplayer {
namespace {

// Part of the key derivation: a changed label yields another page key, and pages sealed before no
// longer open.
constexpr char kPageKeyInfo[] = "vyr database page key";

// The additional data of a page: its context and its clear prefix.
bool addAssociatedData(EVP_CIPHER_CTX* ctx, std::span<const uint8_t> prefix, uint64_t context) {
    uint8_t contextBytes[8];
    // Big-endian, so the bytes don't depend on the host: context 258 ends in 1, 2 after six zeros.
    for (int i = 0; i < 8; ++i)
        contextBytes[i] = static_cast<uint8_t>(context >> (56 - 8 * i));
    int ignored = 0;
    // A null output makes EVP take the input as associated data, authenticated but not encrypted.
    // It must come before the body.
    if (EVP_CipherUpdate(ctx, nullptr, &ignored, contextBytes, sizeof contextBytes) != 1)
        return false;
    return prefix.empty() ||
           EVP_CipherUpdate(ctx, nullptr, &ignored, prefix.data(), static_cast<int>(prefix.size())) == 1;
}

// Where a page's nonce, tag and sealed body lie; none when the page has no
// room for the reserve after its clear prefix.
struct PageParts {
    uint8_t* nonce;
    uint8_t* tag;
    uint8_t* body;
    int bodyLength;
};

std::optional<PageParts> partsOf(std::span<uint8_t> page, size_t plainPrefix) {
    // Compared as a sum because the unsigned subtraction below would wrap on a short page. For
    // 4096 bytes and a prefix of 24, the nonce starts at 4068, the tag at 4080, and the body is
    // 4044 bytes from 24.
    if (page.size() < plainPrefix + PageCipher::kReservedBytes)
        return std::nullopt;
    uint8_t* nonce = page.data() + page.size() - PageCipher::kReservedBytes;
    return PageParts{nonce, nonce + PageCipher::kNonceBytes, page.data() + plainPrefix,
                     static_cast<int>(page.size() - plainPrefix - PageCipher::kReservedBytes)};
}

} // namespace

PageCipher::Context::Context() : m_ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {}

bool PageCipher::derive(std::span<const uint8_t, kKeyBytes> databaseKey, const Salt& salt) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                   EVP_PKEY_CTX_free);
    size_t length = m_pageKey.size();
    return ctx && EVP_PKEY_derive_init(ctx.get()) == 1 &&
           EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) == 1 &&
           EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt.data(), static_cast<int>(salt.size())) == 1 &&
           EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), databaseKey.data(), static_cast<int>(databaseKey.size())) == 1 &&
           EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(kPageKeyInfo),
                                       sizeof kPageKeyInfo - 1) == 1 &&
           EVP_PKEY_derive(ctx.get(), m_pageKey.data(), &length) == 1 && length == m_pageKey.size();
}

bool PageCipher::seal(Context& work, std::span<uint8_t> page, size_t plainPrefix, uint64_t context) const {
    auto parts = partsOf(page, plainPrefix);
    EVP_CIPHER_CTX* ctx = work.m_ctx.get();
    int written = 0;
    // The nonce is drawn straight into the page for every sealing, as GCM must not repeat one
    // under the same key. The tag exists only after the final step, so it is stored last.
    return parts && ctx && RAND_bytes(parts->nonce, kNonceBytes) == 1 &&
           EVP_EncryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, m_pageKey.data(), parts->nonce) == 1 &&
           addAssociatedData(ctx, page.first(plainPrefix), context) &&
           EVP_EncryptUpdate(ctx, parts->body, &written, parts->body, parts->bodyLength) == 1 &&
           EVP_EncryptFinal_ex(ctx, parts->body + written, &written) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, parts->tag) == 1;
}

bool PageCipher::open(Context& work, std::span<uint8_t> page, size_t plainPrefix, uint64_t context) const {
    auto parts = partsOf(page, plainPrefix);
    if (!parts)
        return false;
    EVP_CIPHER_CTX* ctx = work.m_ctx.get();
    int written = 0;
    bool opened = ctx &&
                  EVP_DecryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, m_pageKey.data(), parts->nonce) == 1 &&
                  addAssociatedData(ctx, page.first(plainPrefix), context) &&
                  EVP_DecryptUpdate(ctx, parts->body, &written, parts->body, parts->bodyLength) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, parts->tag) == 1 &&
                  EVP_DecryptFinal_ex(ctx, parts->body + written, &written) == 1;
    // Runs on failure too, and clears nonce and tag together because they are adjacent. The body
    // has been overwritten by then, so after false the page content must not be used.
    std::memset(parts->nonce, 0, kReservedBytes);
    return opened;
}

void PageCipher::wipe(Key& key) { explicit_bzero(key.data(), key.size()); }

void PageCipher::wipe(std::optional<Key>& key)
{
    // Wiped before the reset, which alone would leave the key bytes in the optional's storage.
    if (key)
        wipe(*key);
    key.reset();
}

} // namespace coreplayer

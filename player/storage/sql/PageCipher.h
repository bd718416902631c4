#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

struct evp_cipher_ctx_st;

namespace coreplayer {

// Seals and opens one page of an encrypted database file with AES-128-GCM.
// The page key comes from the database key and the file's salt through
// HKDF-SHA-256; each sealing draws a fresh nonce. The last `kReservedBytes`
// of every page hold the nonce and then the tag, so the database must
// reserve that many bytes per page. The bytes before `plainPrefix` stay as
// they are but are authenticated with the page's context.
class PageCipher {
public:
    static constexpr size_t kKeyBytes = 16;
    static constexpr size_t kSaltBytes = 16;
    static constexpr size_t kNonceBytes = 12;
    static constexpr size_t kTagBytes = 16;
    static constexpr size_t kReservedBytes = kNonceBytes + kTagBytes;

    using Key = std::array<uint8_t, kKeyBytes>;
    using Salt = std::array<uint8_t, kSaltBytes>;

    // The cipher state a seal or an open works in, made once and used for
    // page after page by one thread at a time.
    class Context {
    public:
        Context();

    private:
        friend class PageCipher;
        std::unique_ptr<evp_cipher_ctx_st, void (*)(evp_cipher_ctx_st*)> m_ctx;
    };

    // Zeroes a copy of a key that is done with, in a way the compiler keeps;
    // the optional form also empties it.
    static void wipe(Key& key);
    static void wipe(std::optional<Key>& key);

    // False when the key cannot be derived (OpenSSL failed).
    bool derive(std::span<const uint8_t, kKeyBytes> databaseKey, const Salt& salt);

    // Seals `page` in place; `context` (a page number or an offset) binds it
    // to its place. False when OpenSSL fails.
    bool seal(Context& work, std::span<uint8_t> page, size_t plainPrefix, uint64_t context) const;
    // Opens `page` in place and zeroes its reserved bytes; false when the tag
    // does not match (wrong key, moved or damaged page).
    bool open(Context& work, std::span<uint8_t> page, size_t plainPrefix, uint64_t context) const;

private:
    std::array<uint8_t, kKeyBytes> m_pageKey{};
};

} // namespace coreplayer

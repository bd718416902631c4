#pragma once

// Proof that the peer knows the movie's debug password. The player never
// sends the stored password hash: it sends a fresh nonce and the hash's
// salt, from which a debugger that knows the password makes the same hash,
// and the peer answers HMAC-SHA256 keyed with that hash over the nonce.

#include <string>
#include <string_view>

namespace coreplayer {

class DebuggerChallenge {
public:
    // The option names of the exchange.
    static constexpr const char* kNonceOption = "auth_nonce";
    static constexpr const char* kSaltOption = "auth_salt";
    static constexpr const char* kAnswerOption = "auth";

    explicit DebuggerChallenge(std::string storedHash = {}) : m_storedHash(std::move(storedHash)) {}

    // A new nonce from the system's random source, as hex; empty when the
    // source failed, which no answer matches.
    const std::string& renewNonce();
    const std::string& nonce() const { return m_nonce; }
    // The salt of a "$id$salt$hash" text; empty for any other form.
    std::string salt() const;
    bool accepts(std::string_view answer) const;

    // Lower-case hex HMAC-SHA256 of the message keyed with the key.
    static std::string answerFor(std::string_view key, std::string_view message);

private:
    std::string m_storedHash;
    std::string m_nonce;
};

} // namespace coreplayer

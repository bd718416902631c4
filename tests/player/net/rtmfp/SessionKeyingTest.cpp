// Session keying between two adapters: what the defaults negotiate, each
// end's keys and nonces mirroring the other's, fresh keys per session, every
// derived byte recomputed by OpenSSL, the components refused, and HMACs with
// sequence numbers when the setting asks for them.

#include "tests/player/net/rtmfp/KeyingFixture.h"

#include "player/net/rtmfp/base/RangeSet.h"

namespace coreplayer::rtmfp {
namespace {

Bytes nearNonceOf(DefaultCryptoAdapter& adapter, const SessionCrypto* crypto)
{
    Bytes nonce(32);
    nonce.resize(adapter.copyNearNonce(nonce.data(), 32, crypto));
    return nonce;
}

Bytes farNonceOf(DefaultCryptoAdapter& adapter, const SessionCrypto* crypto)
{
    Bytes nonce(32);
    nonce.resize(adapter.copyFarNonce(nonce.data(), 32, crypto));
    return nonce;
}

Bytes first16(const Bytes& key)
{
    // AES-128 takes the first 16 bytes of the 32 that an HMAC-SHA-256 gives. The key must have at
    // least 16.
    return Bytes(key.begin(), key.begin() + 16);
}

class SessionKeyingTest : public KeyingFixture {
protected:
    // A static initiator that never sends sequence numbers and an ephemeral
    // responder, keyed up to the responder's answer.
    struct Answered {
        Answered() : initiator(false, nullptr, &sourceA, unnumbered()), responder(true, nullptr, &sourceB)
        {
            // Each certificate is the other end's as the adapter named first reads it, and the
            // destructor gives it back to that same adapter.
            responderCertificate = certificateOf(initiator, responder);
            initiatorCertificate = certificateOf(responder, initiator);
            uint8_t* bytes = nullptr;
            uint32_t length = 0;
            // A constructor cannot use ASSERT, so a failure shows as an empty responderComponent,
            // which the tests check before going on.
            if (!initiator.makeInitiatorComponent(responderCertificate, &session.initiator, &bytes, &length))
                return;
            session.initiatorComponent = takeBytes(bytes, length);
            if (responder.makeResponderComponent(initiatorCertificate, session.initiatorComponent.data(),
                                                 uint32_t(session.initiatorComponent.size()), &session.responder,
                                                 &bytes, &length))
                session.responderComponent = takeBytes(bytes, length);
        }
        ~Answered()
        {
            initiator.releaseCertificate(responderCertificate);
            responder.releaseCertificate(initiatorCertificate);
        }
        static CryptoAdapterSettings unnumbered()
        {
            CryptoAdapterSettings settings;
            settings.sequenceSendMode = SessionCrypto::kNeverOrRequire;
            return settings;
        }
        bool complete(const Bytes& component)
        {
            return initiator.completeInitiatorKeying(responderCertificate, component.data(),
                                                     uint32_t(component.size()), session.initiator);
        }

        // Declared before the adapters, which take pointers to them in the initializer list, and
        // so destroyed after them.
        RecordingSource sourceA{14}, sourceB{15};
        DefaultCryptoAdapter initiator;
        DefaultCryptoAdapter responder;
        Certificate* responderCertificate = nullptr;
        Certificate* initiatorCertificate = nullptr;
        KeyedSession session;
    };
};

TEST_F(SessionKeyingTest, DefaultsNegotiateNeitherHmacNorSequenceNumbersAndTheEndsMirrorEachOther)
{
    for (bool ephemeralResponder : {false, true}) {
        SCOPED_TRACE(ephemeralResponder ? "static/ephemeral" : "static/static");
        RecordingSource sourceA(1), sourceB(2);
        DefaultCryptoAdapter initiator(false, nullptr, &sourceA);
        DefaultCryptoAdapter responder(ephemeralResponder, nullptr, &sourceB);
        KeyedSession session;
        key(initiator, responder, session);
        ASSERT_TRUE(session.keyed);
        for (const SessionCrypto* crypto : {session.initiator, session.responder}) {
            EXPECT_EQ(crypto->hmacSendLength, 0);
            EXPECT_EQ(crypto->hmacReceiveLength, 0);
            EXPECT_EQ(crypto->sendHmac, nullptr);
            EXPECT_EQ(crypto->receiveHmac, nullptr);
            EXPECT_EQ(crypto->receivedSequences, nullptr);
            EXPECT_NE(crypto->sequenceSendMode, SessionCrypto::kInsistOrAccept);
            // Keying is finished on both ends, and what it needed, the agreement and the end's own
            // component, has been let go.
            EXPECT_EQ(crypto->keyAgreement, nullptr);
            EXPECT_EQ(crypto->nearComponent, nullptr);
        }
        // One end's encryption key is the other's decryption key, both ways.
        const Bytes packet = bytesOfText("a packet of some length, more than a block");
        Bytes wire;
        // The 2 is the room of the checksum in front of the packet in the plaintext; the padding
        // is worked out with it included, and sendAcross hands back the packet with that padding.
        EXPECT_EQ(sendAcross(session.initiator, session.responder, packet, &wire), padded(packet, 2));
        // Whole cipher blocks and nothing after them: an HMAC would add its bytes at the end, as
        // in the last test, where 10 are left over.
        EXPECT_EQ(wire.size() % 16, 0u);
        EXPECT_EQ(sendAcross(session.responder, session.initiator, packet), padded(packet, 2));
        EXPECT_EQ(nearNonceOf(initiator, session.initiator), farNonceOf(responder, session.responder));
        EXPECT_EQ(farNonceOf(initiator, session.initiator), nearNonceOf(responder, session.responder));
        // Without this the mirrored pairs above would also pass if both nonces were the same.
        EXPECT_NE(nearNonceOf(initiator, session.initiator), farNonceOf(initiator, session.initiator));
    }
}

TEST_F(SessionKeyingTest, TwoSessionsBetweenTheSameAdaptersGetDifferentKeys)
{
    RecordingSource sourceA(3), sourceB(4);
    DefaultCryptoAdapter initiator(false, nullptr, &sourceA);
    DefaultCryptoAdapter responder(false, nullptr, &sourceB);
    // Both adapters keep their static keys, so the secret Z is the same in the two sessions. The
    // difference in keys and nonces has to come from the components, which are hashed with it.
    KeyedSession first, second;
    key(initiator, responder, first);
    key(initiator, responder, second);
    ASSERT_TRUE(first.keyed && second.keyed);
    const Bytes packet = bytesOfText("the same packet");
    Bytes wireOne, wireTwo;
    sendAcross(first.initiator, first.responder, packet, &wireOne);
    sendAcross(second.initiator, second.responder, packet, &wireTwo);
    EXPECT_NE(wireOne, wireTwo);
    EXPECT_NE(nearNonceOf(initiator, first.initiator), nearNonceOf(initiator, second.initiator));
    // A packet of one session does not pass the other's checksum.
    EXPECT_EQ(sendAcross(first.initiator, second.responder, packet), Bytes{});
}

TEST_F(SessionKeyingTest, OpenSslRecomputesTheSecretKeysAndNoncesFromTheTwoComponents)
{
    for (bool ephemeralResponder : {false, true}) {
        SCOPED_TRACE(ephemeralResponder ? "static/ephemeral" : "static/static");
        RecordingSource sourceA(5), sourceB(6);
        DefaultCryptoAdapter initiator(false, nullptr, &sourceA);
        DefaultCryptoAdapter responder(ephemeralResponder, nullptr, &sourceB);
        KeyedSession session;
        key(initiator, responder, session);
        ASSERT_TRUE(session.keyed);

        // The responder's public value: its certificate's static key, or the
        // key of its component's option 0x0d.
        Bytes responderPublic;
        if (ephemeralResponder) {
            const Bytes value = valueOf(session.responderComponent, 0x0d);
            ASSERT_FALSE(value.empty());
            // The value is the group number in one byte, then the public value.
            EXPECT_EQ(value[0], 2);
            responderPublic.assign(value.begin() + 1, value.end());
        } else {
            uint32_t length = 0;
            const uint8_t* key = responder.ownCertificate().staticKey(2, &length);
            responderPublic = bytesOfPointer(key, length);
        }
        // Z is the responder's public value raised to the initiator's private one, modulo the
        // group 2 prime. The private one is the first thing the initiator draws from its source,
        // so the recorded draw supplies it.
        const Bytes z = judgeModExp(responderPublic, sourceA.drawn[0], group2PrimeOfJudge());
        const Bytes& near = session.initiatorComponent;
        const Bytes& far = session.responderComponent;
        // judgeHmac takes the key first: t1 is the near component hashed under the far one, t2 the
        // reverse, and each is hashed again under Z. Near and far are as the initiator sees them;
        // the responder has them swapped, so its t1 is the initiator's t2, and one end's
        // encryption key is the other's decryption key.
        const Bytes t1 = judgeHmac(far, near), t2 = judgeHmac(near, far);
        const Bytes encryptKey = judgeHmac(z, t1), decryptKey = judgeHmac(z, t2);
        EXPECT_EQ(nearNonceOf(initiator, session.initiator), judgeHmac(z, near));
        EXPECT_EQ(farNonceOf(initiator, session.initiator), judgeHmac(z, far));

        const Bytes packet = bytesOfText("judged packet bytes");
        Bytes wire;
        sendAcross(session.initiator, session.responder, packet, &wire);
        const Bytes plain = judgeAesCbc(first16(encryptKey), wire, false);
        // The size is asserted first because the next line steps 2 bytes in; those are the
        // checksum, which is left out of the comparison.
        ASSERT_EQ(plain.size(), wire.size());
        EXPECT_EQ(Bytes(plain.begin() + 2, plain.end()), padded(packet, 2));
        sendAcross(session.responder, session.initiator, packet, &wire);
        const Bytes answer = judgeAesCbc(first16(decryptKey), wire, false);
        ASSERT_EQ(answer.size(), wire.size());
        EXPECT_EQ(Bytes(answer.begin() + 2, answer.end()), padded(packet, 2));
    }
}

TEST_F(SessionKeyingTest, ComponentsListTheirOptionsInTheOrderOfTheirSide)
{
    RecordingSource sourceA(7), sourceB(8), sourceC(9);
    DefaultCryptoAdapter staticA(false, nullptr, &sourceA);
    DefaultCryptoAdapter staticB(false, nullptr, &sourceB);
    DefaultCryptoAdapter ephemeral(true, nullptr, &sourceC);
    KeyedSession both, toEphemeral, fromEphemeral;
    key(staticA, staticB, both);
    key(staticA, ephemeral, toEphemeral);
    key(ephemeral, staticB, fromEphemeral);
    ASSERT_TRUE(both.keyed && toEphemeral.keyed && fromEphemeral.keyed);
    using Types = std::vector<uint8_t>;
    // A static initiator names the group with 0x1d and adds the 64 bytes of 0x0e, ahead of the
    // HMAC option 0x1a and the sequence option 0x1e. An ephemeral initiator puts its public value,
    // 0x0d, in their place. Responders list what was negotiated first and their 0x0e or 0x0d last.
    EXPECT_EQ(typesOf(both.initiatorComponent), (Types{0x1d, 0x0e, 0x1a, 0x1e}));
    EXPECT_EQ(typesOf(both.responderComponent), (Types{0x1a, 0x1e, 0x0e}));
    EXPECT_EQ(typesOf(toEphemeral.responderComponent), (Types{0x1a, 0x1e, 0x0d}));
    EXPECT_EQ(typesOf(fromEphemeral.initiatorComponent), (Types{0x0d, 0x1a, 0x1e}));
    // The defaults offer an HMAC of 10 bytes and sequence numbers; the
    // answer declines both.
    EXPECT_EQ(valueOf(both.initiatorComponent, 0x1a), (Bytes{0x02, 10}));
    EXPECT_EQ(valueOf(both.initiatorComponent, 0x1e), (Bytes{0x02}));
    // The HMAC option holds a flag byte and a length; a declining answer carries flags 0 and
    // length 0, while the sequence option is flags alone.
    EXPECT_EQ(valueOf(both.responderComponent, 0x1a), (Bytes{0x00, 0}));
    EXPECT_EQ(valueOf(both.responderComponent, 0x1e), (Bytes{0x00}));
    EXPECT_EQ(valueOf(both.initiatorComponent, 0x0e).size(), 64u);
}

TEST_F(SessionKeyingTest, RefusedComponentsAndPeerValues)
{
    RecordingSource sourceA(10), sourceB(11);
    CryptoAdapterSettings requiring;
    requiring.hmacReceiveMode = SessionCrypto::kNeverOrRequire;
    DefaultCryptoAdapter initiator(false, nullptr, &sourceA);
    DefaultCryptoAdapter responder(true, nullptr, &sourceB);
    DefaultCryptoAdapter requiringResponder(true, nullptr, &sourceB, requiring);
    Certificate* initiatorCertificate = certificateOf(responder, initiator);
    // An option is a length, a type and a value, and the length counts the type: 2 covers type
    // 0x1d and group 2, and 65 below covers type 0x0e and 64 bytes.
    const Bytes staticGroup = {0x02, 0x1d, 0x02};
    const Bytes extra = join({Bytes{65, 0x0e}, Bytes(64, 0x33)});
    const Bytes prime = group2PrimeOfJudge();
    Bytes primeLessOne = prime;
    // An odd prime ends in a byte that is not 0, so taking 1 off it cannot borrow from the byte
    // before.
    primeLessOne.back() -= 1;
    const auto ephemeralKey = [](const Bytes& key) {
        // The length counts the type and the group besides the key and is written in 7-bit groups,
        // the high bit marking that more follow. A key of 128 bytes gives 130: 0x81, 0x02, that is
        // 1 * 128 + 2. Below 128 one byte is enough, so the option is built again: a key of one
        // byte gets length 3.
        Bytes option = {uint8_t(0x80 | ((key.size() + 2) >> 7)), uint8_t((key.size() + 2) & 0x7f), 0x0d, 0x02};
        if (key.size() + 2 < 128)
            option = {uint8_t(key.size() + 2), 0x0d, 0x02};
        option.insert(option.end(), key.begin(), key.end());
        return option;
    };
    // What a default initiator sends: an HMAC offered at 10 bytes, and sequence numbers offered.
    const Bytes negotiation = {0x03, 0x1a, 0x02, 10, 0x02, 0x1e, 0x02};

    // Peer values count only from an initiator without static keys.
    Certificate* ephemeralCertificate = certificateOf(responder, responder);
    // The powers of peer values 1 and p - 1 are just 1 or p - 1, whatever the private value. The
    // length 0x09 promises more than the one byte that follows it. An HMAC length offered has to
    // lie in 4 to 32, and one beside the accepting flag alone, with nothing offered, has to be 0.
    // The responder is itself ephemeral, so its own certificate serves for a peer without static
    // keys.
    struct Case {
        const char* what;
        DefaultCryptoAdapter* responder;
        Certificate* from;
        Bytes component;
    } cases[] = {
        {"an HMAC offered with length 3", &responder, initiatorCertificate,
         join({staticGroup, extra, {0x03, 0x1a, 0x02, 3}, {0x02, 0x1e, 0x02}})},
        {"no HMAC option against a responder requiring one", &requiringResponder, initiatorCertificate,
         join({staticGroup, extra, {0x02, 0x1e, 0x02}})},
        {"peer value 1", &responder, ephemeralCertificate, join({ephemeralKey({1}), negotiation})},
        {"peer value p - 1", &responder, ephemeralCertificate, join({ephemeralKey(primeLessOne), negotiation})},
        {"an empty peer value", &responder, ephemeralCertificate, join({ephemeralKey({}), negotiation})},
        {"a group outside the table", &responder, initiatorCertificate,
         join({{0x02, 0x1d, 0x07}, extra, negotiation})},
        {"two key options", &responder, initiatorCertificate, join({staticGroup, staticGroup, extra, negotiation})},
        {"no group at all", &responder, initiatorCertificate, negotiation},
        {"a length past the end", &responder, initiatorCertificate, join({staticGroup, {0x09, 0x1a}})},
        {"an HMAC offered with length 33", &responder, initiatorCertificate,
         join({staticGroup, extra, {0x03, 0x1a, 0x02, 33}, {0x02, 0x1e, 0x02}})},
        {"a length with only the accepting flag", &responder, initiatorCertificate,
         join({staticGroup, extra, {0x03, 0x1a, 0x01, 10}, {0x02, 0x1e, 0x02}})},
    };
    for (const Case& c : cases) {
        SessionCrypto* crypto = nullptr;
        uint8_t* answer = nullptr;
        uint32_t answerLength = 0;
        // A refusal leaves no context behind, so there is nothing to release here, unlike in the
        // loop of accepted components below.
        EXPECT_FALSE(c.responder->makeResponderComponent(c.from, c.component.data(), uint32_t(c.component.size()),
                                                         &crypto, &answer, &answerLength))
            << c.what;
        EXPECT_EQ(crypto, nullptr) << c.what;
    }
    // The same components pass with the fault taken out: the static group
    // with a receiving responder, the bounds of the HMAC length.
    const struct {
        // Lengths 4 and 32 are the ends of the range whose neighbours 3 and 33 were refused above;
        // length 0 passes beside the accepting flag where 10 did not.
        const char* what;
        Bytes component;
    } accepted[] = {
        {"the static group", join({staticGroup, extra, negotiation})},
        {"an HMAC offered with length 4", join({staticGroup, extra, {0x03, 0x1a, 0x02, 4}, {0x02, 0x1e, 0x02}})},
        {"an HMAC offered with length 32", join({staticGroup, extra, {0x03, 0x1a, 0x02, 32}, {0x02, 0x1e, 0x02}})},
        {"only the accepting flag, length 0", join({staticGroup, extra, {0x03, 0x1a, 0x01, 0}, {0x02, 0x1e, 0x02}})},
    };
    for (const auto& a : accepted) {
        SessionCrypto* crypto = nullptr;
        uint8_t* answer = nullptr;
        uint32_t answerLength = 0;
        EXPECT_TRUE(responder.makeResponderComponent(initiatorCertificate, a.component.data(),
                                                     uint32_t(a.component.size()), &crypto, &answer, &answerLength))
            << a.what;
        // On success the answer's bytes belong to the caller, who frees them with clibFree, and
        // the context goes back to the adapter that made it.
        clibFree(answer);
        responder.releaseSessionCrypto(crypto);
    }
    // The same peer value passes once it is a proper one.
    const Bytes proper = judgeModExp({2}, countingBytes(16), prime);
    SessionCrypto* crypto = nullptr;
    uint8_t* answer = nullptr;
    uint32_t answerLength = 0;
    const Bytes good = join({ephemeralKey(proper), negotiation});
    ASSERT_TRUE(responder.makeResponderComponent(ephemeralCertificate, good.data(), uint32_t(good.size()), &crypto,
                                                 &answer, &answerLength));
    clibFree(answer);
    responder.releaseSessionCrypto(crypto);
    responder.releaseCertificate(ephemeralCertificate);
    responder.releaseCertificate(initiatorCertificate);
}

TEST_F(SessionKeyingTest, ARefusedAnswerLeavesTheInitiatorReadyForTheRightOne)
{
    Answered keying;
    KeyedSession& session = keying.session;
    ASSERT_FALSE(session.responderComponent.empty());

    // The answer offers an HMAC, then asks for sequence numbers this
    // initiator never sends: refused, and the session takes none of it.
    const Bytes refused = join({session.responderComponent, {0x03, 0x1a, 0x02, 10}, {0x02, 0x1e, 0x01}});
    EXPECT_FALSE(keying.complete(refused));
    // The options are taken as a whole or not at all: the receiving side of the HMAC must be as it
    // was, its mode included, though the option for it stood ahead of the one refused.
    EXPECT_EQ(session.initiator->receiveHmac, nullptr);
    EXPECT_EQ(session.initiator->hmacReceiveLength, 0);
    EXPECT_EQ(session.initiator->hmacReceiveMode, SessionCrypto::kOfferOrDecline);

    // The same context now takes the right answer and yields working keys both ways, so what the
    // exchange needs has outlived the refusal.
    ASSERT_TRUE(keying.complete(session.responderComponent));
    const Bytes packet = bytesOfText("after a refused answer");
    EXPECT_EQ(sendAcross(session.initiator, session.responder, packet), padded(packet, 2));
    EXPECT_EQ(sendAcross(session.responder, session.initiator, packet), padded(packet, 2));
    // Keying is over once it has gone on to the keys.
    EXPECT_FALSE(keying.complete(session.responderComponent));
}

TEST_F(SessionKeyingTest, APeerValueTheExchangeRefusesEndsKeying)
{
    Answered keying;
    KeyedSession& session = keying.session;
    ASSERT_FALSE(session.responderComponent.empty());
    // Peer value 1 in group 2, with an HMAC offered.
    const Bytes one = {0x03, 0x0d, 0x02, 0x01, 0x03, 0x1a, 0x02, 10, 0x02, 0x1e, 0x00};
    // The sequence option with 0 declines, so this time no numbers are asked of the initiator and
    // the failure comes from the exchange itself.
    EXPECT_FALSE(keying.complete(one));
    // Unlike a refused option, a failed exchange ends the session's keying: the agreement and the
    // near component are gone, so even the right answer is refused afterwards.
    EXPECT_EQ(session.initiator->keyAgreement, nullptr);
    EXPECT_EQ(session.initiator->nearComponent, nullptr);
    EXPECT_FALSE(keying.complete(session.responderComponent));
}

TEST_F(SessionKeyingTest, SettingsOutOfTheirRangeKeepTheirDefaults)
{
    const CryptoAdapterSettings defaults;
    const struct {
        const char* what;
        // A pointer to member lets one table name a different field in each row; kept is what the
        // adapter's own settings must hold afterwards.
        int32_t CryptoAdapterSettings::*field;
        int32_t value;
        int32_t kept;
    } cases[] = {
        {"HMAC length -1", &CryptoAdapterSettings::hmacSendLength, -1, defaults.hmacSendLength},
        {"HMAC length 3", &CryptoAdapterSettings::hmacSendLength, 3, defaults.hmacSendLength},
        {"HMAC length 33", &CryptoAdapterSettings::hmacSendLength, 33, defaults.hmacSendLength},
        {"HMAC length 0", &CryptoAdapterSettings::hmacSendLength, 0, 0},
        {"HMAC length 4", &CryptoAdapterSettings::hmacSendLength, 4, 4},
        {"HMAC length 32", &CryptoAdapterSettings::hmacSendLength, 32, 32},
        {"HMAC send mode 3", &CryptoAdapterSettings::hmacSendMode, 3, defaults.hmacSendMode},
        {"HMAC receive mode -1", &CryptoAdapterSettings::hmacReceiveMode, -1, defaults.hmacReceiveMode},
        {"sequence send mode 3", &CryptoAdapterSettings::sequenceSendMode, 3, defaults.sequenceSendMode},
        {"sequence receive mode 7", &CryptoAdapterSettings::sequenceReceiveMode, 7, defaults.sequenceReceiveMode},
        {"sequence receive mode 2", &CryptoAdapterSettings::sequenceReceiveMode, 2, 2},
        {"preferred group 3", &CryptoAdapterSettings::preferredGroup, 3, defaults.preferredGroup},
        {"preferred group -14", &CryptoAdapterSettings::preferredGroup, -14, defaults.preferredGroup},
        {"preferred group 14", &CryptoAdapterSettings::preferredGroup, 14, 14},
    };
    // Each row sets one field of otherwise default settings. An HMAC length may be 0 or 4 to 32,
    // and a mode of 2 stands where 3 and -1 do not. A value outside gives way to the default, not
    // to the nearest bound: 33 does not become 32.
    for (const auto& c : cases) {
        CryptoAdapterSettings settings;
        settings.*c.field = c.value;
        RecordingSource source(16);
        DefaultCryptoAdapter adapter(true, nullptr, &source, settings);
        EXPECT_EQ(adapter.settings().*c.field, c.kept) << c.what;
    }

    // A length the peer would refuse never reaches the wire.
    CryptoAdapterSettings tooLong;
    // Insisting puts the flag 0x04 on the wire, and the length with it. 40 lies past 32, so the
    // default 10 is sent, and the default responder can agree to it.
    tooLong.hmacSendMode = SessionCrypto::kInsistOrAccept;
    tooLong.hmacSendLength = 40;
    RecordingSource sourceA(17), sourceB(18);
    DefaultCryptoAdapter initiator(false, nullptr, &sourceA, tooLong);
    DefaultCryptoAdapter responder(false, nullptr, &sourceB);
    KeyedSession session;
    key(initiator, responder, session);
    ASSERT_TRUE(session.keyed);
    EXPECT_EQ(valueOf(session.initiatorComponent, 0x1a), (Bytes{0x04, 10}));
}

TEST_F(SessionKeyingTest, TheSettingTurnsOnHmacsAndSequenceNumbersBothWays)
{
    CryptoAdapterSettings on;
    on.hmacSendMode = SessionCrypto::kInsistOrAccept;
    on.hmacReceiveMode = SessionCrypto::kInsistOrAccept;
    on.sequenceSendMode = SessionCrypto::kInsistOrAccept;
    on.sequenceReceiveMode = SessionCrypto::kInsistOrAccept;
    RecordingSource sourceA(12), sourceB(13);
    DefaultCryptoAdapter initiator(false, nullptr, &sourceA, on);
    DefaultCryptoAdapter responder(false, nullptr, &sourceB, on);
    KeyedSession session;
    key(initiator, responder, session);
    ASSERT_TRUE(session.keyed);
    for (const SessionCrypto* crypto : {session.initiator, session.responder}) {
        EXPECT_EQ(crypto->hmacSendLength, 10);
        EXPECT_EQ(crypto->hmacReceiveLength, 10);
        EXPECT_NE(crypto->sendHmac, nullptr);
        EXPECT_NE(crypto->receiveHmac, nullptr);
        EXPECT_NE(crypto->receivedSequences, nullptr);
        EXPECT_EQ(crypto->sequenceSendMode, SessionCrypto::kInsistOrAccept);
    }
    // The flags add up: 0x04 for insisting on sending, seen alone in the settings test, and 0x01
    // for insisting on receiving.
    EXPECT_EQ(valueOf(session.initiatorComponent, 0x1a), (Bytes{0x05, 10}));
    EXPECT_EQ(valueOf(session.responderComponent, 0x1e), (Bytes{0x05}));

    // The MAC is the first 10 bytes of HMAC-SHA-256 of the ciphertext under
    // HMAC(Z, encryption key); the first packet is numbered 0.
    uint32_t length = 0;
    const uint8_t* responderKey = responder.ownCertificate().staticKey(2, &length);
    const Bytes z = judgeModExp(bytesOfPointer(responderKey, length), sourceA.drawn[0], group2PrimeOfJudge());
    const Bytes encryptKey =
        judgeHmac(z, judgeHmac(session.responderComponent, session.initiatorComponent));
    const Bytes packet = bytesOfText("numbered and signed");
    Bytes wire;
    const Bytes received = sendAcross(session.initiator, session.responder, packet, &wire);
    // The one-byte sequence number takes the place of the 2 checksum bytes, so the padding is
    // worked out for 1.
    EXPECT_EQ(received, padded(packet, 1));
    // The ciphertext fills whole blocks, so the 10 bytes over are the shortened HMAC; they are cut
    // off before decrypting.
    ASSERT_EQ(wire.size() % 16, 10u);
    const Bytes cipher(wire.begin(), wire.end() - 10);
    // The HMAC has its own key, made from Z and the encryption key, and covers the ciphertext, so
    // it can be checked before anything is decrypted.
    const Bytes mac = judgeHmac(judgeHmac(z, encryptKey), cipher);
    EXPECT_EQ(Bytes(wire.end() - 10, wire.end()), Bytes(mac.begin(), mac.begin() + 10));
    EXPECT_EQ(judgeAesCbc(first16(encryptKey), cipher, false)[0], 0x00);

    // A packet heard twice is refused the second time.
    Bytes out(wire.size());
    uint32_t outLength = 0;
    // The HMAC of the repeated bytes is still right; what refuses them is their number, 0, which
    // this end has already received.
    EXPECT_FALSE(session.responder->decryptPacket(wire.data(), uint32_t(wire.size()), out.data(), &outLength));
    EXPECT_EQ(sendAcross(session.responder, session.initiator, packet), padded(packet, 1));
}

} // namespace
} // namespace coreplayer::rtmfp

// Session start-up between instances on the virtual link: the four-way
// handshake on both sides, the hellos' and keyings' schedules and the
// give-up, candidates and redirects, cookies' ages and changes, datagrams
// that arrive before the keys, simultaneous opens, replacement of a peer's
// session, and silence while closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {


class SessionStartupTest : public InstanceFixture {
protected:
    std::vector<uint8_t> startupTypesSent(const RtmfpTestHost* host)
    {
        std::vector<uint8_t> types;
        for (const auto& sent : host->sent) {
            if (const uint8_t type = startupType(sent.bytes))
                types.push_back(type);
        }
        return types;
    }
};

TEST_F(SessionStartupTest, HelloCookieKeyingAndOpenOnBothSides)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
    ASSERT_NE(flow, nullptr);
    ASSERT_TRUE(openBetween(a, b));
    network.runFor(100);
    Session* initiator = a->sessionWith(b->host);
    Session* responder = b->sessionWith(a->host);
    EXPECT_TRUE(initiator->isInitiator());
    EXPECT_FALSE(responder->isInitiator());
    EXPECT_EQ(initiator->farSessionId(), responder->id());
    EXPECT_EQ(responder->farSessionId(), initiator->id());
    EXPECT_EQ(flow->session(), initiator) << "the flow took the session";
    EXPECT_EQ(initiator->userCount(), 1);
    EXPECT_EQ(startupTypesSent(a->host), (std::vector<uint8_t>{kChunkInitiatorHello, kChunkInitiatorKeying}));
    EXPECT_EQ(startupTypesSent(b->host), (std::vector<uint8_t>{kChunkResponderHello, kChunkResponderKeying}));
    EXPECT_EQ(a->host->deliveredEvents, (std::vector<int32_t>{1, 2, 0, 7, 8, 0}));
    EXPECT_EQ(b->host->deliveredEvents, (std::vector<int32_t>{3, 4, 5, 6, 0}));
    EXPECT_EQ(a->instance->heldCount(), 0);
    EXPECT_EQ(b->instance->heldCount(), 0);
    // Both ends hold the same keys: each end's packets read under the
    // other's session crypto.
    initiator->sendPing();
    network.runFor(100);
    const Datagram& ping = a->host->sent.back().bytes;
    const auto chunks = chunksOf(ping, responder->crypto());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].type, kChunkPing);
    const auto reply = chunksOf(b->host->sent.back().bytes, initiator->crypto());
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].type, kChunkPingReply);
    flow->close();
    flow->release();
}

TEST_F(SessionStartupTest, HellosGoAtTheDelayThenOneAndAHalfSecondsLongerEachTime)
{
    Peer* a = addPeer("10.0.0.1", 1);
    RtmfpTestHost* silent = network.addHost("10.0.0.9");
    RtmfpTestHost* other = network.addHost("10.0.0.10");
    SendFlow* flow = a->openFlowTo({silent, other}, {}, 300);
    ASSERT_NE(flow, nullptr);
    const uint64_t start = network.time();
    network.runFor(20000);
    std::vector<uint64_t> times, otherTimes;
    for (const auto& sent : a->host->sent) {
        if (sent.to == silent->linkAddress())
            times.push_back(sent.time - start);
        else if (sent.to == other->linkAddress())
            otherTimes.push_back(sent.time - start);
    }
    EXPECT_EQ(times, (std::vector<uint64_t>{0, 1500, 4500, 9000, 15000}));
    EXPECT_EQ(otherTimes, (std::vector<uint64_t>{300, 1800, 4800, 9300, 15300})) << "staggered";
    const auto chunks = chunksOf(a->host->sent.front().bytes);
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].payload.size(), 17u);
    EXPECT_EQ(chunks[0].payload[0], 0x00) << "no discriminator: one zero byte, then the tag";
    network.runFor(75000);
    EXPECT_FALSE(flow->isOpen()) << "given up at 95 s";
    EXPECT_EQ(a->instance->sessionCount(), 0);
    flow->release();
}


class StartupScheduleTest : public SessionStartupTest {
protected:
    std::vector<Bytes> cookiesOfKeyings(const RtmfpTestHost* host)
    {
        std::vector<Bytes> cookies;
        for (const auto& sent : host->sent) {
            for (const ReadChunk& chunk : chunksOf(sent.bytes)) {
                InitiatorKeying keying;
                if (chunk.type == kChunkInitiatorKeying &&
                    readInitiatorKeying(chunk.payload.data(), uint32_t(chunk.payload.size()), &keying))
                    cookies.push_back(Bytes(keying.cookie.data, keying.cookie.data + keying.cookie.length));
            }
        }
        return cookies;
    }

    // Drops every datagram of the type from the host while set.
    void dropStartup(const RtmfpTestHost* from, uint8_t type, const bool* whileSet)
    {
        network.setFilter([=, this](const RtmfpTestHost& sender, const LinkAddress&, Datagram& bytes) {
            return !(*whileSet && &sender == from && startupType(bytes) == type);
        });
    }

    Bytes tagOfFirstHello(const RtmfpTestHost* host)
    {
        for (const auto& sent : host->sent) {
            for (const ReadChunk& chunk : chunksOf(sent.bytes)) {
                InitiatorHello hello;
                if (chunk.type == kChunkInitiatorHello &&
                    readInitiatorHello(chunk.payload.data(), uint32_t(chunk.payload.size()), &hello))
                    return Bytes(hello.tag.data, hello.tag.data + hello.tag.length);
            }
        }
        return {};
    }
};

TEST_F(StartupScheduleTest, KeyingRepeatsAtGrowingIntervalsUntilTheGiveUp)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    const bool drop = true;
    dropStartup(b->host, kChunkResponderKeying, &drop);
    SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
    const uint64_t start = network.time();
    network.runFor(30000);
    const std::vector<uint64_t> times = sendTimes(a->host, kChunkInitiatorKeying);
    ASSERT_GE(times.size(), 6u);
    EXPECT_EQ(std::vector<uint64_t>(times.begin(), times.begin() + 6),
              (std::vector<uint64_t>{0, 1500, 4500, 9000, 15000, 22500}));
    EXPECT_EQ(a->instance->openingSessionTowards(b->host->address())->state(), Session::kKeyingSent);
    network.runUntil([&] { return !flow->isOpen(); }, 100000);
    EXPECT_EQ(network.time() - start, 95000u) << "the give-up, from the start";
    EXPECT_EQ(a->instance->sessionCount(), 0);
    EXPECT_EQ(a->instance->heldCount(), 0);
    flow->release();
}

TEST_F(StartupScheduleTest, RedirectsAddCandidatesUpToTwentyFourAndAnEmptyOneAddsItsSource)
{
    Peer* a = addPeer("10.0.0.1", 1);
    RtmfpTestHost* rendezvous = network.addHost("10.0.0.9");
    RtmfpTestHost* other = network.addHost("10.0.0.10");
    const Bytes target = countingBytes(8);
    SendFlow* flow = a->openFlowTo({rendezvous}, joined(Bytes{0x0F}, target));
    network.runFor(10);
    Session* session = a->instance->openingSessionTowards(rendezvous->address());
    ASSERT_NE(session, nullptr);
    const Bytes tag = tagOfFirstHello(a->host);
    ASSERT_EQ(tag.size(), 16u);

    std::vector<SocketAddress*> listed;
    for (int i = 1; i <= 30; ++i) {
        listed.push_back(new SocketAddress);
        socketAddressOf(("10.1.0." + std::to_string(i)).c_str(), 1935, listed.back());
    }
    ByteBuffer redirect;
    ASSERT_TRUE(writeRedirect({tag.data(), 16}, listed.data(), 30, &redirect));
    deliver(a, startupDatagram(kChunkRedirect, Bytes(redirect.data(), redirect.data() + redirect.length())),
            rendezvous);
    EXPECT_EQ(session->candidateCount(), 24u);
    EXPECT_TRUE(session->hasCandidate(*listed[22]));
    EXPECT_FALSE(session->hasCandidate(*listed[23]));
    network.runFor(10);
    std::set<LinkAddress> destinations;
    for (const auto& sent : a->host->sent)
        destinations.insert(sent.to);
    EXPECT_EQ(destinations.size(), 24u) << "hellos at once to every new candidate";
    for (SocketAddress* address : listed)
        address->release();

    // A second session, told by an empty redirect to ask the redirecting end.
    SendFlow* second = a->openFlowTo({rendezvous}, joined(Bytes{0x0F}, countingBytes(9)));
    network.runFor(10);
    Session* next = nullptr;
    a->instance->forEachInterface([](int32_t) {});
    SlotList sessions(&retainIfSet, &releaseSlotValue);
    a->instance->copySessions(&sessions);
    next = static_cast<Session*>(sessions.lastValue());
    ASSERT_NE(next, session);
    ByteBuffer empty;
    ASSERT_TRUE(writeRedirect({next->tag()->data(), 16}, nullptr, 0, &empty));
    deliver(a, startupDatagram(kChunkRedirect, Bytes(empty.data(), empty.data() + empty.length())), other);
    EXPECT_EQ(next->candidateCount(), 2u);
    EXPECT_TRUE(next->hasCandidate(other->address()));
    ByteBuffer stranger;
    const Bytes unknownTag(16, 0xEE);
    ASSERT_TRUE(writeRedirect({unknownTag.data(), 16}, nullptr, 0, &stranger));
    deliver(a, startupDatagram(kChunkRedirect, Bytes(stranger.data(), stranger.data() + stranger.length())), other);
    EXPECT_EQ(a->listener->unknownTags, 1);
    flow->close();
    second->close();
    flow->release();
    second->release();
}

TEST_F(StartupScheduleTest, CookiesLastOneSlotMoreAndOnlyOursAreAnsweredWithAChange)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    network.runFor(10000);
    ByteBuffer cookie;
    ASSERT_TRUE(b->instance->makeCookie(a->host->address(), 0, &cookie));
    ASSERT_EQ(cookie.length(), 64u) << "digest and tag";
    const ByteBuffer& certificate = a->adapter->ownCertificate().bytes();
    const Bytes component(40, 0x11);
    auto keyingWith = [&](const ByteBuffer& withCookie) {
        ByteBuffer chunk;
        writeInitiatorKeying({5, {withCookie.data(), withCookie.length()}, {certificate.data(), certificate.length()},
                              {component.data(), 40}, {Bytes{1}.data(), 1}},
                             &chunk);
        return b->instance->onInitiatorKeying(chunk.data(), chunk.length(), a->host->address(), b->interfaceHandle);
    };
    network.runFor(80000);
    ASSERT_EQ(b->instance->seconds(), 90u);
    EXPECT_TRUE(keyingWith(cookie)) << "made at 10 s, slot 0; now slot 1";
    EXPECT_EQ(b->instance->heldCount(), 1);
    network.runFor(70000);
    const size_t before = b->host->sent.size();
    EXPECT_FALSE(keyingWith(cookie)) << "two slots later";
    network.runFor(1);
    ASSERT_EQ(b->host->sent.size(), before + 1);
    const Datagram& answer = b->host->sent.back().bytes;
    EXPECT_EQ(readSessionId(answer.data()) ^ readSessionId(&answer[4]) ^ readSessionId(&answer[8]), 5u)
        << "to the initiator's session";
    const auto chunks = chunksOf(answer);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].type, kChunkCookieChange);
    CookieChange change;
    ASSERT_TRUE(readCookieChange(chunks[0].payload.data(), uint32_t(chunks[0].payload.size()), &change));
    EXPECT_TRUE(cookie.equalsBytes(change.oldCookie.data, change.oldCookie.length));
    ByteBuffer current;
    b->instance->makeCookie(a->host->address(), 0, &current);
    EXPECT_TRUE(current.equalsBytes(change.newCookie.data, change.newCookie.length));

    ByteBuffer foreign;
    foreign.appendBuffer(&cookie);
    foreign.data()[63] ^= 1;
    EXPECT_FALSE(keyingWith(foreign));
    network.runFor(1);
    EXPECT_EQ(b->host->sent.size(), before + 1) << "not our tag: no answer";
    network.runFor(1000);
    EXPECT_EQ(b->instance->heldCount(), 0) << "the keying with a made-up component was dropped";
}

TEST_F(StartupScheduleTest, OneCookieChangeIsTakenAndOnlyTheRebuiltKeyingGoesOut)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    bool drop = true;
    network.setFilter([&](const RtmfpTestHost& sender, const LinkAddress&, Datagram& bytes) {
        return !(drop && &sender == a->host && startupType(bytes) == kChunkInitiatorKeying);
    });
    SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
    network.runFor(2000);
    const std::vector<Bytes> first = cookiesOfKeyings(a->host);
    ASSERT_EQ(first.size(), 2u);
    Session* session = a->instance->openingSessionTowards(b->host->address());
    ASSERT_EQ(session->state(), Session::kKeyingSent);
    ByteBuffer older, oldest;
    b->instance->makeCookie(a->host->address(), 1, &older);
    b->instance->makeCookie(a->host->address(), 2, &oldest);
    auto changeTo = [&](const ByteBuffer& cookie) {
        ByteBuffer change;
        writeCookieChange({{first[0].data(), uint32_t(first[0].size())}, {cookie.data(), cookie.length()}}, &change);
        deliver(a, startupDatagram(kChunkCookieChange, Bytes(change.data(), change.data() + change.length()),
                                   session->id()),
                b->host);
    };
    changeTo(older);
    network.runFor(100);
    changeTo(oldest);
    network.runFor(10000);
    const std::vector<Bytes> all = cookiesOfKeyings(a->host);
    ASSERT_GT(all.size(), 4u);
    for (size_t i = 2; i < all.size(); ++i)
        EXPECT_TRUE(older.equalsBytes(all[i].data(), uint32_t(all[i].size()))) << "keying " << i;
    drop = false;
    EXPECT_TRUE(openBetween(a, b, 30000)) << "the previous slot's cookie is still good";
    flow->release();
}

TEST_F(StartupScheduleTest, DatagramsBeforeTheKeysAreReplayedInOrderAfterTheOpen)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    bool drop = true;
    dropStartup(b->host, kChunkResponderKeying, &drop);
    SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
    ASSERT_TRUE(network.runUntil([&] { return b->sessionWith(a->host) != nullptr; }, 5000));
    Session* responder = b->sessionWith(a->host);
    for (uint8_t i = 1; i <= 13; ++i)
        responder->queueChunk(kChunkPing, &i, 1);
    network.runFor(100);
    Session* initiator = a->instance->openingSessionTowards(b->host->address());
    ASSERT_EQ(initiator->state(), Session::kKeyingSent);
    const size_t before = a->host->sent.size();
    drop = false;
    ASSERT_TRUE(openBetween(a, b, 5000));
    network.runFor(100);
    std::vector<int> replies;
    for (size_t i = before; i < a->host->sent.size(); ++i) {
        for (const ReadChunk& chunk : chunksOf(a->host->sent[i].bytes, responder->crypto())) {
            if (chunk.type == kChunkPingReply)
                replies.push_back(chunk.payload.at(0));
        }
    }
    EXPECT_EQ(replies, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})) << "the 13th pushed out the first";
    flow->release();
}

TEST_F(StartupScheduleTest, SimultaneousOpensSettleOnOnePairByCertificate)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    SendFlow* ab = a->openFlowTo({b->host}, b->fingerprint());
    SendFlow* ba = b->openFlowTo({a->host}, a->fingerprint());
    ASSERT_TRUE(openBetween(a, b));
    network.runFor(5000);
    Session* onA = a->sessionWith(b->host);
    Session* onB = b->sessionWith(a->host);
    EXPECT_EQ(onA->farSessionId(), onB->id());
    EXPECT_EQ(onB->farSessionId(), onA->id());
    EXPECT_NE(onA->isInitiator(), onB->isInitiator());
    EXPECT_EQ(ab->session(), onA);
    EXPECT_EQ(ba->session(), onB);
    EXPECT_EQ(a->instance->sessionCount(), 1);
    EXPECT_EQ(b->instance->sessionCount(), 1);
    const bool aWins = a->adapter->compareWithOwnCertificate(&b->adapter->ownCertificate()) > 0;
    EXPECT_EQ(onA->isInitiator(), !aWins) << "the greater certificate answers";
    ab->release();
    ba->release();
}

TEST_F(StartupScheduleTest, APeersNewKeyingReplacesItsSessionAndAnotherCertificateIsRefused)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
    ASSERT_TRUE(openBetween(a, b));
    const uint32_t oldId = b->sessionWith(a->host)->id();
    flow->release();

    // The same end restarted: the same certificate from the same address.
    auto restarted = std::make_unique<Peer>(&network, a->host, 1);
    uint8_t spent[64];
    restarted->random->fill(spent, sizeof spent);
    SendFlow* again = restarted->openFlowTo({b->host}, b->fingerprint());
    ASSERT_TRUE(network.runUntil([&] { return restarted->sessionWith(b->host) != nullptr; }, 10000));
    EXPECT_NE(b->sessionWith(a->host)->id(), oldId) << "replaced";
    EXPECT_EQ(b->instance->session(oldId), nullptr);
    const uint32_t newId = b->sessionWith(a->host)->id();
    again->release();

    // Someone else from that address.
    auto impostor = std::make_unique<Peer>(&network, a->host, 3);
    SendFlow* third = impostor->openFlowTo({b->host}, b->fingerprint());
    network.runFor(10000);
    EXPECT_EQ(impostor->sessionWith(b->host), nullptr);
    EXPECT_EQ(b->sessionWith(a->host)->id(), newId) << "refused";
    EXPECT_EQ(b->instance->sessionCount(), 1) << "no half-made session left by the refusal";
    EXPECT_EQ(b->instance->heldCount(), 0);
    third->release();
    impostor.reset();
    restarted.reset();
    a->host->attach(a);
}

TEST_F(StartupScheduleTest, AClosingInstanceAnswersNoHello)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    b->instance->close();
    network.runFor(10);
    EXPECT_EQ(b->host->closedCount, 1);
    SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
    network.runFor(5000);
    EXPECT_GT(b->host->receivedCount, 0);
    EXPECT_TRUE(b->host->sent.empty());
    flow->release();
}

TEST_F(StartupScheduleTest, APeerIsIntroducedThroughARendezvousAndTheSessionOpensDirectly)
{
    Peer* r = addPeer("10.0.0.9", 9);
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    // The rendezvous: a redirect to the initiator and the hello forwarded
    // to the target, through the two raw seams.
    int introductions = 0;
    r->listener->onHello = [&](const RecordingListener::Hello& hello, const SocketAddress& from) {
        ByteBuffer wanted;
        wanted.appendBytes(hello.discriminator.data(), uint32_t(hello.discriminator.size()));
        Session* target = r->instance->firstSessionOf(&wanted);
        if (!target)
            return;
        ++introductions;
        const SocketAddress* addresses[] = {&target->farAddress()};
        ByteBuffer redirect, forwarded;
        writeRedirect({hello.tag.data(), uint32_t(hello.tag.size())}, addresses, 1, &redirect);
        r->instance->sendStartupChunk(kChunkRedirect, redirect.data(), redirect.length(), from, -1);
        writeForwardedHello({hello.discriminator.data(), uint32_t(hello.discriminator.size())}, from,
                            {hello.tag.data(), uint32_t(hello.tag.size())}, &forwarded);
        target->queueChunk(kChunkForwardedHello, forwarded.data(), forwarded.length());
    };
    SendFlow* toR1 = a->openFlowTo({r->host}, r->fingerprint());
    SendFlow* toR2 = b->openFlowTo({r->host}, r->fingerprint());
    ASSERT_TRUE(openBetween(a, r));
    ASSERT_TRUE(openBetween(b, r));
    SendFlow* toA = b->openFlowTo({r->host}, a->fingerprint());
    ASSERT_TRUE(openBetween(a, b));
    EXPECT_GE(introductions, 1);
    EXPECT_EQ(toA->session(), b->sessionWith(a->host));
    EXPECT_TRUE(b->sessionWith(a->host)->farAddress().equals(&a->host->address())) << "directly";
    EXPECT_TRUE(a->listener->hellos.empty());

    // A hello forwarded for someone else is not passed on again.
    Peer* c = addPeer("10.0.0.3", 3);
    ByteBuffer forwarded;
    const Bytes others = c->fingerprint();
    const Bytes tag(16, 0x42);
    writeForwardedHello({others.data(), uint32_t(others.size())}, c->host->address(), {tag.data(), 16}, &forwarded);
    r->sessionWith(a->host)->queueChunk(kChunkForwardedHello, forwarded.data(), forwarded.length());
    network.runFor(100);
    EXPECT_TRUE(a->listener->hellos.empty());
    for (SendFlow* flow : {toR1, toR2, toA})
        flow->release();
}

} // namespace
} // namespace coreplayer::rtmfp

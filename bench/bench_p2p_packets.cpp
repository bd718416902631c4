// The peer-to-peer library's packet protection against OpenSSL in the same
// program: 1200-byte packets encrypted and decrypted under a session's
// keys, first with the checksum, then with a 10-byte HMAC, against EVP's
// AES-128-CBC (plus OpenSSL's HMAC-SHA-256 of the same ciphertext for the
// HMAC case). The library's AES is table-driven and OpenSSL's runs on the
// processor's AES instructions. Goal: at least 0.2 times OpenSSL's speed,
// and no allocation per packet.

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "player/net/rtmfp/SessionCrypto.h"
#include "player/net/rtmfp/base/HmacSha256.h"

namespace {

using namespace coreplayer::rtmfp;

// Each benchmark prepares its keys and buffers, notes the heap allocation count, processes the
// same packet over and over, and leaves the rates to countPackets. SessionCrypto does the
// library's side, and OpenSslPackets repeats the same cipher and HMAC work through EVP contexts
// that are keyed once. paddedLength keeps the two sides equal in the number of blocks they
// process.
constexpr uint32_t kPacketBytes = 1200;
constexpr uint32_t kMacBytes = 10;
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<uint8_t> packetBytes()
{
    // The 16 bytes after the pattern stay zero; they leave room for reading up to one block past
    // the 1200 bytes.
    std::vector<uint8_t> packet(kPacketBytes + 16);
    for (uint32_t i = 0; i < kPacketBytes; ++i)
        packet[i] = uint8_t(i * 7 + 3);
    return packet;
}

// Both directions get the same key, so a single SessionCrypto can decrypt the packets it encrypted
// itself. Without the HMAC objects the session stays with the checksum.
void keySession(SessionCrypto& crypto, bool withHmac)
{
    crypto.setBothKeys(kKey);
    if (withHmac) {
        crypto.sendHmac = new HmacSha256;
        crypto.sendHmac->setKey(kKey, sizeof kKey);
        crypto.hmacSendLength = kMacBytes;
        crypto.receiveHmac = new HmacSha256;
        crypto.receiveHmac->setKey(kKey, sizeof kKey);
        crypto.hmacReceiveLength = kMacBytes;
    }
}

// allocationsBefore must be read after the setup and just before the loop, or the setup's
// allocations would be spread over the packets. Bytes count the 1200 of the packet, not its
// padding, so the rates of both libraries compare directly.
void countPackets(benchmark::State& state, uint64_t allocationsBefore)
{
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * kPacketBytes);
    state.counters["allocs/packet"] =
        double(bench::heapAllocations() - allocationsBefore) / double(state.iterations() ? state.iterations() : 1);
}

void BM_OwnEncryptPacket(benchmark::State& state)
{
    SessionCrypto crypto;
    keySession(crypto, state.range(0) != 0);
    // The output gets 64 spare bytes because the encrypted packet is longer than its input: it
    // gains the checksum or the HMAC, and padding.
    std::vector<uint8_t> packet = packetBytes(), wire(kPacketBytes + 64);
    uint32_t length = 0;
    const uint64_t before = bench::heapAllocations();
    for (auto _ : state) {
        if (!crypto.encryptPacket(packet.data(), kPacketBytes, wire.data(), &length))
            state.SkipWithError("encryptPacket failed");
        benchmark::DoNotOptimize(wire.data());
    }
    countPackets(state, before);
}

void BM_OwnDecryptPacket(benchmark::State& state)
{
    SessionCrypto crypto;
    keySession(crypto, state.range(0) != 0);
    std::vector<uint8_t> packet = packetBytes(), wire(kPacketBytes + 64), plain(kPacketBytes + 64);
    uint32_t length = 0, plainLength = 0;
    // One packet is encrypted outside the timed loop. The loop decrypts those same bytes each
    // time, so it relies on decryptPacket leaving wire unchanged.
    crypto.encryptPacket(packet.data(), kPacketBytes, wire.data(), &length);
    const uint64_t before = bench::heapAllocations();
    for (auto _ : state) {
        if (!crypto.decryptPacket(wire.data(), length, plain.data(), &plainLength))
            state.SkipWithError("decryptPacket failed");
        benchmark::DoNotOptimize(plain.data());
    }
    countPackets(state, before);
}

// EVP's AES-128-CBC from a zero IV over the padded packet, and with an
// HMAC, OpenSSL's HMAC-SHA-256 of the ciphertext.
class OpenSslPackets {
public:
    explicit OpenSslPackets(bool decrypt) : m_cipher(EVP_CIPHER_CTX_new()), m_mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr))
    {
        EVP_CipherInit_ex(m_cipher, EVP_aes_128_cbc(), nullptr, kKey, kZeroIv, decrypt ? 0 : 1);
        // Callers pass whole blocks. With EVP's own padding on, decryption would hold back the
        // last block until a final call, and the length test in cipher would fail.
        EVP_CIPHER_CTX_set_padding(m_cipher, 0);
        m_macContext = EVP_MAC_CTX_new(m_mac);
        // A writable array, since the parameter constructor takes a non-const char pointer; the
        // length 0 makes it measure the string itself.
        char digest[] = "SHA256";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        EVP_MAC_init(m_macContext, kKey, sizeof kKey, params);
    }
    ~OpenSslPackets()
    {
        EVP_MAC_CTX_free(m_macContext);
        EVP_MAC_free(m_mac);
        EVP_CIPHER_CTX_free(m_cipher);
    }
    bool cipher(const uint8_t* input, int length, uint8_t* output)
    {
        int written = 0;
        // Restarts each packet from the zero IV; otherwise CBC would chain on from the packet
        // before. The null cipher and key keep the expanded key, and -1 keeps the direction chosen
        // in the constructor.
        return EVP_CipherInit_ex(m_cipher, nullptr, nullptr, nullptr, kZeroIv, -1) &&
               EVP_CipherUpdate(m_cipher, output, &written, input, length) && written == length;
    }
    bool mac(const uint8_t* input, size_t length, uint8_t* output)
    {
        size_t written = 0;
        // A null key restarts the MAC under the key set in the constructor. The full 32 bytes are
        // written, so output must have room for them.
        return EVP_MAC_init(m_macContext, nullptr, 0, nullptr) && EVP_MAC_update(m_macContext, input, length) &&
               EVP_MAC_final(m_macContext, output, &written, 32);
    }

private:
    static constexpr uint8_t kZeroIv[16] = {};
    EVP_CIPHER_CTX* m_cipher;
    EVP_MAC* m_mac;
    EVP_MAC_CTX* m_macContext = nullptr;
};

// The padded length the library's packets have: the checksum's 2 bytes
// without an HMAC, then whole blocks.
int paddedLength(bool withHmac)
{
    const int plain = int(kPacketBytes) + (withHmac ? 0 : 2);
    // Rounds up to a multiple of 16: 1202 bytes with the checksum become 1216, while 1200 with an
    // HMAC are already 75 whole blocks.
    return (plain + 15) / 16 * 16;
}

void BM_OpenSslEncryptPacket(benchmark::State& state)
{
    const bool withHmac = state.range(0) != 0;
    OpenSslPackets openssl(false);
    std::vector<uint8_t> packet = packetBytes(), wire(kPacketBytes + 64);
    packet.resize(kPacketBytes + 64, 0xff);
    const int length = paddedLength(withHmac);
    const uint64_t before = bench::heapAllocations();
    for (auto _ : state) {
        uint8_t mac[32];
        // The HMAC reads the ciphertext, so it has to follow the cipher; without an HMAC the
        // second call is skipped.
        if (!openssl.cipher(packet.data(), length, wire.data()) || (withHmac && !openssl.mac(wire.data(), size_t(length), mac)))
            state.SkipWithError("OpenSSL failed");
        benchmark::DoNotOptimize(wire.data());
    }
    countPackets(state, before);
}

void BM_OpenSslDecryptPacket(benchmark::State& state)
{
    const bool withHmac = state.range(0) != 0;
    OpenSslPackets openssl(true);
    // The pattern bytes stand in for ciphertext. With padding off, CBC decrypts any whole blocks
    // without complaint, and the HMAC is computed but compared with nothing, so no real packet is
    // needed.
    std::vector<uint8_t> wire = packetBytes(), plain(kPacketBytes + 64);
    wire.resize(kPacketBytes + 64, 0xff);
    const int length = paddedLength(withHmac);
    const uint64_t before = bench::heapAllocations();
    for (auto _ : state) {
        uint8_t mac[32];
        if ((withHmac && !openssl.mac(wire.data(), size_t(length), mac)) || !openssl.cipher(wire.data(), length, plain.data()))
            state.SkipWithError("OpenSSL failed");
        benchmark::DoNotOptimize(plain.data());
    }
    countPackets(state, before);
}

} // namespace

// Argument 0: checksum; 1: a 10-byte HMAC.
BENCHMARK(BM_OwnEncryptPacket)->Arg(0)->Arg(1);
BENCHMARK(BM_OpenSslEncryptPacket)->Arg(0)->Arg(1);
BENCHMARK(BM_OwnDecryptPacket)->Arg(0)->Arg(1);
BENCHMARK(BM_OpenSslDecryptPacket)->Arg(0)->Arg(1);

int main(int argc, char** argv)
{
    bench::initApplicationHeap();
    benchmark::Initialize(&argc, argv);
    // An unknown option ends the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Computes AES on a state of four big-endian words, one per column, with lookup tables that are
 * worked out at compile time. setKey expands the key into m_roundKeys and, for decryption, turns
 * the schedule into the inverse cipher's, so that one round routine serves both directions. The
 * block and CBC methods check the direction, load bytes into words, run the rounds and store the
 * words back. A key must be set before any of them succeeds, and the flags then allow only the
 * direction that key was expanded for.
 */
#include "player/net/rtmfp/base/AesCipher.h"

#include <string.h>

#include <bit>

namespace coreplayer::rtmfp {
namespace {

// Doubling in AES's field of 256 elements: when the top bit is shifted out, 0x1B folds it back in.
// So 0x40 gives 0x80, and 0x80 gives 0x1B.
constexpr uint8_t times2(uint8_t x) { return uint8_t(x << 1 ^ (x & 0x80 ? 0x1B : 0)); }

// Shift-and-add with XOR as the addition: a doubles for each bit of b, and is added where that bit
// is 1. For b = 3 the product is a ^ times2(a).
constexpr uint8_t multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b; b >>= 1, a = times2(a)) {
        if (b & 1)
            product ^= a;
    }
    return product;
}

constexpr uint8_t rotateByte(uint8_t x, int bits) { return uint8_t(x << bits | x >> (8 - bits)); }

// The first byte lands in the top eight bits. The tables, the round constants and the block
// loading all count on this order.
constexpr uint32_t word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3;
}

// The S-box, its inverse, and the round tables: the S-box output times the
// MixColumns column (2 1 1 3) and the inverse S-box output times the
// InvMixColumns column (14 9 13 11), each in four byte rotations.
struct Tables {
    uint8_t sbox[256] = {};
    uint8_t inverseSbox[256] = {};
    uint32_t encrypt[4][256] = {};
    uint32_t decrypt[4][256] = {};
};

constexpr Tables makeTables()
{
    Tables t;
    // p runs over the multiplicative group by powers of 3 while q runs
    // backwards by powers of 3's inverse, so q is p's inverse.
    uint8_t p = 1;
    uint8_t q = 1;
    do {
        // p ^ 2p is p times 3, and the next lines divide q by 3. In the first pass p becomes 3
        // while q goes 1, 3, 0x0F, 0xFF and, with its top bit set, 0xF6, which is the inverse of
        // 3. The affine step then makes sbox[3] 0x7B.
        p = uint8_t(p ^ times2(p));
        q = uint8_t(q ^ q << 1);
        q = uint8_t(q ^ q << 2);
        q = uint8_t(q ^ q << 4);
        if (q & 0x80)
            q ^= 0x09;
        const uint8_t affine =
            uint8_t(q ^ rotateByte(q, 1) ^ rotateByte(q, 2) ^ rotateByte(q, 3) ^ rotateByte(q, 4) ^ 0x63);
        t.sbox[p] = affine;
    } while (p != 1);
    // Zero has no inverse, so p never reaches it and its entry, the affine constant alone, is set
    // by hand.
    t.sbox[0] = 0x63;
    // Needs the whole S-box, the entry for 0 included, so it follows both steps above.
    for (int x = 0; x < 256; ++x)
        t.inverseSbox[t.sbox[x]] = uint8_t(x);
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = t.sbox[x];
        const uint8_t v = t.inverseSbox[x];
        const uint32_t e = word(multiply(s, 2), s, s, multiply(s, 3));
        const uint32_t d = word(multiply(v, 14), multiply(v, 9), multiply(v, 13), multiply(v, 11));
        // Table r serves the byte of row r: each step of r moves the column's coefficients down
        // one row, so r = 1 turns (2s, s, s, 3s) into (3s, 2s, s, s). A round can then XOR four
        // lookups instead of multiplying.
        for (int r = 0; r < 4; ++r) {
            t.encrypt[r][x] = std::rotr(e, 8 * r);
            t.decrypt[r][x] = std::rotr(d, 8 * r);
        }
    }
    return t;
}

constexpr Tables kTables = makeTables();

constexpr uint8_t byteOf(uint32_t w, int index) { return uint8_t(w >> (24 - 8 * index)); }

uint32_t substituteWord(uint32_t w)
{
    return word(kTables.sbox[byteOf(w, 0)], kTables.sbox[byteOf(w, 1)], kTables.sbox[byteOf(w, 2)],
                kTables.sbox[byteOf(w, 3)]);
}

// InvMixColumns of one word: the decryption tables hold the inverse S-box
// already, which the S-box undoes.
uint32_t inverseMixWord(uint32_t w)
{
    const auto& d = kTables.decrypt;
    const auto& s = kTables.sbox;
    return d[0][s[byteOf(w, 0)]] ^ d[1][s[byteOf(w, 1)]] ^ d[2][s[byteOf(w, 2)]] ^ d[3][s[byteOf(w, 3)]];
}

uint32_t loadWord(const uint8_t* b) { return word(b[0], b[1], b[2], b[3]); }

void storeWord(uint8_t* b, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b[i] = byteOf(w, i);
}

void loadBlock(const uint8_t* bytes, uint32_t state[4])
{
    for (int i = 0; i < 4; ++i)
        state[i] = loadWord(bytes + 4 * i);
}

void storeBlock(uint8_t* bytes, const uint32_t state[4])
{
    for (int i = 0; i < 4; ++i)
        storeWord(bytes + 4 * i, state[i]);
}

// The schedule of FIPS-197 for a key of keyWords words.
void expandKey(const uint8_t* key, int keyWords, int rounds, uint32_t* w)
{
    // One group of four words for each round and one more for the initial XOR: 44, 52 or 60 words,
    // the last filling m_roundKeys exactly.
    const int total = 4 * (rounds + 1);
    for (int i = 0; i < keyWords; ++i)
        w[i] = loadWord(key + 4 * i);
    uint8_t roundConstant = 1;
    for (int i = keyWords; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % keyWords == 0) {
            // Each time a key's length of words is complete, the previous word is rotated by one
            // byte, substituted and given the round constant in its top byte. The constant doubles
            // in the field, so after 0x80 comes 0x1B.
            temp = substituteWord(temp << 8 | temp >> 24) ^ uint32_t(roundConstant) << 24;
            roundConstant = times2(roundConstant);
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Reached only with an 8-word key, halfway between two rotated words: at i = 12, 20
            // and so on.
            temp = substituteWord(temp);
        }
        w[i] = w[i - keyWords] ^ temp;
    }
}

// The equivalent inverse cipher's schedule: round keys in reverse order,
// InvMixColumns applied to all but the first and the last.
void invertSchedule(int rounds, uint32_t* w)
{
    // Whole groups of four trade places, while the words inside a group keep their order. The
    // round count is even, so a middle group stays where it is: for 10 rounds i and j meet at 20.
    for (int i = 0, j = 4 * rounds; i < j; i += 4, j -= 4) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t swap = w[i + k];
            w[i + k] = w[j + k];
            w[j + k] = swap;
        }
    }
    for (int i = 4; i < 4 * rounds; ++i)
        w[i] = inverseMixWord(w[i]);
}

// The rounds of either direction: the inverse cipher takes the same steps
// with the inverse tables and its rows shifted the other way. The round
// count is a constant of each instance, so the rounds unroll whole.
template <bool Inverse, int32_t rounds> void runRounds(const uint32_t* rk, uint32_t state[4])
{
    const auto& table = Inverse ? kTables.decrypt : kTables.encrypt;
    const auto& last = Inverse ? kTables.inverseSbox : kTables.sbox;
    // Column c takes its row 1 byte from column c + shift and its row 3 byte from c + 3 * shift,
    // modulo 4. Encrypting, that is c + 1 and c + 3; decrypting, 3 * 3 = 9 wraps to 1, so the two
    // swap. Row 2 comes from c + 2 either way.
    constexpr int shift = Inverse ? 3 : 1;
    uint32_t s[4];
    for (int c = 0; c < 4; ++c)
        s[c] = state[c] ^ rk[c];
    for (int32_t round = 1; round < rounds; ++round) {
        rk += 4;
        // Each new column reads bytes of all four old ones, so the results are gathered here
        // before s is overwritten.
        uint32_t t[4];
        for (int c = 0; c < 4; ++c) {
            t[c] = table[0][s[c] >> 24] ^ table[1][(s[(c + shift) & 3] >> 16) & 0xFF] ^
                   table[2][(s[(c + 2) & 3] >> 8) & 0xFF] ^ table[3][s[(c + 3 * shift) & 3] & 0xFF] ^ rk[c];
        }
        for (int c = 0; c < 4; ++c)
            s[c] = t[c];
    }
    rk += 4;
    // The last round mixes no columns, so it uses the plain S-box instead of the round tables.
    for (int c = 0; c < 4; ++c) {
        state[c] = word(last[s[c] >> 24], last[(s[(c + shift) & 3] >> 16) & 0xFF], last[(s[(c + 2) & 3] >> 8) & 0xFF],
                        last[s[(c + 3 * shift) & 3] & 0xFF]) ^
                   rk[c];
    }
}

template <bool Inverse> void runKeyRounds(const uint32_t* rk, int32_t rounds, uint32_t state[4])
{
    // Any other count takes the 14-round branch, even the 0 held before a key is set; canEncrypt
    // and canDecrypt keep such a cipher from getting here.
    if (rounds == 10)
        runRounds<Inverse, 10>(rk, state);
    else if (rounds == 12)
        runRounds<Inverse, 12>(rk, state);
    else
        runRounds<Inverse, 14>(rk, state);
}

} // namespace

// explicit_bzero, unlike a plain memset before the object goes away, is not dropped as a dead
// store.
AesCipher::~AesCipher() { explicit_bzero(m_roundKeys, sizeof m_roundKeys); }

bool AesCipher::setKey(const uint8_t* key, uint32_t sizeCode, bool forDecryption)
{
    // Checked before any member changes, which is what leaves the earlier key usable after a
    // failure.
    if (!key || sizeCode > kKey256)
        return false;
    // Codes 0, 1 and 2 give 4, 6 and 8 key words, and so 10, 12 and 14 rounds.
    const int keyWords = 4 + 2 * int(sizeCode);
    m_rounds = keyWords + 6;
    expandKey(key, keyWords, m_rounds, m_roundKeys);
    if (forDecryption)
        invertSchedule(m_rounds, m_roundKeys);
    m_flags = uint8_t(kKeyed | (forDecryption ? 0 : kEncrypting));
    return true;
}

void AesCipher::encryptWords(uint32_t state[4]) const { runKeyRounds<false>(m_roundKeys, m_rounds, state); }

void AesCipher::decryptWords(uint32_t state[4]) const { runKeyRounds<true>(m_roundKeys, m_rounds, state); }

bool AesCipher::transformBlock(const uint8_t* input, uint8_t* output) const
{
    if (!input || !output)
        return false;
    // The block is worked on in this copy, so input and output may be the same buffer.
    uint32_t state[4];
    loadBlock(input, state);
    if (m_flags & kEncrypting)
        encryptWords(state);
    else
        decryptWords(state);
    storeBlock(output, state);
    return true;
}

bool AesCipher::encryptBlock(const uint8_t* input, uint8_t* output) { return canEncrypt() && transformBlock(input, output); }

bool AesCipher::decryptBlock(const uint8_t* input, uint8_t* output) { return canDecrypt() && transformBlock(input, output); }

bool AesCipher::encryptCbc(uint8_t* iv, const uint8_t* input, uint32_t count, uint8_t* output)
{
    // The pointers are checked before the count, so a null one fails even when there are no blocks
    // to do.
    if (!canEncrypt() || !iv || !input || !output)
        return false;
    if (count == 0)
        return true;
    uint32_t chain[4];
    loadBlock(iv, chain);
    for (uint32_t block = 0; block < count; ++block) {
        uint32_t state[4];
        loadBlock(input + kBlockSize * block, state);
        // chain holds the previous ciphertext block, or the iv at first. With the plaintext XORed
        // in and encrypted in place, it becomes this block's ciphertext and the next block's chain
        // value.
        for (int i = 0; i < 4; ++i)
            chain[i] ^= state[i];
        encryptWords(chain);
        storeBlock(output + kBlockSize * block, chain);
    }
    storeBlock(iv, chain);
    return true;
}

bool AesCipher::decryptCbc(uint8_t* iv, const uint8_t* input, uint32_t count, uint8_t* output)
{
    if (!canDecrypt() || !iv || !input || !output)
        return false;
    if (count == 0)
        return true;
    uint32_t chain[4];
    loadBlock(iv, chain);
    for (uint32_t block = 0; block < count; ++block) {
        // Kept apart from state because it is the next block's chain value, and storing the
        // plaintext may overwrite it when output is input.
        uint32_t cipherText[4];
        loadBlock(input + kBlockSize * block, cipherText);
        uint32_t state[4] = {cipherText[0], cipherText[1], cipherText[2], cipherText[3]};
        decryptWords(state);
        for (int i = 0; i < 4; ++i) {
            state[i] ^= chain[i];
            chain[i] = cipherText[i];
        }
        storeBlock(output + kBlockSize * block, state);
    }
    // Holds the last ciphertext block, not the last plaintext, so a following call can go on from
    // there.
    storeBlock(iv, chain);
    return true;
}

} // namespace coreplayer::rtmfp

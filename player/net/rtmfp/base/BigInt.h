#pragma once

// The unsigned arithmetic behind the key exchange: numbers of 64-bit limbs,
// least significant first, on storage from the allocation hooks, with a
// sign. Storage only grows, and limbs above the value are zero. A number is
// released when it goes, its limbs zeroed first: they held key material.
// Every operation answers a result code; an output may be one of its inputs.

#include <cstdint>

namespace coreplayer::rtmfp {

enum BigIntCode : int32_t {
    kBigIntOk = 0,
    kBigIntAllocFailed = 1,
    // The modulus of an exponentiation is negative or even.
    kBigIntBadInput = 4,
    // The output buffer is shorter than the value; the length needed is
    // given back.
    kBigIntBufferTooSmall = 6,
    kBigIntNegativeValue = 8,
    kBigIntDivisionByZero = 10,
};

struct BigInt {
    int32_t sign = 0; // +1 or -1 once there is storage
    int32_t limbCount = 0;
    uint64_t* limbs = nullptr;

    BigInt() = default;
    BigInt(const BigInt&) = delete;
    BigInt& operator=(const BigInt&) = delete;
    ~BigInt() { release(); }

    // Zeroes and frees the limbs and leaves the number as a new one.
    void release();
    // At least count limbs, the value kept; a number without storage becomes
    // a positive zero.
    int32_t grow(int32_t count);
    int32_t setInt(int64_t value);
    // The big-endian unsigned number of the bytes.
    int32_t fromBytes(const uint8_t* bytes, uint32_t count);
    // The value's bytes, big-endian, right-aligned in the zeroed buffer; a
    // shorter buffer fails with the length needed stored in length. Zero has
    // no bytes.
    int32_t toBytes(uint8_t* buffer, uint32_t* length) const;
    uint32_t bitLength() const;
    uint32_t byteLength() const { return (bitLength() + 7) / 8; }
    bool isZero() const { return bitLength() == 0; }
};

template <typename... More> void release(BigInt& first, More&... more)
{
    first.release();
    (more.release(), ...);
}

int compare(const BigInt& a, const BigInt& b);
int compareAbs(const BigInt& a, const BigInt& b);

int32_t copy(BigInt& x, const BigInt& a);
int32_t add(BigInt& x, const BigInt& a, const BigInt& b);
int32_t subtract(BigInt& x, const BigInt& a, const BigInt& b);
// |a| + |b| and |a| - |b|, positive; the latter fails when |a| < |b|.
int32_t addAbs(BigInt& x, const BigInt& a, const BigInt& b);
int32_t subtractAbs(BigInt& x, const BigInt& a, const BigInt& b);
int32_t shiftLeft(BigInt& x, const BigInt& a, uint32_t bits);
int32_t shiftRight(BigInt& x, const BigInt& a, uint32_t bits);
int32_t multiplyLimb(BigInt& x, const BigInt& a, uint64_t factor);
// The remainder in [0, |m|).
int32_t modulo(BigInt& r, const BigInt& a, const BigInt& m);
// x = a^|e| mod n by Montgomery products with a sliding window; n must be
// positive and odd. Nothing is kept between calls. Not constant-time: the
// scan follows the exponent's bits.
int32_t modularExponent(BigInt& x, const BigInt& a, const BigInt& e, const BigInt& n);

} // namespace coreplayer::rtmfp

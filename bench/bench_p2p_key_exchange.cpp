// The peer-to-peer library's modular exponentiation against OpenSSL's
// BN_mod_exp in the same program, on the key exchange's two groups: a
// 1024-bit prime with a 128-bit exponent (a static key's exchange) and a
// 2048-bit prime with a full-size exponent.
// Goal: at least 0.3 times OpenSSL's speed in both.

#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <random>
#include <vector>

#include "BenchSupport.h"
#include "player/net/rtmfp/base/BigInt.h"

namespace {

using namespace coreplayer::rtmfp;

// operandsFor builds a base, exponent and modulus as big-endian bytes, and each benchmark turns
// them into its own library's numbers before its loop, so that only the exponentiation is timed.
// The bytes depend on nothing but the two sizes, which means both sides compute the same power.
struct Operands {
    std::vector<uint8_t> base, exponent, modulus;
};

Operands operandsFor(int modulusBits, int exponentBits)
{
    // Any size other than 1024 selects the 2048-bit prime, so modulusBits must be one of these
    // two.
    BIGNUM* prime = modulusBits == 1024 ? BN_get_rfc2409_prime_1024(nullptr) : BN_get_rfc3526_prime_2048(nullptr);
    Operands operands;
    operands.modulus.resize(size_t(BN_num_bytes(prime)));
    BN_bn2bin(prime, operands.modulus.data());
    BN_free(prime);
    // Seeded from the sizes, for example 1024 + 128 = 1152, so each call with the same arguments
    // gives the same operands.
    std::mt19937 random(uint32_t(modulusBits + exponentBits));
    operands.base.resize(size_t(modulusBits / 8));
    operands.exponent.resize(size_t(exponentBits / 8));
    for (auto& b : operands.base)
        b = uint8_t(random());
    for (auto& b : operands.exponent)
        b = uint8_t(random());
    // The first byte is the most significant one. Setting its top bit gives the exponent its full
    // length, so a random leading zero cannot shorten the work.
    operands.exponent[0] |= 0x80;
    return operands;
}

void BM_OwnModExp(benchmark::State& state)
{
    const Operands operands = operandsFor(int(state.range(0)), int(state.range(1)));
    BigInt a, e, n, x;
    a.fromBytes(operands.base.data(), uint32_t(operands.base.size()));
    e.fromBytes(operands.exponent.data(), uint32_t(operands.exponent.size()));
    n.fromBytes(operands.modulus.data(), uint32_t(operands.modulus.size()));
    for (auto _ : state) {
        if (modularExponent(x, a, e, n) != kBigIntOk)
            state.SkipWithError("modularExponent failed");
        benchmark::DoNotOptimize(x.limbs);
    }
}

void BM_OpenSslModExp(benchmark::State& state)
{
    const Operands operands = operandsFor(int(state.range(0)), int(state.range(1)));
    BIGNUM* a = BN_bin2bn(operands.base.data(), int(operands.base.size()), nullptr);
    BIGNUM* e = BN_bin2bn(operands.exponent.data(), int(operands.exponent.size()), nullptr);
    BIGNUM* n = BN_bin2bn(operands.modulus.data(), int(operands.modulus.size()), nullptr);
    BIGNUM* x = BN_new();
    // The context holds BN_mod_exp's temporaries and is shared by all iterations, so they are not
    // set up anew for each one.
    BN_CTX* context = BN_CTX_new();
    for (auto _ : state) {
        if (BN_mod_exp(x, a, e, n, context) != 1)
            state.SkipWithError("BN_mod_exp failed");
        benchmark::DoNotOptimize(x);
    }
    BN_CTX_free(context);
    BN_free(x);
    BN_free(n);
    BN_free(e);
    BN_free(a);
}

} // namespace

// The arguments are the modulus bits, then the exponent bits. Both registrations must list the
// same pairs for the rows to compare.
BENCHMARK(BM_OwnModExp)->Args({1024, 128})->Args({2048, 2048})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslModExp)->Args({1024, 128})->Args({2048, 2048})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    bench::initApplicationHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Number printing and parsing against the C++ library: the VM's shortest form
// against std::to_chars, and its ToNumber of decimal text against strtod, on
// the same random doubles. Two sets: random bit patterns (every exponent) and
// uniform values in [0, 1) (what Math.random gives scripts); parsing also
// reads the bit patterns written to 25 digits, past what any double needs,
// which the VM rounds from the first 19 unless those leave the rounding open.
// The last lines give VM time / library time per case (below 1: the VM is
// faster; the goal for printing is at most 2, for parsing at most 1).

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "vm/core/MathUtils.h"
#include "vm/core/NumberText.h"

namespace {

using razuvez::DoubleFormat;
using razuvez::MathUtils;
using razuvez::NumberText;

constexpr size_t kCount = 4096;

std::vector<double> randomBitPatterns()
{
    std::mt19937_64 random(20240611);
    std::vector<double> values;
    while (values.size() < kCount) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

std::vector<double> unitValues()
{
    std::mt19937_64 random(20240612);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    for (size_t i = 0; i < kCount; ++i)
        values.push_back(unit(random));
    return values;
}

std::vector<std::string> shortestTexts(const std::vector<double>& values)
{
    std::vector<std::string> texts;
    for (double value : values) {
        char buffer[32];
        texts.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
    return texts;
}

std::vector<std::string> longTexts(const std::vector<double>& values)
{
    std::vector<std::string> texts;
    for (double value : values) {
        char buffer[40];
        texts.emplace_back(buffer, size_t(std::snprintf(buffer, sizeof buffer, "%.24e", value)));
    }
    return texts;
}

void printVm(benchmark::State& state, const std::vector<double>& values)
{
    NumberText text;
    for (auto _ : state) {
        for (double value : values) {
            MathUtils::convertDoubleToString(DoubleFormat::Shortest, 15, value, text);
            benchmark::DoNotOptimize(text.chars());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * values.size()));
}

void printLibrary(benchmark::State& state, const std::vector<double>& values)
{
    char buffer[32];
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * values.size()));
}

void parseVm(benchmark::State& state, const std::vector<std::string>& texts)
{
    for (auto _ : state) {
        for (const std::string& text : texts) {
            const std::span<const uint8_t> units(reinterpret_cast<const uint8_t*>(text.data()), text.size());
            benchmark::DoNotOptimize(MathUtils::stringToNumber(units));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}

void parseLibrary(benchmark::State& state, const std::vector<std::string>& texts)
{
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}

template <class Case, class Data>
void registerPair(const std::string& name, Case vmCase, Case libraryCase, const Data& data)
{
    bench::registerPair(name + "/vm", vmCase, name + "/library", libraryCase, 0, data);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::vector<double> bits = randomBitPatterns();
    const std::vector<double> unit = unitValues();
    const std::vector<std::string> bitTexts = shortestTexts(bits);
    const std::vector<std::string> unitTexts = shortestTexts(unit);
    registerPair("print/bits", printVm, printLibrary, bits);
    registerPair("print/unit", printVm, printLibrary, unit);
    registerPair("parse/bits", parseVm, parseLibrary, bitTexts);
    registerPair("parse/unit", parseVm, parseLibrary, unitTexts);
    registerPair("parse/long", parseVm, parseLibrary, longTexts(bits));
    bench::runWithRatios(
        {"/vm", "/library", "VM time / library time (print: std::to_chars, parse: strtod)", false, 16, nullptr});
    benchmark::Shutdown();
    return 0;
}

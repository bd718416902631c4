// Opening a number formatter (its request scored against every available
// locale) and formatting numbers, against ICU's own acceptance of a language
// list, opening and formatting in the same binary; the ordering of fifty
// available names for ten wanted ones.

#include <benchmark/benchmark.h>
#include <string>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <vector>

#include "player/globalization/LocaleTools.h"
#include "player/globalization/NumberFormatRecord.h"

namespace {

using namespace coreplayer::globalization;

// Times the globalization layer and plain ICU on the same work: choosing a locale and opening a
// number formatter, then formatting a run of numbers. The formatting cases open their formatter
// before the timed loop, while the opening cases do it in every round. A last case, with no ICU
// counterpart, times the ordering of locale names alone. The numbers are i * 1.25, from 0 to
// 124,998.75, so whole and fractional values both occur. One round formats all of them: 50 ms a
// round is 500 ns a number.
constexpr int kNumbers = 100000;

void BM_LayerOpenNumberFormatter(benchmark::State& state)
{
    // The request is parsed once, outside the loop, so a round covers only the choice of a locale
    // and the opening.
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr requested = LocaleRecord::create("fr-CA", status);
    for (auto _ : state)
        benchmark::DoNotOptimize(NumberFormatRecord::open(NumberFormatRecord::kNumber, requested.get(), status));
}
BENCHMARK(BM_LayerOpenNumberFormatter);

void BM_IcuAcceptAndOpen(benchmark::State& state)
{
    UErrorCode error = U_ZERO_ERROR;
    for (auto _ : state) {
        char accepted[ULOC_FULLNAME_CAPACITY];
        UAcceptResult outcome;
        // The list of available locales is opened and closed in every round, so its cost is part
        // of the time; the formatter is closed as well, or each round would leak one.
        UEnumeration* available = uloc_openAvailableByType(ULOC_AVAILABLE_DEFAULT, &error);
        uloc_acceptLanguageFromHTTP(accepted, sizeof accepted, &outcome, "fr-CA", available, &error);
        uenum_close(available);
        UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, accepted, nullptr, &error);
        benchmark::DoNotOptimize(format);
        unum_close(format);
    }
}
BENCHMARK(BM_IcuAcceptAndOpen);

void BM_LayerFormat100k(benchmark::State& state)
{
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr requested = LocaleRecord::create("fr-FR", status);
    const auto record = NumberFormatRecord::open(NumberFormatRecord::kNumber, requested.get(), status);
    for (auto _ : state) {
        for (int i = 0; i < kNumbers; ++i)
            benchmark::DoNotOptimize(record->format(i * 1.25, false, status));
    }
}
BENCHMARK(BM_LayerFormat100k)->Unit(benchmark::kMillisecond);

void BM_IcuFormat100k(benchmark::State& state)
{
    UErrorCode error = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, "fr_FR", nullptr, &error);
    for (auto _ : state) {
        for (int i = 0; i < kNumbers; ++i) {
            // Room for the longest value, which takes about ten characters; ICU writes straight
            // into the stack, with no allocation for the result.
            UChar buffer[64];
            benchmark::DoNotOptimize(unum_formatDouble(format, i * 1.25, buffer, 64, nullptr, &error));
        }
    }
    unum_close(format);
}
BENCHMARK(BM_IcuFormat100k)->Unit(benchmark::kMillisecond);

void BM_DeterminePreferredLocales10x50(benchmark::State& state)
{
    const char* languages[] = {"en", "fr", "de", "es", "it", "pt", "ja", "zh", "ru", "ar"};
    const char* regions[] = {"US", "GB", "FR", "DE", "ES"};
    std::vector<std::string> want;
    std::vector<std::string> have;
    for (const char* language : languages) {
        // The region follows the number of names so far, giving en-US, fr-GB, de-FR, es-DE, it-ES,
        // then pt-US again. Every wanted name is therefore also among the 10 × 5 available ones.
        want.push_back(std::string(language) + "-" + regions[want.size() % 5]);
        for (const char* region : regions)
            have.push_back(std::string(language) + "-" + region);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(determinePreferredLocales(want, have, kUserInterfaceKeyword));
}
BENCHMARK(BM_DeterminePreferredLocales10x50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

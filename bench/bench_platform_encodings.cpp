// Windows-1252 to UTF-8 and back through the shell's conversions, against
// ICU's converters (ucnv_convertEx over converters opened once), on 1 MB of
// Western European text with the characters Windows-1252 keeps at 0x80 to
// 0x9F. Both sides allocate their result. Goal: at least 0.8 times ICU's
// throughput.

#include <benchmark/benchmark.h>

#include <string>
#include <unicode/ucnv.h>

#include "BenchSupport.h"
#include "platform/ios/system/PlatformEncodings.h"

namespace {

constexpr size_t kTextBytes = 1 << 20;
// Passed to the shell in both directions, so the two conversions work on the same encoding.
constexpr int32_t kWindowsLatin1Kind = 3;

const std::string& windowsLatin1Text()
{
    static const std::string text = [] {
        // The literal is split before "ade", "e" and "dip" because a hex escape takes in every hex
        // digit that follows it. Unsplit, \xEF and the letters of "ade" would be read as one
        // number.
        const char* unit = "D\xE9j\xE0 vu: \x93\xE9t\xE9\x94 \xE0 la pla\xEF" "ade \x96 co\xFBt 12 \x80, \x85 "
                           "\xAB fa\xE7on \xBB, Stra\xDF" "e, \x8Auvre \x9C" "dip. The quick brown fox. ";
        std::string sample;
        while (sample.size() < kTextBytes)
            sample += unit;
        // The last unit overshoots the megabyte. Cutting it is harmless, since every character
        // here is one byte.
        sample.resize(kTextBytes);
        return sample;
    }();
    return text;
}

const std::string& utf8Text()
{
    // Made from the same sample by the shell's own conversion, and read by both reverse
    // benchmarks. It is longer than 1 MB, because characters above 0x7F take two or three bytes in
    // UTF-8.
    static const std::string text = vyr::PlatformEncodings::convertToUtf8(windowsLatin1Text(), kWindowsLatin1Kind, 0);
    return text;
}

// Owns one converter for each encoding, and convert picks which one reads and which one writes.
// Opening them in the constructor keeps that cost out of the timed loops.
class IcuConverters {
public:
    IcuConverters()
    {
        // Both calls share one status. ICU functions return at once when handed a failed status,
        // so a failure in the first open is still there for the check after the second.
        UErrorCode status = U_ZERO_ERROR;
        m_windowsLatin1 = ucnv_open("windows-1252", &status);
        m_utf8 = ucnv_open("UTF-8", &status);
        m_failed = U_FAILURE(status);
    }
    ~IcuConverters()
    {
        ucnv_close(m_windowsLatin1);
        ucnv_close(m_utf8);
    }

    bool failed() const { return m_failed; }

    // bytesPerByte is the most output one input byte can need, and it sizes the buffer up front.
    // Towards UTF-8 it is 3, as 0x80, the euro sign, becomes E2 82 AC; the other way 1 is enough.
    std::string convert(const std::string& text, bool toUtf8, size_t bytesPerByte)
    {
        UConverter* from = toUtf8 ? m_windowsLatin1 : m_utf8;
        UConverter* to = toUtf8 ? m_utf8 : m_windowsLatin1;
        std::string out(text.size() * bytesPerByte, '\0');
        char* target = out.data();
        const char* source = text.data();
        UChar pivot[1024];
        // ucnv_convertEx goes through UTF-16 in pieces of up to 1,024 units. Equal source and
        // target pointers mark the pivot as empty at the start.
        UChar* pivotSource = pivot;
        UChar* pivotTarget = pivot;
        UErrorCode status = U_ZERO_ERROR;
        // The first true resets both converters, which are reused from call to call; the second
        // says that the input ends here.
        ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, text.data() + text.size(), pivot,
                       &pivotSource, &pivotTarget, pivot + 1024, true, true, &status);
        // Cuts the buffer to what was written. A failed conversion gives an empty string.
        out.resize(U_SUCCESS(status) ? size_t(target - out.data()) : 0);
        return out;
    }

private:
    UConverter* m_windowsLatin1 = nullptr;
    UConverter* m_utf8 = nullptr;
    bool m_failed = false;
};

void BM_ShellWindowsLatin1ToUtf8(benchmark::State& state)
{
    const std::string& text = windowsLatin1Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(vyr::PlatformEncodings::convertToUtf8(text, kWindowsLatin1Kind, 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_IcuWindowsLatin1ToUtf8(benchmark::State& state)
{
    const std::string& text = windowsLatin1Text();
    IcuConverters icu;
    // Once an error is set, the loop below runs no iterations, so convert is not reached with a
    // converter that did not open.
    if (icu.failed())
        state.SkipWithError("ICU has no windows-1252");
    for (auto _ : state)
        benchmark::DoNotOptimize(icu.convert(text, true, 3));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ShellUtf8ToWindowsLatin1(benchmark::State& state)
{
    const std::string& text = utf8Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(vyr::PlatformEncodings::utf8ToCodePage(text, kWindowsLatin1Kind, 0));
    // Counts input bytes, as the ICU side does on the same text, so the two rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_IcuUtf8ToWindowsLatin1(benchmark::State& state)
{
    const std::string& text = utf8Text();
    IcuConverters icu;
    if (icu.failed())
        state.SkipWithError("ICU has no windows-1252");
    for (auto _ : state)
        benchmark::DoNotOptimize(icu.convert(text, false, 1));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Comes before runWithRatios, because the benchmarks make the first calls to the shell's
    // conversions.
    bench::initApplicationHeap();
    bench::registerPair("BM_ShellWindowsLatin1ToUtf8", BM_ShellWindowsLatin1ToUtf8, "BM_IcuWindowsLatin1ToUtf8",
                        BM_IcuWindowsLatin1ToUtf8, 0);
    bench::registerPair("BM_ShellUtf8ToWindowsLatin1", BM_ShellUtf8ToWindowsLatin1, "BM_IcuUtf8ToWindowsLatin1",
                        BM_IcuUtf8ToWindowsLatin1, 0);
    bench::runWithRatios({"Shell", "Icu", "throughput against ICU's (goal >= 0.8)", true, 40, nullptr});
    benchmark::Shutdown();
    return 0;
}

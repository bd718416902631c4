// Global match and replace through the VM's regular expressions, subjects
// being script Strings (UTF-16 indices, results made into Strings), against
// the pattern library called directly on the same UTF-8 text with the same
// options: each whole match copied out, and its own global substitution.
// Subjects are ASCII prose and the same prose in accented and Cyrillic words.

#include <benchmark/benchmark.h>

// PCRE2 wants the code unit width before its header is included. With 8, the generic names such as
// pcre2_match mean the functions that take UTF-8 bytes and answer byte offsets.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <vector>

#include "BenchCore.h"
#include "BenchSupport.h"
#include "vm/core/AtomList.h"
#include "vm/core/CompiledRegExp.h"
#include "vm/core/RegExpPattern.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCRoot.h"

namespace {

using razuvez::String;

using bench::BenchCore;

// Null until main sets it. The VM cases read it when they run, so it must be set before
// runWithRatios.
BenchCore* g_core = nullptr;

// On "walked" the greedy \w+ first takes the whole word, then gives back two letters so that "ed"
// can match before the word boundary.
constexpr const char* kMatchPattern = "\\w+ed\\b";
constexpr const char* kReplacePattern = "(\\w)(\\w*)ing";
// Puts the first letter behind the stem: "barking" gives $1 = "b" and $2 = "ark", and so becomes
// "arkbay".
constexpr const char* kReplacement = "$2$1ay";

// About 16 KiB of text in either kind of words.
std::string subjectText(bool ascii)
{
    const std::vector<std::string> asciiWords = {"the", "walked", "dog", "was", "barking", "and",
                                                 "jumped", "over", "sleeping", "fences", "nearby"};
    const std::vector<std::string> wideWords = {"thé", "wälked", "собака", "was", "bärking", "и",
                                                "jümped", "über", "sléeping", "заборы", "nearbý"};
    const std::vector<std::string>& chosen = ascii ? asciiWords : wideWords;
    std::string text;
    // 7 and 11 share no factor, so eleven steps visit all eleven words (indices 0, 7, 3, 10, 6 and
    // so on) before the order repeats. The limit is in bytes, so the accented and Cyrillic text
    // holds fewer characters than the ASCII one.
    for (size_t i = 0; text.size() < 16 * 1024; ++i)
        text += chosen[(i * 7) % chosen.size()] + ((i % 9 == 8) ? ". " : " ");
    return text;
}

uint32_t libraryOptions() { return razuvez::CompiledRegExp::kUtf | razuvez::CompiledRegExp::kAlwaysOn; }

pcre2_code* libraryCompile(const char* pattern)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The error code and offset are required by the call and dropped here. The caller owns the
    // compiled pattern and frees it with pcre2_code_free.
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, libraryOptions(), &error,
                         &offset, nullptr);
}

// Kept reachable for the whole run.
String* rootedSubject(bool ascii)
{
    static String* subjects[2] = {};
    // The root covers the static array itself, not the strings in it at that moment, so a String
    // stored in a slot later is covered too. It is made on the first call, which needs g_core.
    static TVgc::GCRoot* root = new TVgc::GCRoot(g_core->gc(), subjects, sizeof subjects);
    (void)root;
    String*& slot = subjects[ascii ? 0 : 1];
    // Google Benchmark may call a case several times to settle its iteration count. The text is
    // built once per kind, and the match and replace cases share it.
    if (!slot) {
        const std::string text = subjectText(ascii);
        slot = g_core->newStringFromUtf8(text.data(), int32_t(text.size()));
    }
    return slot;
}


void BM_MatchVm(benchmark::State& state, bool ascii)
{
    String* subject = rootedSubject(ascii);
    // The pattern is made outside the timed loop, as libraryCompile is on the other side, so
    // neither figure includes that setup.
    razuvez::RegExpPattern pattern(g_core, nullptr, g_core->internCString(kMatchPattern), g_core->internCString("g"));
    for (auto _ : state) {
        razuvez::AtomList matches(g_core->gc(), 0);
        pattern.matchAll(subject, matches);
        benchmark::DoNotOptimize(matches.length());
    }
}

void BM_MatchPcre2(benchmark::State& state, bool ascii)
{
    const std::string text = subjectText(ascii);
    pcre2_code* code = libraryCompile(kMatchPattern);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    for (auto _ : state) {
        std::vector<std::string> matches;
        PCRE2_SIZE position = 0;
        // A positive result means a match; a negative one, such as no match, ends the loop.
        // PCRE2_NO_UTF_CHECK spares a validity scan of the subject per call, and requires valid
        // UTF-8 and a position on a character boundary, which the end of a match is.
        while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), position, PCRE2_NO_UTF_CHECK, data, nullptr)
               > 0) {
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
            // An empty match would leave position where it was and loop forever. kMatchPattern
            // needs at least three characters, so this guards against a changed pattern.
            if (ovector[1] == ovector[0])
                break;
            // In the ASCII text, which starts "the over was nearby jumped", the first match has
            // offsets 20 and 26, so six bytes are copied.
            matches.emplace_back(text, ovector[0], ovector[1] - ovector[0]);
            position = ovector[1];
        }
        benchmark::DoNotOptimize(matches.size());
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
}

void BM_ReplaceVm(benchmark::State& state, bool ascii)
{
    String* subject = rootedSubject(ascii);
    String* replacement = g_core->internCString(kReplacement);
    razuvez::RegExpPattern pattern(g_core, nullptr, g_core->internCString(kReplacePattern), g_core->internCString("g"));
    for (auto _ : state)
        benchmark::DoNotOptimize(pattern.replace(subject, replacement));
}

void BM_ReplacePcre2(benchmark::State& state, bool ascii)
{
    const std::string text = subjectText(ascii);
    pcre2_code* code = libraryCompile(kReplacePattern);
    // A replacement turns "ing" into "ay" and keeps the other letters, so the result is never
    // longer than the text and twice its size is ample.
    std::vector<PCRE2_UCHAR> output(text.size() * 2);
    for (auto _ : state) {
        // Room available on the way in, length written on the way out, so it has to be set again
        // for each pass.
        PCRE2_SIZE length = output.size();
        pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                         PCRE2_SUBSTITUTE_GLOBAL | PCRE2_NO_UTF_CHECK, nullptr, nullptr,
                         reinterpret_cast<PCRE2_SPTR>(kReplacement), PCRE2_ZERO_TERMINATED, output.data(), &length);
        benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(output.data()), length));
    }
    pcre2_code_free(code);
}

void registerCases()
{
    using Case = void (*)(benchmark::State&, bool);
    // The "/vm" and "/pcre2" endings of these names are the ones main gives to runWithRatios;
    // change them together.
    for (const auto& [kind, ascii] : {std::pair{"ascii", true}, std::pair{"nonascii", false}}) {
        const std::string k = kind;
        bench::registerPair("match/" + k + "/vm", Case(BM_MatchVm), "match/" + k + "/pcre2", Case(BM_MatchPcre2), 0,
                            ascii);
        bench::registerPair("replace/" + k + "/vm", Case(BM_ReplaceVm), "replace/" + k + "/pcre2",
                            Case(BM_ReplacePcre2), 0, ascii);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    g_core = new BenchCore(collector.gc());
    registerCases();
    bench::runWithRatios({"/vm", "/pcre2", "Time of the VM's regular expressions over the library's own:", false, 24,
                          "VM over library"});
    benchmark::Shutdown();
    return 0;
}

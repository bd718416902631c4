// Policy matching: 10,000 requests against a file of 200 grants, the last
// of which admits them, so every request walks the whole list. The anchor
// is the plainest loop that could answer the same question: the requester
// compared case-insensitively with each of 200 domain texts. Items are
// requests: 1e9 / items_per_second is the time of one request in ns.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <string>
#include <vector>

#include "player/net/policy/PolicyDocument.h"

namespace {

using coreplayer::PolicyDocument;
using coreplayer::PolicyLog;
using coreplayer::PolicyMessage;
using coreplayer::PolicySource;

constexpr int kGrants = 200;
constexpr int kRequests = 10000;

class SilentLog final : public PolicyLog {
public:
    void policyMessage(const PolicyMessage&) override {}
};

std::string grantDomain(int index) { return "*.host" + std::to_string(index) + ".example"; }

std::string policyText()
{
    std::string text = "<cross-domain-policy>";
    for (int i = 0; i < kGrants; ++i)
        text += "<allow-access-from domain=\"" + grantDomain(i) + "\" to-ports=\"1000-2000,3000\"/>";
    return text + "</cross-domain-policy>";
}

std::vector<std::string> requesters()
{
    std::vector<std::string> out;
    for (int i = 0; i < kRequests; ++i)
        out.push_back("a" + std::to_string(i) + ".HOST" + std::to_string(kGrants - 1) + ".example");
    return out;
}

void setRate(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kRequests); }

void BM_PolicyMatching(benchmark::State& state)
{
    SilentLog log;
    PolicySource source;
    source.scheme = PolicySource::kSocket;
    source.servedPort = 843;
    source.url = "xmlsocket://target.example:843";
    PolicyDocument document(source, log);
    if (!document.parse(policyText()))
        state.SkipWithError("the policy file did not read");
    const std::vector<std::string> names = requesters();
    const std::vector<std::string> noHeaders;
    for (auto _ : state) {
        int granted = 0;
        for (const std::string& name : names)
            granted += document.matchesAllowAccess(PolicyDocument::kAccess, name, true, noHeaders, 3000);
        benchmark::DoNotOptimize(granted);
    }
    setRate(state);
}
BENCHMARK(BM_PolicyMatching)->Unit(benchmark::kMillisecond);

// Suffix comparison of each domain text, the least a matcher must do.
void BM_PlainSuffixLoop(benchmark::State& state)
{
    std::vector<std::string> suffixes;
    for (int i = 0; i < kGrants; ++i)
        suffixes.push_back(grantDomain(i).substr(1));
    const std::vector<std::string> names = requesters();
    for (auto _ : state) {
        int granted = 0;
        for (const std::string& name : names) {
            for (const std::string& suffix : suffixes) {
                if (name.size() > suffix.size() &&
                    strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) == 0) {
                    ++granted;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(granted);
    }
    setRate(state);
}
BENCHMARK(BM_PlainSuffixLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

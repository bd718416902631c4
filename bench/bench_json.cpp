// JSON.parse of generated documents of 1, 10 and 50 MB against Node's
// JSON.parse of the same files (bench/json_parse.js, run through the shell
// when node is installed): the goal is within 2x of Node's throughput.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "BenchSupport.h"
#include "BenchToplevel.h"
#include "vm/builtins/json/JsonParser.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GCRoot.h"

namespace {

razuvez::Toplevel* g_toplevel = nullptr;

// Appends whole elements until the text reaches megabytes times 1,000,000 bytes, so the result
// runs over by at most one element and the closing bracket.
std::string generatedDocument(size_t megabytes)
{
    std::string text = "[";
    for (int i = 0; text.size() < megabytes * 1000000; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& part : {std::string(i ? "," : ""), std::string("{\"id\":"), n,
                                        std::string(",\"name\":\"item "), n, std::string("\",\"price\":"),
                                        std::to_string(i % 1000),
                                        std::string(".25,\"tags\":[\"a\",\"b\\u00e9\"],\"ok\":true}")})
            text.append(part);
    }
    text.append("]");
    return text;
}

const std::string& document(size_t megabytes)
{
    // Each size is generated once and then shared by the file written for Node and the parse
    // benchmark. Adding to a std::map does not move its entries, so references returned earlier
    // stay valid.
    static std::map<size_t, std::string> documents;
    std::string& text = documents[megabytes];
    if (text.empty())
        text = generatedDocument(megabytes);
    return text;
}

// "<lead><n>MB<tail>"
std::string named(const char* lead, size_t megabytes, const char* tail)
{
    std::string name = lead;
    name.append(std::to_string(megabytes));
    name.append("MB");
    name.append(tail);
    return name;
}

// In the system's temporary folder, removed when the run ends.
std::string fileFor(size_t megabytes)
{
    // The same size gives the same path, and main relies on that to write the file, find Node's
    // rate and remove the file.
    return named((std::filesystem::temp_directory_path() / "vyr_bench_json_").c_str(), megabytes, ".json");
}

void parse(benchmark::State& state, size_t megabytes)
{
    razuvez::VmCore* core = g_toplevel->core();
    const std::string& text = document(megabytes);
    // Built before the loop, so the conversion from UTF-8 is not timed. The largest document, just
    // over 50,000,000 bytes, fits an int32_t.
    razuvez::String* source = core->newStringFromUtf8(text.data(), int32_t(text.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(razuvez::JsonParser(g_toplevel, source).parseText());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Node's throughput per file, or nothing when node is missing.
std::map<std::string, double> nodeThroughputs(const std::string& files)
{
    std::map<std::string, double> result;
    std::string command = "node " VYR_BENCH_SOURCE_DIR "/json_parse.js";
    // Each path in files already starts with a space, so no separator is added.
    command.append(files);
    command.append(" 2>/dev/null");
    // A missing node does not fail here, as the shell itself still starts; it shows up as a
    // nonzero status from pclose.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char file[256];
    double rate;
    // The width 255 leaves room in the buffer for the terminating null. Reading stops at the first
    // entry that is not a path and a number.
    while (std::fscanf(pipe, "%255s %lf", file, &rate) == 2)
        result[file] = rate;
    // Drops rates already read when the command failed, so main never compares against a partial
    // run.
    if (pclose(pipe) != 0)
        result.clear();
    return result;
}

// Collects the throughput of each parse case.
class ThroughputReporter : public benchmark::ConsoleReporter {
public:
    // Prints through the base class first, then keeps each rate in units of 1,000,000 bytes per
    // second under the benchmark's name. Runs that failed or carry no rate are left out.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.counters.count("bytes_per_second"))
                m_rates[run.benchmark_name()] = run.counters.at("bytes_per_second") / 1e6;
        }
    }
    const std::map<std::string, double>& rates() const { return m_rates; }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    // Registers the address of the variable and not its value, so the toplevel stored on the next
    // line is covered at once.
    TVgc::GCRoot root(collector.gc(), &g_toplevel, sizeof g_toplevel);
    g_toplevel = bench::newBuiltinToplevel(collector.gc());

    std::string files;
    for (size_t megabytes : {1, 10, 50}) {
        const std::string& text = document(megabytes);
        std::FILE* file = std::fopen(fileFor(megabytes).c_str(), "wb");
        // fclose is checked too, because buffered bytes may only reach the disk, and fail to, at
        // that point.
        if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
            std::perror(fileFor(megabytes).c_str());
            return 1;
        }
        files.append(" ");
        files.append(fileFor(megabytes));
        // The size is captured by value since the benchmark runs after this loop is over. The name
        // must equal the one built for the table below.
        benchmark::RegisterBenchmark(named("json_parse/", megabytes, "").c_str(),
                                     [megabytes](benchmark::State& s) { parse(s, megabytes); })
            ->Unit(benchmark::kMillisecond);
    }
    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Node runs after the timed parses have finished, so the two do not compete for the machine.
    const std::map<std::string, double> node = nodeThroughputs(files);
    std::printf("\nJSON.parse throughput in MB/s, this VM and Node (goal: Node over this VM 2.00 or less):\n");
    for (size_t megabytes : {1, 10, 50}) {
        const std::string name = named("json_parse/", megabytes, "");
        const auto ours = reporter.rates().find(name);
        const auto theirs = node.find(fileFor(megabytes));
        // A case without a rate, such as one left out by a filter, gets no row.
        if (ours == reporter.rates().end())
            continue;
        if (theirs == node.end())
            std::printf("  %-20s %8.1f  (node not run)\n", name.c_str(), ours->second);
        else
            std::printf("  %-20s %8.1f %8.1f  %.2f\n", name.c_str(), ours->second, theirs->second,
                        theirs->second / ours->second);
    }
    // A file that cannot be removed makes the exit status 1, but the others are still tried.
    int status = 0;
    for (size_t megabytes : {1, 10, 50}) {
        if (std::remove(fileFor(megabytes).c_str()) != 0) {
            std::perror(fileFor(megabytes).c_str());
            status = 1;
        }
    }
    benchmark::Shutdown();
    return status;
}

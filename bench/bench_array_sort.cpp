// Array sort of 10^6 integers, doubles and strings, in the default order and
// NUMERIC, against std::sort and std::stable_sort of the same values in the
// same order; and a sort through a comparison function object, without a
// yardstick. bench/array_sort.js sorts the same values with Node.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchCore.h"
#include "BenchSupport.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ArraySorter.h"
#include "vm/builtins/BuiltinLibrary.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GCRoot.h"

namespace {

using razuvez::Atom;

constexpr uint32_t kCount = 1000000;

// The generator array_sort.js repeats, so that both sort the same values.
class Lcg {
public:
    uint32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus. From the seed
        // 12345 the first result is 87628868.
        m_state = m_state * 1664525u + 1013904223u;
        return m_state;
    }

private:
    uint32_t m_state = 12345;
};

struct Values {
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
};

// Made once, on the first call, and kept until the program ends, so references to it stay valid in
// the registered cases. The three lists take successive stretches of one sequence: changing the
// order or length of a loop changes the values after it.
const Values& values()
{
    static const Values made = [] {
        Values v;
        Lcg lcg;
        // The shift keeps the sign and limits the values to -134217728 through 134217727, so
        // Difference can subtract any two without overflow. The first one is 87628868 >> 4 =
        // 5476804.
        for (uint32_t i = 0; i < kCount; ++i)
            v.ints.push_back(int32_t(lcg.next()) >> 4);
        // Dividing by a power of two is exact: the values are multiples of 1/4096 from 0 to just
        // under 1048576, with no NaN to upset std::sort's ordering.
        for (uint32_t i = 0; i < kCount; ++i)
            v.doubles.push_back(double(lcg.next()) / 4096.0);
        for (uint32_t i = 0; i < kCount; ++i) {
            std::string s;
            for (int k = 0; k < 8; ++k)
                s += char('a' + lcg.next() % 26);
            v.strings.push_back(s);
        }
        return v;
    }();
    return made;
}

// A function value whose call answers a - b, as the simplest script
// comparison would; the sort pays for a function object's call per comparison.
class Difference : public razuvez::FunctionObject {
public:
    using FunctionObject::FunctionObject;
    Atom call(int32_t, Atom* argv) override
    {
        // The operands start at argv[1], after the receiver. Both are read as integer atoms
        // without a check, so this function suits the integer values alone.
        return razuvez::intAtom(razuvez::atomInt(argv[1]) - razuvez::atomInt(argv[2]));
    }
};

// A started core whose arrays outlive the cases.
struct Vm {
    bench::BenchCollector collector;
    bench::BenchCore* core = new bench::BenchCore(collector.gc());
    // One struct, so that a single root covers every field by its size; a further value to be kept
    // for the run belongs in here. Members are initialised in the order declared, so the root has
    // to follow both the collector and this struct.
    struct Held {
        razuvez::PoolObject* pool = nullptr;
        razuvez::Toplevel* toplevel = nullptr;
        Atom work = 0;
        Atom comparison = 0;
    } held;
    TVgc::GCRoot root{collector.gc(), &held, sizeof held};

    Vm()
    {
        held.pool = razuvez::loadBuiltinAbc(core);
        held.toplevel = core->initBuiltinToplevel();
        const Values& v = values();
        for (int kind = 0; kind < 3; ++kind) {
            // Rooted before it fills, as making the values collects; strings are
            // counted too, as a root does not stop the zero-count reap.
            std::vector<Atom>& atoms = sources[kind];
            // Sized in full before the root takes its address. The vector must not grow
            // afterwards, or the root would go on pointing at the old storage.
            atoms.assign(kCount, 0);
            sourceRoots[kind] = new TVgc::GCRoot(collector.gc(), atoms.data(), atoms.size() * sizeof(Atom));
            for (uint32_t i = 0; i < kCount; ++i) {
                atoms[i] = kind == 0   ? core->atomFromDouble(v.ints[i])
                           : kind == 1 ? core->atomFromDouble(v.doubles[i])
                                       : core->newStringFromUtf8CString(v.strings[i].c_str())->toAtom();
                if (razuvez::isStringAtom(atoms[i]))
                    razuvez::atomString(atoms[i])->incrementRef();
            }
        }
        held.comparison = makeComparison();
    }

    // A fresh array of the kind's values, held until the next one.
    razuvez::ArrayObject* work(int kind)
    {
        razuvez::ArrayObject* w =
            razuvez::ArrayClass::of(held.toplevel)->newArrayFromValues(sources[kind].data(), kCount);
        held.work = w->toAtom();
        return w;
    }

    std::vector<Atom> sources[3];
    TVgc::GCRoot* sourceRoots[3] = {};

    // Over the table and environment of a builtin function, so that it is a Function.
    Atom makeComparison()
    {
        razuvez::VmObject* prototype = razuvez::ArrayClass::of(held.toplevel)->prototype();
        auto* model = static_cast<razuvez::FunctionObject*>(
            razuvez::atomObject(held.toplevel->getPublicProperty(prototype->toAtom(), core->internCString("push"))));
        razuvez::DispatchTable* table = model->dispatchTable();
        // The traits count the whole instance, including slots behind the C++ object, and this is
        // the part to allocate on top. With a total of 96 and a FunctionObject of 64 bytes, extra
        // would be 32. Difference adds no fields, so the sizes agree.
        const size_t extra = table->traits()->totalSize() - sizeof(razuvez::FunctionObject);
        Difference* difference = new (collector.gc(), extra) Difference(table, model->callEnvironment());
        // Counted as well as rooted, for the same reason as the strings in the constructor.
        difference->incrementRef();
        return difference->toAtom();
    }

};

Vm& vm()
{
    // Built by the first VM case, before its timed loop, and never deleted, so its roots and
    // arrays serve all later cases.
    static Vm* made = new Vm();
    return *made;
}

// Builds the argument list as a script would pass it, comparison first and options second. With
// neither, the list gets no entries and the default order applies.
void sortInVm(benchmark::State& state, int kind, uint32_t options, bool withFunction)
{
    Vm& machine = vm();
    razuvez::ArrayObject* args = razuvez::ArrayClass::of(machine.held.toplevel)->newArray(1);
    if (withFunction)
        args->push(&machine.held.comparison, 1);
    if (options) {
        const Atom bits = razuvez::intAtom(options);
        args->push(&bits, 1);
    }
    for (auto _ : state) {
        // Each pass needs unsorted values, so a copy of the million atoms is made with the clock
        // stopped; only the sort is timed.
        state.PauseTiming();
        razuvez::ArrayObject* w = machine.work(kind);
        state.ResumeTiming();
        razuvez::ArraySorter::sort(machine.held.toplevel, w->toAtom(), args, 0xFFFF);
    }
}

// The default order compares the values' texts.
std::vector<std::string> texts(int kind)
{
    const Values& v = values();
    std::vector<std::string> out;
    for (uint32_t i = 0; i < kCount; ++i)
        out.push_back(kind == 0 ? std::to_string(v.ints[i]) : kind == 2 ? v.strings[i] : std::string());
    return out;
}

template <typename T>
void sortInStd(benchmark::State& state, const std::vector<T>& source, bool stable)
{
    std::vector<T> work;
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the unsorted order for each pass, outside the timing; after the first pass the
        // assignment can reuse the vector's storage.
        work = source;
        state.ResumeTiming();
        if (stable)
            std::stable_sort(work.begin(), work.end());
        else
            std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}

// Names the cases by prefix and shared name, as in vm/ints_numeric, std_sort/ints_numeric and
// std_stable_sort/ints_numeric. SortReporter pairs them by these names, so the prefixes must match
// there.
void registerCase(const char* name, int kind, uint32_t options)
{
    const Values& v = values();
    const std::string subject = std::string("vm/") + name;
    auto vmCase = [kind, options](benchmark::State& state) { sortInVm(state, kind, options, false); };
    for (const bool stable : {false, true}) {
        const std::string yardstick = std::string(stable ? "std_stable_sort/" : "std_sort/") + name;
        std::function<void(benchmark::State&)> stdCase;
        if (options == razuvez::ArraySorter::kNumeric && kind == 0)
            stdCase = [&v, stable](benchmark::State& state) { sortInStd(state, v.ints, stable); };
        else if (options == razuvez::ArraySorter::kNumeric)
            stdCase = [&v, stable](benchmark::State& state) { sortInStd(state, v.doubles, stable); };
        else
            stdCase = [kind, stable](benchmark::State& state) {
                static const std::vector<std::string> source = texts(kind);
                sortInStd(state, source, stable);
            };
        // The VM case goes in with the std::sort round only, as registering it in both would run
        // it twice. Three repetitions give the median that the reporter looks for.
        if (!stable)
            bench::registerPair(subject, std::function<void(benchmark::State&)>(vmCase), yardstick, stdCase, 0);
        else
            benchmark::RegisterBenchmark(yardstick.c_str(), stdCase)->Repetitions(3)->DisplayAggregatesOnly(true);
    }
}

// Medians by name, then the VM's time over each yardstick's.
class SortReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Only medians are kept, so a case run without repetitions has no ratio. The function name
        // leaves out the repetition suffix, which keeps the keys equal to the registered names.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        for (const char* yardstick : {"std_sort/", "std_stable_sort/"}) {
            std::printf("\nArray sort, time over %s's:\n", std::string(yardstick).substr(0, std::string(yardstick).size() - 1).c_str());
            for (const auto& [name, time] : m_times) {
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test.
                if (name.rfind("vm/", 0) != 0)
                    continue;
                // Swaps the prefix: vm/ints_numeric looks up std_sort/ints_numeric. A VM median of
                // 300 over 100 prints 3.00. A case without a yardstick, such as vm/ints_function,
                // or one left out by a filter finds nothing and is skipped.
                const auto other = m_times.find(yardstick + name.substr(3));
                if (other != m_times.end() && other->second > 0)
                    std::printf("  %-24s %.2f\n", name.c_str(), time / other->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // In the default order integers compare as texts, so 10 comes before 9; the next case sorts
    // the same integers by value.
    registerCase("ints_default", 0, 0);
    registerCase("ints_numeric", 0, razuvez::ArraySorter::kNumeric);
    registerCase("doubles_numeric", 1, razuvez::ArraySorter::kNumeric);
    registerCase("strings_default", 2, 0);
    benchmark::RegisterBenchmark("vm/ints_function",
                                 [](benchmark::State& state) { sortInVm(state, 0, 0, true); })
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
    SortReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, which is what fills the reporter's medians.
    reporter.printRatios();
    return 0;
}

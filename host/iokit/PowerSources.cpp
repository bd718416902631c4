/*
 * Reads the charge of batteries and UPS units from a folder with one subfolder per source, each
 * holding small text files. firstSourceDescription tries the subfolders by name and returns the
 * first that describe accepts. Callers reach the reader through current(), which prefers an
 * installed one.
 */
#include "host/iokit/PowerSources.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace host {

namespace {

const PowerSources g_processSources;
std::atomic<const PowerSources*> g_installed{nullptr};

std::optional<std::string> firstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

std::optional<double> number(const std::filesystem::path& file)
{
    const std::optional<std::string> line = firstLine(file);
    if (!line)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(line->c_str(), &end);
    // No digits were read. Text after a number is ignored.
    if (end == line->c_str())
        return std::nullopt;
    return value;
}

// The charge in percent, from the kernel's own figure or from what the
// source holds against what it holds full.
std::optional<double> chargePercent(const std::filesystem::path& source)
{
    if (std::optional<double> capacity = number(source / "capacity"))
        return *capacity;
    // Both figures must come from the same kind, as the units differ: energy_now 30000000 against
    // energy_full 40000000 gives 75. A full value of 0 is passed over to avoid the division.
    for (const char* kind : {"energy", "charge"}) {
        const std::optional<double> now = number(source / (std::string(kind) + "_now"));
        const std::optional<double> full = number(source / (std::string(kind) + "_full"));
        if (now && full && *full > 0)
            return *now * 100 / *full;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::map<std::string, float>> PowerSources::describe(const std::string& source) const
{
    const std::filesystem::path folder = std::filesystem::path(m_folder) / source;
    const std::optional<std::string> type = firstLine(folder / "type");
    if (!type || (*type != "Battery" && *type != "UPS"))
        return std::nullopt;
    std::map<std::string, float> description;
    // Without a readable charge the source still counts, with only its maximum given. A reading of
    // 103 becomes 100.
    if (std::optional<double> charge = chargePercent(folder))
        description["Current Capacity"] = float(std::clamp(*charge, 0.0, 100.0));
    description["Max Capacity"] = 100;
    return description;
}

std::optional<std::map<std::string, float>> PowerSources::firstSourceDescription() const
{
    std::error_code error;
    std::vector<std::string> names;
    // With the error code, a missing folder gives no names instead of an exception.
    for (std::filesystem::directory_iterator entry(m_folder, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    // Directory order is unspecified; sorting makes BAT0 win over BAT1 on every run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (auto description = describe(name))
            return description;
    }
    return std::nullopt;
}

const PowerSources& PowerSources::current()
{
    // Pairs with the release store in install, so a reader on another thread sees the object as it
    // was when installed.
    const PowerSources* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : g_processSources;
}

// Only the pointer is kept, so the object must outlive its use; null brings back the default.
void PowerSources::install(const PowerSources* sources) { g_installed.store(sources, std::memory_order_release); }

} // namespace host

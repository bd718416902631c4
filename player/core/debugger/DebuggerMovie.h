#pragma once

// What the debugger keeps of one movie: its SWD bytes and what they say
// (script files, line locations, breakpoints, debug id, register names),
// and the player-wide file ids its modules were given.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "player/core/debugger/DebugBitSet.h"

namespace coreplayer {

struct DebuggerScriptFile {
    uint32_t fileId = 0;
    uint32_t moduleId = 0;
    std::string name;
    std::string source;
    uint32_t flags = 0;
};

struct DebuggerRegisterNames {
    uint32_t codeOffset = 0;
    std::vector<uint8_t> registers;
    std::vector<std::string> names;

    // The first index with that name; -1 for none.
    int32_t indexOf(const std::string& name) const;
};

class DebuggerMovie {
public:
    static constexpr uint8_t kFirstReadableVersion = 6;
    using FileIdSource = std::function<uint32_t()>;

    explicit DebuggerMovie(uint64_t handle) : m_handle(handle) {}

    // Reads an SWD: false, changing nothing, for a wrong signature or a
    // version below 6. A record cut short ends the reading; what came
    // before stays.
    bool readSwd(const uint8_t* data, size_t length, const FileIdSource& nextFileId);
    // The signature and a version the reader takes.
    static bool acceptsSwd(const uint8_t* data, size_t length);
    // The file id of a module, taken from the source on first use.
    uint32_t fileIdOf(uint32_t moduleId, const FileIdSource& nextFileId);

    uint64_t handle() const { return m_handle; }
    const std::vector<uint8_t>& swd() const { return m_swd; }
    const std::vector<DebuggerScriptFile>& scripts() const { return m_scripts; }
    bool holdsFile(uint32_t fileId) const { return m_fileIds.contains(fileId); }
    // Packed location → code offsets.
    const std::map<uint32_t, std::set<uint32_t>>& locations() const { return m_locations; }
    const std::map<uint32_t, uint32_t>& offsetLocations() const { return m_offsetLocations; }
    // Packed locations.
    const std::vector<uint32_t>& breakpoints() const { return m_breakpoints; }
    const std::optional<std::array<uint8_t, 16>>& debugId() const { return m_debugId; }
    const std::vector<DebuggerRegisterNames>& registerNames() const { return m_registerNames; }

private:
    void addScript(DebuggerScriptFile script);

    uint64_t m_handle;
    std::vector<uint8_t> m_swd;
    std::vector<DebuggerScriptFile> m_scripts;
    std::map<uint32_t, uint32_t> m_moduleFiles;
    DebugBitSet m_fileIds;
    std::map<uint32_t, std::set<uint32_t>> m_locations;
    std::map<uint32_t, uint32_t> m_offsetLocations;
    std::vector<uint32_t> m_breakpoints;
    std::optional<std::array<uint8_t, 16>> m_debugId;
    std::vector<DebuggerRegisterNames> m_registerNames;
};

} // namespace coreplayer

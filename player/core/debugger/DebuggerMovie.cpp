/*
 * Parses a movie's SWD debug data into scripts, line offsets, breakpoints, a debug id and register
 * names. The data numbers files by module, and fileIdOf turns those numbers into player-wide ids
 * shared by the record kinds. Records are stored as they are read, so those before a cut or
 * unknown one are kept.
 */
#include "player/core/debugger/DebuggerMovie.h"

#include <algorithm>

#include "player/core/debugger/DebuggerLocation.h"
#include "player/core/debugger/DebuggerPayloadReader.h"

namespace coreplayer {

namespace {

enum SwdTag : uint32_t {
    kScript = 0,
    kLineOffset = 1,
    kBreakpoint = 2,
    kDebugId = 3,
    kEnd = 4,
    kRegisters = 5,
};

} // namespace

int32_t DebuggerRegisterNames::indexOf(const std::string& name) const
{
    // The result is a position in names; the same position in registers holds that name's register
    // number.
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : int32_t(found - names.begin());
}

uint32_t DebuggerMovie::fileIdOf(uint32_t moduleId, const FileIdSource& nextFileId)
{
    const auto known = m_moduleFiles.find(moduleId);
    if (known != m_moduleFiles.end())
        return known->second;
    // Whichever record mentions a module first draws its id, so a line or breakpoint record may
    // come before the script it belongs to.
    const uint32_t fileId = nextFileId();
    m_moduleFiles[moduleId] = fileId;
    return fileId;
}

void DebuggerMovie::addScript(DebuggerScriptFile script)
{
    // The first script with a given file id stays and later ones are dropped.
    if (m_fileIds.contains(script.fileId))
        return;
    m_fileIds.add(script.fileId);
    m_scripts.push_back(std::move(script));
}

bool DebuggerMovie::acceptsSwd(const uint8_t* data, size_t length)
{
    return length >= 4 && data[0] == 'F' && data[1] == 'W' && data[2] == 'D' && data[3] >= kFirstReadableVersion;
}

bool DebuggerMovie::readSwd(const uint8_t* data, size_t length, const FileIdSource& nextFileId)
{
    // Null or empty data passes this check and counts as a successful read with no records; only
    // data with a wrong signature or too old a version is refused.
    if (data && length > 0 && !acceptsSwd(data, length))
        return false;
    m_swd.assign(data, data + (data ? length : 0));
    DebuggerPayloadReader reader(m_swd.data(), m_swd.size());
    reader.skip(4);
    while (!reader.atEnd()) {
        const uint32_t tag = reader.readU32();
        if (reader.failed())
            break;
        if (tag == kScript) {
            DebuggerScriptFile script;
            script.moduleId = reader.readU32();
            script.flags = reader.readU32();
            script.name = reader.readText();
            script.source = reader.readText();
            // Tested before fileIdOf, so a record cut short neither uses up a file id nor leaves a
            // partial entry.
            if (reader.failed())
                break;
            script.fileId = fileIdOf(script.moduleId, nextFileId);
            addScript(std::move(script));
        } else if (tag == kLineOffset) {
            const uint32_t moduleId = reader.readU32();
            const uint32_t line = reader.readU32();
            const uint32_t offset = reader.readU32();
            if (reader.failed())
                break;
            const uint32_t location = DebuggerLocation{fileIdOf(moduleId, nextFileId), line & 0xffff}.packed();
            // One location can gather several code offsets, while an offset keeps the location
            // read last.
            m_locations[location].insert(offset);
            m_offsetLocations[offset] = location;
        } else if (tag == kBreakpoint) {
            const DebuggerLocation location = DebuggerLocation::fromPacked(reader.readU32());
            if (reader.failed())
                break;
            m_breakpoints.push_back(DebuggerLocation{fileIdOf(location.file, nextFileId), location.line}.packed());
        } else if (tag == kDebugId) {
            // Read into a local array so that a cut record leaves the earlier id untouched.
            std::array<uint8_t, 16> id;
            for (uint8_t& byte : id)
                byte = reader.readByte();
            if (reader.failed())
                break;
            m_debugId = id;
        } else if (tag == kRegisters) {
            DebuggerRegisterNames names;
            names.codeOffset = reader.readU32();
            const uint8_t count = reader.readByte();
            for (uint8_t i = 0; i < count && !reader.failed(); ++i) {
                names.registers.push_back(reader.readByte());
                names.names.push_back(reader.readText());
            }
            if (reader.failed())
                break;
            // Keeps the entries sorted by code offset; upper_bound puts one with an equal offset
            // after those already there.
            const auto at = std::upper_bound(m_registerNames.begin(), m_registerNames.end(), names.codeOffset,
                                             [](uint32_t offset, const DebuggerRegisterNames& r) { return offset < r.codeOffset; });
            m_registerNames.insert(at, std::move(names));
        } else {
            // The end tag and unknown tags both stop here, since a record carries no length by
            // which it could be skipped.
            break;
        }
    }
    return true;
}

} // namespace coreplayer

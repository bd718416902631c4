#pragma once

// A movie's source-level debug information, read from the debug-information
// file beside it: its files and scripts, the bytecode offsets of each line
// and the register maps, with the breakpoints and the stepping depth the
// debugger works them with. The debugger's session reads the file into
// these tables and is told through MovieDebugger when execution stops.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace coreplayer {

// What the tables ask of the debugger's session.
class MovieDebugger {
public:
    struct OffsetRecord {
        int32_t offset = -1;
        uint32_t lineKey = 0;
    };
    // One frame of the description sent at a stop.
    struct FrameRecord {
        OffsetRecord at;
        int64_t thisId = -1;
        std::string text;
    };

    virtual ~MovieDebugger() = default;
    // The session's next file id.
    virtual int32_t nextFileId() = 0;
    // The session steps by lines (else by statements).
    virtual bool stepsByLine() const = 0;
    // The user asked to stop at the next statement.
    virtual bool wantsStop() const = 0;
    virtual void countBreakpointHit() = 0;
    virtual void countStep() = 0;
    // The session leaves its stopped state; resume: the player runs on.
    virtual void leaveStopped(bool resume) = 0;
    virtual void stopped(const OffsetRecord& at, int64_t thisId, const std::string& stackText,
                         const std::vector<FrameRecord>& frames) = 0;
};

class MovieDebugInfo {
public:
    struct Script {
        int32_t id = 0;
        uint32_t index = 0;
        std::string name;
        std::string source;
        uint32_t value = 0;
    };
    struct RegisterMap {
        std::vector<std::pair<uint8_t, std::string>> registers;
    };
    // One frame of the stopped call stack, innermost first.
    struct StackFrame {
        std::string className;
        std::string functionName;
        std::string arguments;
        int32_t offset = -1;
        // -1 while the frame's this object is not known.
        int64_t thisId = -1;
    };
    enum StepCommand : int32_t { kStepOut = 1, kStepIn = 2, kStepOver = 3, kRestoreDepth = 4 };
    // The id of a frame whose this object nothing resolves.
    static constexpr int64_t kUnresolvedThis = 1;

    // How far a scan of a movie's first tags got.
    enum ScanResult : int32_t { kNotAnnounced = 0, kAnnounced = 1, kScanIncomplete = 2, kScanMalformed = 3 };
    // The tags from the first one on, up to the first ShowFrame: whether a
    // DebugID or EnableDebugger2 tag announces debug information.
    static ScanResult scanDebuggerTags(const uint8_t* tags, int32_t length);
    // The debug-information file of the movie at url: ".swf" becomes ".swd",
    // any other path gets ".swd" added, the query kept; empty for a built-in
    // resource, which is never asked for.
    static std::string debugInfoUrl(const std::string& url);

    // script3: the movie's breakpoints live in the script VM's debugger.
    MovieDebugInfo(MovieDebugger& debugger, bool script3) : m_debugger(debugger), m_script3(script3) {}

    // ---- Filled by the file's reader --------------------------------------------------------

    int32_t addFileKey(const std::string& key);
    void addScript(const Script& script);
    void addLineOffset(int32_t fileId, int32_t line, int32_t offset);
    void addRegisterMap(int32_t offset, const RegisterMap& map);
    void setSwdId(const uint8_t id[16]);
    void setDebugId(const uint8_t id[16]);
    static uint32_t lineKeyOf(int32_t fileId, int32_t line) { return uint32_t(line) << 16 | uint32_t(fileId & 0xffff); }

    // ---- Asked by the debugger -----------------------------------------------------------------

    // False when the line has no offsets, and for script-3 movies.
    bool setBreakpoint(uint32_t lineKey);
    bool clearBreakpoint(uint32_t lineKey);
    const Script* findScript(int32_t id) const;
    const RegisterMap* findRegisterMap(int32_t offset) const;
    // The line of the offset; with before, of the nearest offset below it.
    // 0 for none.
    uint32_t lineKeyAt(int32_t offset, bool before) const;
    MovieDebugger::OffsetRecord offsetRecordAt(int32_t offset, bool before) const;
    std::vector<int32_t> listBreakpoints() const { return {m_breakpoints.begin(), m_breakpoints.end()}; }
    void step(int32_t command);
    // Execution reached the offset at the call depth: true when it stops
    // there, the debugger told with the stack.
    bool breakAt(int32_t offset, int32_t depth, const std::vector<StackFrame>& stack);
    // A file whose id differs from the movie's DebugID describes another build.
    bool idsMatch() const;
    void clearBreakpointTables();
    int32_t stepDepth() const { return m_stepDepth; }

private:
    bool stopsAt(int32_t offset, int32_t depth);

    MovieDebugger& m_debugger;
    bool m_script3;
    std::map<std::string, int32_t> m_fileIds;
    std::map<int32_t, Script> m_scripts;
    std::map<uint32_t, std::set<int32_t>> m_lines;
    std::map<int32_t, uint32_t> m_offsets;
    std::map<int32_t, RegisterMap> m_registerMaps;
    std::set<int32_t> m_breakpoints;
    int32_t m_stepDepth = 0;
    int32_t m_savedStepDepth = 0;
    uint8_t m_debugId[16] = {};
    uint8_t m_swdId[16] = {};
    bool m_hasDebugId = false;
    bool m_hasSwdId = false;
};

} // namespace coreplayer

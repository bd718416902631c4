#pragma once

// The user settings file's switches for the diagnostic files in the
// documents folder's "Logs" folder; the shell's globals write the files.

#include <string>

namespace coreplayer {

// The policy-file log in the Logs folder.
constexpr const char* kPolicyFileLogName = "policyfiles.txt";

struct LogSettings {
    // "PolicyFileLog": the policy-file log is kept; "PolicyFileLogAppend":
    // it is not emptied at start-up.
    bool policyFileLog = false;
    bool policyFileLogAppend = false;
    // "ErrorReportingEnable" and "TraceOutputFileEnable": either sends the
    // process's error output to the trace file.
    bool errorReporting = false;
    bool traceOutputFile = false;
    // "TraceOutputFileName": a plain file name in the Logs folder; empty for
    // the default name.
    std::string traceFileName;
    // "EnableLeakFile": the bytes still allocated when the page heap goes are
    // written to the leak report.
    bool leakFile = false;
};

} // namespace coreplayer

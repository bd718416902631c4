#pragma once

// The neighbours the load sinks hand their bytes to; the policy-file manager,
// the progressive NetStream source and the debugger implement them.

#include <cstdint>

namespace coreplayer {

class HttpHeaders;
class ScriptPlayerHandle;

class PolicyResponseSink {
public:
    virtual ~PolicyResponseSink() = default;
    // bytes is NUL-terminated (length excludes the NUL); headers may be null.
    virtual void checkPolicyResponseHeaders(const char* finalUrl, const char* url, bool success, const char* bytes, int32_t length,
                                            const HttpHeaders* headers) = 0;
};

class StreamDownloadSource {
public:
    virtual ~StreamDownloadSource() = default;
    virtual void feed(const uint8_t* bytes, int32_t count, int32_t total) = 0;
    // The download ended (no bytes).
    virtual void end(int32_t total) = 0;
};

class DebugInfoReader {
public:
    virtual ~DebugInfoReader() = default;
    virtual void readDebugInfo(const uint8_t* bytes, int32_t count, ScriptPlayerHandle* movie) = 0;
};

} // namespace coreplayer

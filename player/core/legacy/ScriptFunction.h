#pragma once

// A function the movie's own actions define: it keeps the movie's bytes
// and the place of its header in them (the parameters, and in the extended
// form the register count and the flags that say what is preloaded or
// left out), the byte count its body may take, the movie, and the scope
// list of the code that defined it. A call reads the header again and
// queues the body (LegacyCalls).

#include <cstdint>
#include <vector>

#include "player/core/legacy/ScriptObject.h"

namespace coreplayer {

class ScopeLink;
class ScriptPlayer;
class ScriptPlayerHandle;
class SwfStream;
struct SwfDataBlock;

class ScriptFunction : public ScriptObject {
public:
    // Action codes of the two forms of a definition.
    static constexpr uint8_t kDefineFunction = 0x9b;
    static constexpr uint8_t kDefineFunctionExtended = 0x8e;
    // Flags of the extended form.
    enum HeaderFlags : uint16_t {
        kPreloadThis = 1 << 0,
        kSuppressThis = 1 << 1,
        kPreloadArguments = 1 << 2,
        kSuppressArguments = 1 << 3,
        kPreloadSuper = 1 << 4,
        kSuppressSuper = 1 << 5,
        kPreloadRoot = 1 << 6,
        kPreloadParent = 1 << 7,
        kPreloadGlobal = 1 << 8,
    };

    struct Parameter {
        // 0: the parameter is a variable of the activation object.
        uint8_t reg = 0;
        // In the movie's bytes, valid while they do not change.
        const char* name = nullptr;
    };
    struct Header {
        uint8_t registerCount = 0;
        uint16_t flags = 0;
        std::vector<Parameter> parameters;
        uint16_t codeSize = 0;
        // Where the body starts.
        int32_t bodyPosition = 0;
    };
    // Reads a header at the stream's position; false when it does not read
    // whole before limit.
    static bool readHeader(SwfStream& stream, bool extended, int32_t limit, Header& out);

    // The function of the definition record at position in the movie's
    // bytes (code, 16-bit length, name, header), its body the bytes that
    // follow the record up to end; it captures the running context's scope
    // list. Null when the record is no definition or does not lie whole
    // before end.
    static ScriptFunction* define(CorePlayer& player, ScriptPlayer& movie, int32_t position, int32_t end);
    ~ScriptFunction() override;

    bool isFunction() const override { return true; }
    ScriptFunction* asScriptFunction() override { return this; }

    // Null once the movie went.
    ScriptPlayer* movie() const;
    SwfDataBlock* data() const { return m_data; }
    // The position of the parameter count.
    int32_t headerPosition() const { return m_header; }
    bool extended() const { return m_extended != 0; }
    // The bytes after the header that the body may take.
    int32_t storedLength() const { return m_length; }
    ScopeLink* capturedScope() const { return m_scope; }
    // This function's header, read again from the movie's bytes.
    bool header(Header& out) const;

private:
    ScriptFunction(CorePlayer& player, ScriptPlayer& movie, int32_t header, int32_t recordEnd, int32_t length,
                   bool extended);

    SwfDataBlock* m_data;
    ScriptPlayerHandle* m_movie;
    ScopeLink* m_scope = nullptr;
    int32_t m_header;
    int32_t m_recordEnd;
    int32_t m_length;
    uint8_t m_extended;
};

} // namespace coreplayer

#pragma once

// The script code of a frame: its DoABC blocks (tags 72 and 82) and its
// SymbolClass bindings (tag 76), handed to the script core once each, in
// that order, then the entry scripts the blocks queued. Ordinary movies
// hand them over at the frame's end; a level movie of a script Loader at
// its SymbolClass tag.

#include <cstdint>

namespace coreplayer {

class ScriptPlayer;
class ScriptThread;
class SwfStream;
class TagDispatchHost;

class ScriptCodeTags {
public:
    static constexpr int32_t kDoAbc = 72;
    static constexpr int32_t kSymbolClass = 76;
    static constexpr int32_t kDoAbc2 = 82;
    // DoABC2's flags: the entry script waits until something needs the block.
    static constexpr uint32_t kLazyInitialize = 0x1;
    // What a decode is charged to: the sampler's frame and the telemetry span.
    static constexpr const char* kDecodeFrameName = "[abc-decode]";
    static constexpr const char* kDecodeSpanName = ".player.abcdecode";

    static bool isCodeTag(int32_t code) { return code == kDoAbc || code == kSymbolClass || code == kDoAbc2; }
    // A code tag reached by a level movie's dispatch.
    static void noteAtDispatch(ScriptThread& thread, int32_t code);
    // A code tag reached by the control step of any other movie.
    static void noteControlTag(ScriptThread& thread);
    static void decodeFrameAbcTags(ScriptThread& thread);

private:
    struct Decode;

    static void decodeFrame(void* context);
    static void handBlocksOver(Decode& decode);
    static void handBlockOver(Decode& decode, bool withFlags);
    static void bindSymbolsAndRun(Decode& decode);
    static bool bindSymbolClassTag(Decode& decode);
};

} // namespace coreplayer

#include "player/swf/ScriptCodeTags.h"

#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/core/PseudoFrame.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

struct ScriptCodeTags::Decode {
    ScriptThread& thread;
    ScriptPlayer* movie;
    TagDispatchHost& host;
    SwfStream stream;
};

void ScriptCodeTags::noteAtDispatch(ScriptThread& thread, int32_t code)
{
    if (thread.codeTagStart() == -1)
        thread.setCodeTagStart(thread.stream().tagStart());
    else if (code == kSymbolClass)
        decodeFrameAbcTags(thread);
}

void ScriptCodeTags::noteControlTag(ScriptThread& thread)
{
    if (thread.codeTagStart() == -1 && !thread.movie()->isSecondaryMovie())
        thread.setCodeTagStart(thread.stream().tagStart());
}

void ScriptCodeTags::decodeFrameAbcTags(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    TagDispatchHost* host = movie->tagHost();
    if (thread.codeTagStart() == -1 || !host || !movie->runsScript3())
        return;
    {
        CorePlayer* player = movie->player();
        std::optional<razuvez::PseudoFrame> sampled;
        if (PlayerVmCore* core = player->vmCore())
            sampled.emplace(core, kDecodeFrameName);
        TVgc::TelemetrySpan span(kDecodeSpanName, player->telemetry());
        Decode decode{thread, movie, *host, {}};
        host->runGuarded(&decodeFrame, &decode);
        thread.setCodeTagStart(-1);
        decode.stream.attachBlock(nullptr, 0, 0);
    }
    // A script error leaves by a long jump: the span and the sampler's frame
    // are closed first.
    host->raisePendingError();
}

// Guarded as a whole: a script error of a block, a binding or an entry
// script ends the decode, and goes on once the frame's stream is released.
void ScriptCodeTags::decodeFrame(void* context)
{
    Decode& decode = *static_cast<Decode*>(context);
    SwfStream& stream = decode.stream;
    stream.attachBlock(decode.thread.stream().block(), decode.thread.codeTagStart(), decode.thread.bytesLoaded());
    handBlocksOver(decode);
    stream.attachBlock(decode.thread.stream().block(), decode.thread.codeTagStart(), decode.thread.bytesLoaded());
    bindSymbolsAndRun(decode);
}

// Up to the frame's end (or the data's): every DoABC block not handed over yet.
void ScriptCodeTags::handBlocksOver(Decode& decode)
{
    SwfStream& stream = decode.stream;
    for (int code = stream.readTagHeader(decode.thread.bytesLoaded(), nullptr); code >= 2;
         code = stream.readTagHeader(decode.thread.bytesLoaded(), nullptr)) {
        if ((code == kDoAbc || code == kDoAbc2) && !decode.thread.codeTagDone(stream.position())) {
            decode.thread.markCodeTagDone(stream.position());
            handBlockOver(decode, code == kDoAbc2);
        }
        stream.setPosition(stream.tagEnd());
    }
}

// A compiled block is a stub whose first word is 0; anything else is
// bytecode, which this runtime never runs.
void ScriptCodeTags::handBlockOver(Decode& decode, bool withFlags)
{
    SwfStream& stream = decode.stream;
    bool lazy = false;
    if (withFlags) {
        lazy = stream.readU32() & kLazyInitialize;
        stream.skipString();
    }
    if (stream.error())
        return;
    const int32_t length = stream.tagEnd() - stream.position();
    const uint8_t* data = stream.data() + stream.position();
    const bool compiled = length == 0 || (length >= 4 && stream.readU32() == 0);
    if (compiled)
        decode.host.handleAbcBlock(data, length, decode.movie, !lazy);
    else if (decode.host.uncompiledCodeAlertEnabled())
        decode.host.showUncompiledCodeAlertOnce();
}

void ScriptCodeTags::bindSymbolsAndRun(Decode& decode)
{
    SwfStream& stream = decode.stream;
    bool refused = false;
    for (int code = stream.readTagHeader(decode.thread.bytesLoaded(), nullptr); code > 0 && code != 1 && !stream.error();
         code = stream.readTagHeader(decode.thread.bytesLoaded(), nullptr)) {
        if (code == kSymbolClass && !decode.thread.codeTagDone(stream.position())) {
            decode.thread.markCodeTagDone(stream.position());
            refused |= !bindSymbolClassTag(decode);
        }
        stream.setPosition(stream.tagEnd());
    }
    if (!stream.error() && !refused)
        decode.host.runPendingScripts();
}

// False when a binding was refused. A tag whose entries run past its end
// makes the player abort.
bool ScriptCodeTags::bindSymbolClassTag(Decode& decode)
{
    SwfStream& stream = decode.stream;
    bool allBound = true;
    const uint16_t count = stream.readU16();
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t id = stream.readU16();
        const char* className = stream.readString();
        if (stream.error() || stream.position() > stream.tagEnd()) {
            stream.setError();
            decode.movie->player()->setAborting(true);
            return allBound;
        }
        allBound &= decode.host.bindSymbolClass(decode.movie, id, className);
    }
    return allBound;
}

} // namespace coreplayer

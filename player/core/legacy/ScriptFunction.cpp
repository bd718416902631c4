/*
 * Parses a function definition record out of a movie's bytes and makes a collector object that
 * remembers positions instead of the parsed header. define() checks the record through
 * readHeader() before it allocates, and header() later runs the same parser over the same range.
 * The object holds counted references to the data block, the movie's handle and the captured
 * scope, taken in the constructor and given back in the destructor.
 */
#include "player/core/legacy/ScriptFunction.h"

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScopeLink.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ActionContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/SwfDataBlock.h"
#include "player/swf/SwfStream.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {
constexpr int32_t kFunctionCapacity = 4;
} // namespace

bool ScriptFunction::readHeader(SwfStream& stream, bool extended, int32_t limit, Header& out)
{
    const uint16_t count = stream.readU16();
    if (extended) {
        out.registerCount = stream.readU8();
        out.flags = stream.readU16();
    }
    out.parameters.clear();
    // The loop ends early on a stream error or at limit, so a short list shows up as a size
    // mismatch: a count of 3 with two readable parameters leaves size 2, and the read fails.
    for (uint16_t i = 0; i < count && !stream.error() && stream.position() < limit; ++i) {
        Parameter parameter;
        if (extended)
            parameter.reg = stream.readU8();
        parameter.name = stream.readString();
        if (!parameter.name)
            return false;
        out.parameters.push_back(parameter);
    }
    if (out.parameters.size() != count)
        return false;
    out.codeSize = stream.readU16();
    out.bodyPosition = stream.position();
    return !stream.error() && stream.position() <= limit;
}

ScriptFunction* ScriptFunction::define(CorePlayer& player, ScriptPlayer& movie, int32_t position, int32_t end)
{
    SwfDataBlock* block = movie.dataBlock();
    if (!block || position < 0 || end > block->length || position >= end)
        return nullptr;
    SwfStream stream;
    stream.attachBlock(block, position, end);
    const uint8_t code = stream.readU8();
    if (code != kDefineFunction && code != kDefineFunctionExtended)
        return nullptr;
    const int64_t recordEnd = int64_t(stream.position()) + 2 + stream.readU16();
    if (!stream.readString() || stream.error() || recordEnd > end)
        return nullptr;
    const int32_t header = stream.position();
    const bool extended = code == kDefineFunctionExtended;
    Header read;
    if (!readHeader(stream, extended, int32_t(recordEnd), read))
        return nullptr;
    // The body may run from bodyPosition to end, so with end at 500 and the body at 120 the stored
    // length is 380.
    auto* function = new (player.gc())
        ScriptFunction(player, movie, header, int32_t(recordEnd), end - read.bodyPosition, extended);
    NativeClassIdTable::linkFunction(player, function, true);
    return function;
}

ScriptFunction::ScriptFunction(CorePlayer& player, ScriptPlayer& movie, int32_t header, int32_t recordEnd,
                               int32_t length, bool extended)
    : ScriptObject(player, kFunctionCapacity), m_data(movie.dataBlock()), m_movie(movie.getHandle()),
      m_header(header), m_recordEnd(recordEnd), m_length(length), m_extended(extended)
{
    // The parameter names readHeader() hands out point into this block, so it must live as long as
    // the function.
    m_data->addRef();
    m_movie->addRef();
    // Its body runs in the sandbox of the movie that holds it.
    if (SecurityContext* own = movie.securityContext())
        setSecurityContext(own);
    // Without a running context, or with one that has no scope, m_scope stays null.
    ActionContext* running = player.actionLists().contexts.current();
    if (ScopeLink* scope = running ? running->scope() : nullptr)
        TVgc::GC::writeBarrierRC(collector(), this, &m_scope, scope);
}

ScriptFunction::~ScriptFunction()
{
    TVgc::GC::clearRCSlot(&m_scope);
    m_movie->release();
    m_data->release();
}

ScriptPlayer* ScriptFunction::movie() const
{
    return m_movie->movie();
}

bool ScriptFunction::header(Header& out) const
{
    SwfStream stream;
    stream.attachBlock(m_data, m_header, m_recordEnd);
    return readHeader(stream, m_extended, m_recordEnd, out);
}

} // namespace coreplayer

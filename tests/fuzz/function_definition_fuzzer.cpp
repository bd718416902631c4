// Arbitrary bytes as the actions of a movie's DoAction: every place that
// starts with a function definition's code is read as one, and each
// function made is called once on an object with two arguments, which reads
// its header again and queues its body with the registers, parameters and
// preloads the header asks for. The first byte picks the movie's version.
// A refusal is a null function or an undefined result; anything that reads
// outside the movie's bytes or stops the process is a finding.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzLegacyPlayer.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/ScriptFunction.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/swf/ActionContext.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {
namespace {

constexpr uint16_t kDoActionLong = 12 << 6 | 0x3f;
constexpr uint16_t kShowFrame = 1 << 6;
// The header (signature, version, length), an empty frame rectangle, the
// rate and the frame count come before the first tag.
constexpr int32_t kHeaderBytes = 8 + 1 + 4;
constexpr int32_t kActionsAt = kHeaderBytes + 6;

void put16(std::vector<uint8_t>& out, uint32_t n)
{
    out.push_back(uint8_t(n));
    out.push_back(uint8_t(n >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t n)
{
    put16(out, n & 0xffff);
    put16(out, n >> 16);
}

std::vector<uint8_t> movieAround(uint8_t version, const uint8_t* actions, size_t size)
{
    std::vector<uint8_t> out{'F', 'W', 'S', version, 0, 0, 0, 0, 0x00};
    put16(out, 12 << 8);
    put16(out, 1);
    put16(out, kDoActionLong);
    put32(out, uint32_t(size));
    out.insert(out.end(), actions, actions + size);
    put16(out, kShowFrame);
    put16(out, 0);
    const uint32_t length = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(length >> (8 * i));
    return out;
}

void defineAndCall(CorePlayer& player, FuzzTagHost& host, uint8_t version, const uint8_t* actions, int32_t size)
{
    const std::vector<uint8_t> bytes = movieAround(version, actions, size_t(size));
    auto* movie = new (player.gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(&player);
    movie->setTagHost(&host);
    movie->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
    movie->setSecurityContext(player.defaultSecurityContext());
    player.security().currentContext = player.defaultSecurityContext();
    ActionContextChain& chain = player.actionLists().contexts;
    ScriptAtom self = ScriptAtom::undefined();
    self.setNewObject(player);
    for (int32_t at = 0; at < size && movie->dataBlock() && !player.life().aborting; ++at) {
        if (actions[at] != ScriptFunction::kDefineFunction && actions[at] != ScriptFunction::kDefineFunctionExtended)
            continue;
        ScriptFunction* function = ScriptFunction::define(player, *movie, kActionsAt + at, kActionsAt + size);
        if (!function)
            continue;
        ScriptAtom held = ScriptAtom::undefined();
        held.setObject(function);
        ScriptValueStack& stack = chain.values();
        const int32_t before = stack.used();
        stack.push(ScriptAtom::fromInt(2));
        stack.push(ScriptAtom::fromInt(1));
        const int32_t depth = chain.depth();
        const bool construct = actions[at] & 1;
        LegacyCalls::callFunction(player, self.asObject(), ScriptAtom::undefined(), 2, construct, function, movie);
        while (chain.depth() > depth)
            chain.pop(false);
        stack.release(stack.used() - before);
        held.clear();
    }
    self.clear();
    player.security().currentContext = nullptr;
    movie->release();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    if (size < 1 || size > (1 << 16))
        return 0;
    const uint8_t version = uint8_t(5 + data[0] % 6);
    withLegacyPlayer(version, [&](CorePlayer& player) {
        FuzzTagHost host(&player);
        defineAndCall(player, host, version, data + 1, int32_t(size - 1));
    });
    return 0;
}

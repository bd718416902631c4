/*
 * Translates flow signatures to and from their bytes: a two-letter tag, then flags or a number
 * where the kind has them. Encoding builds the bytes on the stack and copies them to an allocation
 * of the exact size. Decoding picks the kind by tag, and the group's control and data kinds are
 * recognised only while groups are enabled. Output arguments are written only on success.
 */
#include "player/net/rtmfp/FlowSignatureCodec.h"

#include <string.h>

#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint8_t kHasStreamId = 0x04;
constexpr uint8_t kFlagSet = 0x01;
// Two tag bytes, a flags byte and a number.
constexpr uint32_t kLongestSignature = 3 + kMaxVluBytes;

// Reads two bytes unchecked; decode() has refused anything shorter.
bool tagIs(const uint8_t* bytes, const char tag[2])
{
    return bytes[0] == uint8_t(tag[0]) && bytes[1] == uint8_t(tag[1]);
}

// The signature's bytes into encoded; 0 for a kind with none.
uint32_t encodeSignature(const FlowSignature& signature, uint8_t* encoded)
{
    // Returns the count written, so a case can return it as it is or add the length of the number
    // that follows.
    const auto tag = [&](const char text[2]) {
        encoded[0] = uint8_t(text[0]);
        encoded[1] = uint8_t(text[1]);
        return 2u;
    };
    switch (signature.kind()) {
    case FlowSignature::kStream: {
        uint64_t id = 0;
        const bool hasId = signature.streamId(&id);
        tag("TC");
        // A flag other than 1 is written as unset. A stream with an id and flag 1 gets 0x04 | 0x01
        // = 0x05, and the id follows from the fourth byte.
        encoded[2] = uint8_t((hasId ? kHasStreamId : 0) | (signature.flag() == 1 ? kFlagSet : 0));
        return 3 + (hasId ? encodeVlu(id, encoded + 3) : 0);
    }
    case FlowSignature::kGroupControl:
        return tag("GC");
    case FlowSignature::kGroupDataForward:
        return tag("FC");
    case FlowSignature::kGroupDataBack:
        return tag("FD");
    case FlowSignature::kGroupReference:
        return tag("GR") + encodeVlu(signature.value(), encoded + 2);
    default:
        return 0;
    }
}

FlowSignature* decodeStreamSignature(const uint8_t* bytes, uint32_t length)
{
    // The flags byte is required even when no stream id follows.
    if (length < 3)
        return nullptr;
    const uint8_t flags = bytes[2];
    uint64_t id = 0;
    if ((flags & kHasStreamId) && !decodeVlu(bytes + 3, &id, bytes + length))
        return nullptr;
    // Gives 0 or 1, the same values encodeSignature() tells apart, so a decoded flag encodes back
    // to the same bit.
    const int32_t flag = flags & kFlagSet;
    return (flags & kHasStreamId) ? FlowSignature::makeStreamSignature(flag, id)
                                  : FlowSignature::makeConnectionSignature(flag);
}

} // namespace

// The caller owns the returned bytes, which come from clibAlloc(). The signature must be a
// FlowSignature, as the cast below does not check it.
bool FlowSignatureCodec::encode(const RefObject* signature, uint8_t** bytes, uint32_t* length)
{
    if (!signature || !bytes || !length)
        return false;
    // The length is known only after encoding, so the bytes are built here first; the array has
    // room for the longest form, a stream signature with its id.
    uint8_t encoded[kLongestSignature];
    const uint32_t count = encodeSignature(*static_cast<const FlowSignature*>(signature), encoded);
    if (count == 0)
        return false;
    auto* out = static_cast<uint8_t*>(clibAlloc(count));
    if (!out)
        return false;
    memcpy(out, encoded, count);
    *bytes = out;
    *length = count;
    return true;
}

bool FlowSignatureCodec::decode(const uint8_t* bytes, uint32_t length, RefObject** signature)
{
    if (!bytes || length <= 1 || !signature)
        return false;
    FlowSignature* decoded = nullptr;
    if (tagIs(bytes, "TC")) {
        decoded = decodeStreamSignature(bytes, length);
    } else if (tagIs(bytes, "GR")) {
        uint64_t number = 0;
        if (decodeVlu(bytes + 2, &number, bytes + length))
            decoded = FlowSignature::makeGroupReference(number);
    } else if (groupsEnabled) {
        // These kinds consist of the tag alone, so nothing after it is read. An unknown tag gives
        // kNone and the decode fails.
        const int32_t kind = tagIs(bytes, "GC")   ? FlowSignature::kGroupControl
                             : tagIs(bytes, "FC") ? FlowSignature::kGroupDataForward
                             : tagIs(bytes, "FD") ? FlowSignature::kGroupDataBack
                                                  : FlowSignature::kNone;
        if (kind != FlowSignature::kNone) {
            decoded = FlowSignature::makeEmptySignature();
            // Cannot be refused: the signature is fresh and none of these kinds is kStream.
            decoded->setKind(kind);
        }
    }
    if (!decoded)
        return false;
    *signature = decoded;
    return true;
}

void FlowSignatureCodec::release(RefObject* signature)
{
    releaseIfSet(signature);
}

// Also serves as a plain test, since number may be null; it is written only for a group reference.
bool FlowSignatureCodec::groupReference(const RefObject* signature, uint64_t* number)
{
    const auto* flow = static_cast<const FlowSignature*>(signature);
    if (!flow || flow->kind() != FlowSignature::kGroupReference)
        return false;
    if (number)
        *number = flow->value();
    return true;
}

// The caller receives the new object's reference and gives it back through release().
bool FlowSignatureCodec::makeGroupReference(uint64_t number, RefObject** signature)
{
    if (!signature)
        return false;
    *signature = FlowSignature::makeGroupReference(number);
    return true;
}

} // namespace coreplayer::rtmfp

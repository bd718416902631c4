/*
 * Copies a byte signature from a ByteBuffer into a fresh clib allocation, and wire bytes into a
 * new ByteBuffer. Outputs are set only on success, so a failed call leaves the caller nothing to
 * free.
 */
#include "player/net/rtmfp/ByteBufferCodec.h"

#include <string.h>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {

bool ByteBufferCodec::encode(const RefObject* signature, uint8_t** bytes, uint32_t* length)
{
    if (!signature || !bytes || !length)
        return false;
    // The cast is unchecked: the signature must really be a ByteBuffer.
    const auto* buffer = static_cast<const ByteBuffer*>(signature);
    uint8_t* out = nullptr;
    if (buffer->length()) {
        out = static_cast<uint8_t*>(clibCalloc(buffer->length(), 1));
        if (!out)
            return false;
        memcpy(out, buffer->data(), buffer->length());
    }
    *bytes = out;
    *length = buffer->length();
    return true;
}

bool ByteBufferCodec::decode(const uint8_t* bytes, uint32_t length, RefObject** signature)
{
    if (!signature || (!bytes && length))
        return false;
    auto* buffer = new ByteBuffer;
    if (!buffer->appendBytes(bytes, length)) {
        // The buffer was not handed out, so its reference is dropped here.
        buffer->release();
        return false;
    }
    *signature = buffer;
    return true;
}

void ByteBufferCodec::release(RefObject* signature)
{
    releaseIfSet(signature);
}

} // namespace coreplayer::rtmfp

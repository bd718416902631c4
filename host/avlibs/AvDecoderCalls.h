#pragma once

// The libavcodec and libavutil calls every decoder of ours makes, whatever
// it decodes: a context opened, packets in and frames out, and their
// freeing. A table of a user's entry points starts from these.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <string>

namespace host {

struct AvDecoderCalls {
    decltype(&::avcodec_alloc_context3) allocContext = nullptr;
    decltype(&::avcodec_open2) open = nullptr;
    decltype(&::avcodec_free_context) freeContext = nullptr;
    decltype(&::avcodec_send_packet) sendPacket = nullptr;
    decltype(&::avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&::av_packet_alloc) packetAlloc = nullptr;
    decltype(&::av_packet_free) packetFree = nullptr;
    decltype(&::av_packet_unref) packetUnref = nullptr;
    decltype(&::av_frame_alloc) frameAlloc = nullptr;
    decltype(&::av_frame_free) frameFree = nullptr;
    decltype(&::av_frame_unref) frameUnref = nullptr;
    decltype(&::av_frame_move_ref) frameMoveRef = nullptr;

    // Looked up in the opened libavcodec and libavutil; false with the
    // reason when one is missing.
    bool lookUpDecoderCalls(void* codec, void* util, std::string& why);
};

} // namespace host

/*
 * Fills the table of decoder entry points from two libraries that are already open.
 */
#include "host/avlibs/AvDecoderCalls.h"

#include "host/avlibs/AvLibraries.h"

namespace host {

bool AvDecoderCalls::lookUpDecoderCalls(void* codec, void* util, std::string& why)
{
    // The chain stops at the first missing entry, so the reason names that one and the later
    // pointers keep their values. The packet calls come from libavcodec, the frame calls from
    // libavutil.
    return lookUpAv(codec, "avcodec_alloc_context3", allocContext, why) &&
           lookUpAv(codec, "avcodec_open2", open, why) && lookUpAv(codec, "avcodec_free_context", freeContext, why) &&
           lookUpAv(codec, "avcodec_send_packet", sendPacket, why) &&
           lookUpAv(codec, "avcodec_receive_frame", receiveFrame, why) &&
           lookUpAv(codec, "av_packet_alloc", packetAlloc, why) && lookUpAv(codec, "av_packet_free", packetFree, why) &&
           lookUpAv(codec, "av_packet_unref", packetUnref, why) && lookUpAv(util, "av_frame_alloc", frameAlloc, why) &&
           lookUpAv(util, "av_frame_free", frameFree, why) && lookUpAv(util, "av_frame_unref", frameUnref, why) &&
           lookUpAv(util, "av_frame_move_ref", frameMoveRef, why);
}

} // namespace host

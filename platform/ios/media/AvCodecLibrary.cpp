/*
 * Fills a table of codec, utility and resampler functions from libraries opened at run time, so
 * that callers reach them through pointers. load succeeds only when every library and entry point
 * is found, and the table is obtained through get, which can return null.
 */
#include "platform/ios/media/AvCodecLibrary.h"

#include <string>

namespace coreplayer {

using host::AvLibrary;
using host::lookUpAv;
using host::openAvLibrary;

const AvCodecLibrary* AvCodecLibrary::get() { return host::loadAvTable<AvCodecLibrary>("media"); }

void AvCodecLibrary::freeCodecState(AVCodecContext*& context, AVFrame*& frame, AVPacket*& packet)
{
    // With all three null there is nothing to free, and get is not called, so cleaning up an
    // unused codec does not open the libraries.
    const AvCodecLibrary* av = context || packet || frame ? get() : nullptr;
    if (!av)
        return;
    // Each call takes the pointer's address and accepts a null one, so a partly built state can be
    // freed too.
    av->freeContext(&context);
    av->packetFree(&packet);
    av->frameFree(&frame);
}

bool AvCodecLibrary::load(std::string& why)
{
    // Each library is opened only if the one before it was, so why keeps the reason of the first
    // failure.
    void* codec = openAvLibrary(AvLibrary::Codec, why);
    void* util = codec ? openAvLibrary(AvLibrary::Util, why) : nullptr;
    void* resample = util ? openAvLibrary(AvLibrary::Resample, why) : nullptr;
    // The chain stops at the first missing name. Each is looked up in the library that exports it,
    // whatever its prefix: av_new_packet comes from the codec library, not the utility one. A new
    // pointer in the class needs its own lookup here, or it stays null.
    return resample && lookUpDecoderCalls(codec, util, why) &&
           lookUpAv(codec, "avcodec_find_decoder", findDecoder, why) &&
           lookUpAv(codec, "avcodec_find_encoder", findEncoder, why) &&
           lookUpAv(codec, "avcodec_send_frame", sendFrame, why) &&
           lookUpAv(codec, "avcodec_receive_packet", receivePacket, why) &&
           lookUpAv(util, "av_frame_get_buffer", frameGetBuffer, why) &&
           lookUpAv(util, "av_frame_make_writable", frameMakeWritable, why) &&
           lookUpAv(codec, "av_new_packet", newPacket, why) && lookUpAv(util, "av_frame_unref", frameUnref, why) &&
           lookUpAv(util, "av_mallocz", mallocz, why) &&
           lookUpAv(util, "av_channel_layout_default", channelLayoutDefault, why) &&
           lookUpAv(resample, "swr_alloc_set_opts2", resamplerAllocSetOpts, why) &&
           lookUpAv(resample, "swr_init", resamplerInit, why) && lookUpAv(resample, "swr_free", resamplerFree, why) &&
           lookUpAv(resample, "swr_get_out_samples", resamplerOutSamples, why) &&
           lookUpAv(resample, "swr_convert", resamplerConvert, why);
}

} // namespace coreplayer

#pragma once

// libavcodec, libavutil and libswresample as the platform's kits call them,
// opened the first time a kit decodes: a movie that plays no video, AAC or
// Nellymoser sound never loads them, nor the many codecs they bring. The
// entry points are looked up once, each with the type its header declares.

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include "host/avlibs/AvDecoderCalls.h"
#include "host/avlibs/AvLibraries.h"

namespace coreplayer {

class AvCodecLibrary : public host::AvDecoderCalls {
public:
    // The opened libraries; null when one of them, or an entry point, is
    // missing (told once on the alert sink, with the loader's reason).
    static const AvCodecLibrary* get();
    // Frees a codec's context, frame and packet, whichever were made, and
    // nulls them; nothing was made before the libraries were opened.
    static void freeCodecState(AVCodecContext*& context, AVFrame*& frame, AVPacket*& packet);

    decltype(&::avcodec_find_decoder) findDecoder = nullptr;
    decltype(&::avcodec_find_encoder) findEncoder = nullptr;
    decltype(&::avcodec_send_frame) sendFrame = nullptr;
    decltype(&::avcodec_receive_packet) receivePacket = nullptr;
    decltype(&::av_frame_get_buffer) frameGetBuffer = nullptr;
    decltype(&::av_frame_make_writable) frameMakeWritable = nullptr;
    decltype(&::av_new_packet) newPacket = nullptr;
    decltype(&::av_frame_unref) frameUnref = nullptr;
    decltype(&::av_mallocz) mallocz = nullptr;
    decltype(&::av_channel_layout_default) channelLayoutDefault = nullptr;
    decltype(&::swr_alloc_set_opts2) resamplerAllocSetOpts = nullptr;
    decltype(&::swr_init) resamplerInit = nullptr;
    decltype(&::swr_free) resamplerFree = nullptr;
    decltype(&::swr_get_out_samples) resamplerOutSamples = nullptr;
    decltype(&::swr_convert) resamplerConvert = nullptr;

private:
    friend const AvCodecLibrary* host::loadAvTable<AvCodecLibrary>(const char*);
    AvCodecLibrary() = default;
    // False with the reason when a library or an entry point is missing.
    bool load(std::string& why);
};

} // namespace coreplayer

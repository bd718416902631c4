#pragma once

// libavformat, libswscale and the libavcodec calls the movie player makes,
// opened the first time a movie plays: a run that plays no movie into a
// video texture never loads them.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <string>

#include "host/avlibs/AvDecoderCalls.h"
#include "host/avlibs/AvLibraries.h"

namespace host {

class AvMovieLibrary : public AvDecoderCalls {
public:
    // The opened libraries; null when one of them, or an entry point, is
    // missing (told once on the alert sink, with the loader's reason).
    static const AvMovieLibrary* get();

    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&::av_find_best_stream) findBestStream = nullptr;
    decltype(&::av_read_frame) readFrame = nullptr;
    decltype(&::av_seek_frame) seekFrame = nullptr;
    decltype(&::avio_size) ioSize = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
    decltype(&::avcodec_parameters_to_context) parametersToContext = nullptr;
    decltype(&::avcodec_flush_buffers) flushBuffers = nullptr;
    decltype(&::sws_scale) scale = nullptr;
    decltype(&::sws_getCachedContext) cachedScalerContext = nullptr;
    decltype(&::sws_isSupportedInput) scalerTakes = nullptr;
    decltype(&::sws_freeContext) scalerFree = nullptr;
    decltype(&::av_dict_set) dictSet = nullptr;
    decltype(&::av_dict_free) dictFree = nullptr;
    decltype(&::av_log_set_level) logSetLevel = nullptr;

private:
    friend const AvMovieLibrary* loadAvTable<AvMovieLibrary>(const char*);
    AvMovieLibrary() = default;
    // False with the reason when a library or an entry point is missing.
    bool load(std::string& why);
};

} // namespace host

/*
 * Fills a table of function pointers from four libraries opened at run time, and reports success
 * only once each library and each entry point was found.
 */
#include "host/videotexture/AvMovieLibrary.h"

namespace host {

const AvMovieLibrary* AvMovieLibrary::get() { return loadAvTable<AvMovieLibrary>("video texture"); }

bool AvMovieLibrary::load(std::string& why)
{
    // Each library is opened only if the one before it was, so a null scaler stands for a failure
    // of any of the four, and no later attempt overwrites the reason.
    void* format = openAvLibrary(AvLibrary::Format, why);
    void* codec = format ? openAvLibrary(AvLibrary::Codec, why) : nullptr;
    void* util = codec ? openAvLibrary(AvLibrary::Util, why) : nullptr;
    void* scaler = util ? openAvLibrary(AvLibrary::Scale, why) : nullptr;
    // The chain stops at the first name not found and leaves the pointers after it null, so the
    // table is usable only when this returns true.
    return scaler && lookUpDecoderCalls(codec, util, why) &&
           lookUpAv(format, "avformat_open_input", openInput, why) &&
           lookUpAv(format, "avformat_find_stream_info", findStreamInfo, why) &&
           lookUpAv(format, "av_find_best_stream", findBestStream, why) &&
           lookUpAv(format, "av_read_frame", readFrame, why) && lookUpAv(format, "av_seek_frame", seekFrame, why) &&
           lookUpAv(format, "avio_size", ioSize, why) && lookUpAv(format, "avformat_close_input", closeInput, why) &&
           lookUpAv(codec, "avcodec_parameters_to_context", parametersToContext, why) &&
           lookUpAv(codec, "avcodec_flush_buffers", flushBuffers, why) &&
           lookUpAv(scaler, "sws_scale", scale, why) &&
           lookUpAv(scaler, "sws_getCachedContext", cachedScalerContext, why) &&
           lookUpAv(scaler, "sws_isSupportedInput", scalerTakes, why) &&
           lookUpAv(scaler, "sws_freeContext", scalerFree, why) && lookUpAv(util, "av_dict_set", dictSet, why) &&
           lookUpAv(util, "av_dict_free", dictFree, why) && lookUpAv(util, "av_log_set_level", logSetLevel, why);
}

} // namespace host

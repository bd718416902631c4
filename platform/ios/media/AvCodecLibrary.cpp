#include "platform/ios/media/AvCodecLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "host/alert/AlertSink.h"

namespace coreplayer {

namespace {

#define VYR_STRINGIFY_(x) #x
#define VYR_STRINGIFY(x) VYR_STRINGIFY_(x)

// The libraries of the major versions the headers describe: another major
// version may lay its structures out differently.
constexpr const char* kAvCodec = "libavcodec.so." VYR_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvUtil = "libavutil.so." VYR_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kSwResample = "libswresample.so." VYR_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);

// Kept open until the process ends, as the decoders made through them may be.
void* openLibrary(const char* name, std::string& why)
{
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        why = reason ? reason : name;
    }
    return handle;
}

template <typename Entry>
bool lookUp(void* library, const char* name, Entry& entry, std::string& why)
{
    entry = reinterpret_cast<Entry>(dlsym(library, name));
    if (!entry)
        why = std::string(name) + " is missing from its library";
    return entry != nullptr;
}

} // namespace

const AvCodecLibrary* AvCodecLibrary::get()
{
    static std::once_flag opened;
    static const AvCodecLibrary* library = nullptr;
    std::call_once(opened, [] {
        auto* made = new AvCodecLibrary();
        std::string why;
        if (made->load(why)) {
            library = made;
            return;
        }
        delete made;
        host::AlertSink::current().logLine(("media: no codecs (" + why + ")\n").c_str());
    });
    return library;
}

bool AvCodecLibrary::load(std::string& why)
{
    void* codec = openLibrary(kAvCodec, why);
    void* util = codec ? openLibrary(kAvUtil, why) : nullptr;
    void* resample = util ? openLibrary(kSwResample, why) : nullptr;
    return resample && lookUp(codec, "avcodec_find_decoder", findDecoder, why) &&
           lookUp(codec, "avcodec_alloc_context3", allocContext, why) && lookUp(codec, "avcodec_open2", open, why) &&
           lookUp(codec, "avcodec_free_context", freeContext, why) &&
           lookUp(codec, "avcodec_send_packet", sendPacket, why) &&
           lookUp(codec, "avcodec_receive_frame", receiveFrame, why) &&
           lookUp(codec, "av_packet_alloc", packetAlloc, why) && lookUp(codec, "av_packet_free", packetFree, why) &&
           lookUp(codec, "av_new_packet", newPacket, why) && lookUp(codec, "av_packet_unref", packetUnref, why) &&
           lookUp(util, "av_frame_alloc", frameAlloc, why) && lookUp(util, "av_frame_free", frameFree, why) &&
           lookUp(util, "av_frame_unref", frameUnref, why) && lookUp(util, "av_mallocz", mallocz, why) &&
           lookUp(util, "av_channel_layout_default", channelLayoutDefault, why) &&
           lookUp(resample, "swr_alloc_set_opts2", resamplerAllocSetOpts, why) &&
           lookUp(resample, "swr_init", resamplerInit, why) && lookUp(resample, "swr_free", resamplerFree, why) &&
           lookUp(resample, "swr_get_out_samples", resamplerOutSamples, why) &&
           lookUp(resample, "swr_convert", resamplerConvert, why);
}

} // namespace coreplayer

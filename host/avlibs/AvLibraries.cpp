/*
 * Opens the codec libraries by versioned file name, looks up their entry points and logs when they
 * cannot be used.
 */
#include "host/avlibs/AvLibraries.h"

#include <dlfcn.h>

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
#include <libswscale/version_major.h>
}

#include "host/alert/AlertSink.h"

namespace host {

namespace {

// Two steps are needed because # does not expand its argument: the outer macro turns the version
// macro into its number first, so a major version of 60 gives "libavcodec.so.60".
#define VYR_STRINGIFY_(x) #x
#define VYR_STRINGIFY(x) VYR_STRINGIFY_(x)

const char* fileOf(AvLibrary which)
{
    switch (which) {
    case AvLibrary::Codec:
        return "libavcodec.so." VYR_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    case AvLibrary::Util:
        return "libavutil.so." VYR_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
    case AvLibrary::Resample:
        return "libswresample.so." VYR_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
    case AvLibrary::Format:
        return "libavformat.so." VYR_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
    case AvLibrary::Scale:
        return "libswscale.so." VYR_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
    }
    return "";
}

} // namespace

void* openAvLibrary(AvLibrary which, std::string& why)
{
    const char* name = fileOf(which);
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        // dlerror may return null, which a std::string cannot take, so the file name stands in.
        why = reason ? reason : name;
    }
    return handle;
}

void* avSymbol(void* library, const char* name, std::string& why)
{
    void* entry = dlsym(library, name);
    if (!entry)
        why = std::string(name) + " is missing from its library";
    return entry;
}

void tellAvMissing(const char* what, const std::string& why)
{
    AlertSink::current().logLine((std::string(what) + ": no codecs (" + why + ")\n").c_str());
}

} // namespace host

// The media player stand-in's reading of a movie over arbitrary bytes as a
// file: its tracks measured, pictures asked for forwards and backwards.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "host/avplayer/AvMovieSource.h"
#include "host/videotexture/AvMovieLibrary.h"

// The codec libraries are not ours: what they keep for the process, or lose
// on malformed input, is theirs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libavformat.so\nleak:libavcodec.so\nleak:libavutil.so\nleak:libswscale.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/movie-source-fuzz-" + std::to_string(getpid()) + ".mp4";
    if (const host::AvMovieLibrary* av = host::AvMovieLibrary::get())
        av->logSetLevel(AV_LOG_QUIET);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::string why;
    std::unique_ptr<host::AvMovieSource> movie = host::AvMovieSource::open("file://" + path, why);
    if (movie) {
        movie->durationMicros();
        movie->measureTracks();
        for (const double seconds : {0.0, 0.3, 0.1, 5.0})
            movie->pictureAt(seconds);
    }
    unlink(path.c_str());
    return 0;
}

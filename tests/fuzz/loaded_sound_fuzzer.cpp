// The movies the player makes around a loaded MP3 file, over arbitrary
// bytes: the event-sound movie of the whole file, and the stream movie of
// the file arriving in chunks of a size the input chooses. The stream
// movie's tags are read back to their end, and the same chunks arrive at a
// movie loading a streaming sound, whose image grows with them (its size
// announced when the input's last byte is odd).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/swf/LoadedSoundMovie.h"
#include "player/swf/Mp3StreamConverter.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"
#include "player/swf/SwfWriter.h"

namespace {

// Every tag of a written piece lies inside it.
void readTags(const std::vector<uint8_t>& movie, int32_t from)
{
    coreplayer::SwfStream stream;
    stream.attachRaw(movie.data(), from, int32_t(movie.size()));
    while (stream.readTagHeader(int32_t(movie.size()), nullptr) > 0)
        stream.setPosition(stream.tagEnd());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    // The last byte chooses the chunk size, so that an MP3 file is a seed as it is.
    const size_t chunk = 1 + size_t(data[size - 1]) * 37;
    --size;

    coreplayer::SwfWriter event;
    coreplayer::LoadedSoundMovie::write(data, int32_t(size), 10, event);

    coreplayer::Mp3StreamConverter converter;
    std::vector<uint8_t> movie;
    for (size_t at = 0; at < size; at += chunk) {
        converter.convert(data + at, int32_t(std::min(chunk, size - at)), 8, nullptr);
        movie.insert(movie.end(), converter.data(), converter.data() + converter.length());
    }
    converter.finish();
    movie.insert(movie.end(), converter.data(), converter.data() + converter.length());
    if (converter.started())
        readTags(movie, 8 + 9 + 4);

    coreplayer::ScriptPlayer loading(nullptr);
    loading.setRequestFlags(coreplayer::ScriptPlayer::kRequestStreamSound);
    if (data[size] & 1)
        loading.setBytesTotal(int32_t(size));
    for (size_t at = 0; at < size; at += chunk)
        loading.receiveBytes(data + at, int32_t(std::min(chunk, size - at)), true);
    loading.endOfStream();
    return 0;
}

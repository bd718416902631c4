#include "player/core/player/CorePlayer.h"
#include "player/net/loader/LoadTarget.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/loader/URLStream.h"

namespace coreplayer {

namespace {

// Remoting calls of the older engine: their answers belong to a connection.
constexpr uint32_t kRemotingCall = 0x200;

} // namespace

// A load's stream events, on the player's thread; the record is asked
// for as the length or the opening arrives. The write, the new movie
// and the finish are the platform's to replace.
void CorePlayer::onStreamData(NetworkLoader& loader, const uint8_t* bytes, int32_t length)
{
    if (stopping())
        return;
    if (!(loader.stream()->kindFlags() & kRemotingCall))
        streamWrite(loader, bytes, length);
}

void CorePlayer::streamWrite(NetworkLoader& loader, const uint8_t* bytes, int32_t length)
{
    if (LoadTarget* target = loader.target())
        target->receiveData(bytes, length);
}

// False, with the stream cancelled, when no record takes the data.
bool CorePlayer::streamNewMovie(NetworkLoader& loader)
{
    loader.createTarget();
    if (LoadTarget* target = loader.target()) {
        target->startLoading();
        return true;
    }
    loader.stream()->cancel();
    return false;
}

void CorePlayer::onStreamLength(NetworkLoader& loader, int32_t length)
{
    loader.createTarget();
    if (LoadTarget* target = loader.target())
        target->setLoadLength(length, loader.stream()->kindFlags());
}

void CorePlayer::onStreamComplete(NetworkLoader& loader)
{
    LoadTarget* target = loader.target();
    if (target && target->expectedLength() < 0)
        onStreamLength(loader, target->bytesReceived());
    streamFinish(loader);
}

void CorePlayer::streamFinish(NetworkLoader& loader)
{
    if (LoadTarget* target = loader.target())
        target->completeLoad(true, currentSwfVersion());
}

void CorePlayer::onStreamFailed(NetworkLoader& loader)
{
    LoadTarget* target = loader.target();
    if (target && !stopping())
        target->completeLoad(false, currentSwfVersion());
}

} // namespace coreplayer

/*
 * Watches the incoming chunks of an older-engine sound, stores the tags they hold in its record
 * and calls the script's onID3. onSoundData() filters out other objects and refused data, lets
 * collectTag() gather the leading tag, copies a trailer, then checks that the class has id3 before
 * announcing. The record's done flag and its stored trailer carry state between calls.
 */
#include "player/media/sound/Id3Collector.h"

#include <algorithm>
#include <cstring>

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/media/sound/Id3Reader.h"
#include "player/media/sound/OlderSoundRecord.h"

namespace coreplayer {

namespace {

// A tag's whole length must fit the buffer it is gathered in.
constexpr size_t kLargestTag = size_t(64) << 20;

} // namespace

bool Id3Collector::collectTag(OlderSoundRecord& record, const uint8_t* bytes, int32_t length)
{
    OlderSoundRecord::TagCollection& tag = record.id3v2;
    if (tag.done || !bytes || length <= 0)
        return false;
    if (tag.size == 0) {
        if (length <= 9)
            return false;
        Id3Reader reader;
        const int32_t header = reader.readHeader(bytes, length);
        if (header == -1 || reader.version() < 3)
            return false;
        // readHeader() gives 0 while the tag is still incomplete; tagSize() then works out the
        // full length from the header alone.
        const int32_t whole = header > 0 ? header : Id3Reader::tagSize(bytes, length);
        if (whole <= 0 || size_t(whole) > kLargestTag)
            return false;
        // The buffer grows as bytes arrive: a header alone claims nothing.
        tag.size = size_t(whole);
    }
    // Audio after the tag stays out: for a 3000-byte tag, a second chunk of 2048 bytes adds only
    // 952.
    const size_t wanted = std::min(tag.size - tag.bytes.size(), size_t(length));
    tag.bytes.insert(tag.bytes.end(), bytes, bytes + wanted);
    return tag.complete();
}

void Id3Collector::onSoundData(CorePlayer& player, ScriptObject& sound, const uint8_t* bytes, int32_t length,
                               int32_t stage, const uint8_t* embedded, int32_t embeddedLength)
{
    if (sound.kind() != ScriptObject::kSoundKind || !sound.nativeData())
        return;
    auto& record = *static_cast<OlderSoundRecord*>(sound.nativeData());
    // Tags the file's policy refused are neither kept nor announced.
    if (record.dataRefused)
        return;
    bool tagCompleted = false;
    bool trailerArrived = false;
    if ((stage == kFirst || stage == kOnly) && !record.id3v2.complete())
        tagCompleted = collectTag(record, bytes, length);
    // The trailer must lie whole in this chunk, because the end of an earlier chunk is not joined
    // to it.
    if ((stage == kOnly || stage == kLast) && record.id3v1.empty() && Id3Reader::hasTrailer(bytes, length)) {
        record.id3v1.assign(bytes + length - Id3Reader::kTrailerBytes, bytes + length);
        trailerArrived = true;
    }
    // Only a class that reads tags is told of them.
    ScriptObject* prototype = sound.getPrototype();
    if (!prototype || !prototype->findVariableByMovie(player.internAtom("id3")))
        return;
    if (embedded && embeddedLength > 0) {
        // An embedded sound's tags are only announced here; nothing is copied into the record.
        if (!record.id3v2.done && Id3Reader::tagVersion(embedded, embeddedLength) >= 3)
            tagCompleted = true;
        if (record.id3v1.empty() && Id3Reader::hasTrailer(embedded, embeddedLength))
            trailerArrived = true;
    }
    if (tagCompleted && !record.id3v2.done) {
        // Set before the script runs, so a call made from inside onID3 cannot announce the same
        // tag again. A tag and a trailer arriving together make one call.
        record.id3v2.done = true;
    } else {
        tagCompleted = false;
    }
    if (tagCompleted || trailerArrived)
        LegacyCallbacks::callByName(player, sound, "onID3", {ScriptAtom::fromBool(true)});
}

} // namespace coreplayer

// Feeds arbitrary bytes to the reader of shared-object messages, as a
// hostile server would send them. Beyond memory safety: every event lies
// inside the body, and a header and events written again from what was
// read read back the same. The first byte is the message type.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/storage/shared/SharedObjectMessage.h"

namespace {

using coreplayer::SharedObjectEventSpan;
using coreplayer::SharedObjectMessageHeader;
using coreplayer::SharedObjectMessageReader;
using coreplayer::SharedObjectMessageWriter;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct ReadEvent {
    uint8_t type;
    std::string body;
};

bool readAll(uint8_t type, const std::string& bytes, SharedObjectMessageHeader& header, std::vector<ReadEvent>& events)
{
    SharedObjectMessageReader reader(type, bytes);
    if (!reader.readHeader(header))
        return false;
    SharedObjectEventSpan event;
    while (reader.nextEvent(event)) {
        require(event.start <= event.end && event.end <= bytes.size());
        events.push_back({event.type, bytes.substr(event.start, event.end - event.start)});
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t type = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    SharedObjectMessageHeader header;
    std::vector<ReadEvent> events;
    if (!readAll(type, bytes, header, events))
        return 0;
    for (const ReadEvent& event : events) {
        size_t at = 0;
        std::string text;
        while (SharedObjectMessageReader::readText(event.body, at, event.body.size(), text))
            require(at <= event.body.size());
    }
    SharedObjectMessageWriter writer;
    require(writer.begin(SharedObjectMessageReader::isAmf3Type(type), header));
    for (const ReadEvent& event : events) {
        writer.beginEvent(event.type);
        writer.writeBytes(event.body);
        writer.endEvent();
    }
    SharedObjectMessageHeader again;
    std::vector<ReadEvent> reread;
    require(readAll(type, writer.bytes(), again, reread));
    require(again.name == header.name && again.version == header.version && again.flags == header.flags &&
            again.serverWord == header.serverWord);
    require(reread.size() == events.size());
    for (size_t i = 0; i < events.size(); ++i)
        require(reread[i].type == events[i].type && reread[i].body == events[i].body);
    return 0;
}

// The "onTextData" message of a 3GPP timed-text sample: its text, then one
// property or object per modifier box. Every byte of the sample is read,
// the last one too.

#include <algorithm>

#include "player/media/mp4/Mp4MovieReader.h"
#include "player/media/mp4/ScriptDataWriter.h"

namespace coreplayer {

namespace {

// Big-endian fields of a span that the caller has checked is long enough.
class FieldReader {
public:
    FieldReader(const uint8_t* data, int64_t length) : m_data(data), m_length(length) {}

    // Reads up to 4 bytes and moves past them: 0x01 0x2C gives 300. Nothing is checked here, so
    // the caller compares remaining() first.
    uint32_t take(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | m_data[m_at++];
        return value;
    }
    int64_t remaining() const { return m_length - m_at; }
    // The view points into the sample's own bytes and is valid only as long as they are.
    std::string_view text(int64_t length)
    {
        const std::string_view view(reinterpret_cast<const char*>(m_data + m_at), size_t(length));
        m_at += length;
        return view;
    }

private:
    const uint8_t* m_data;
    int64_t m_length;
    int64_t m_at = 0;
};

} // namespace

// Returns an empty vector for a track number out of range, a null sample or one shorter than its
// 2-byte text length. A malformed modifier box also gives up the whole message, with detach()
// called before the return.
std::vector<uint8_t> ScriptDataWriter::buildTextData(int32_t track, const uint8_t* sample, int64_t length)
{
    if (track < 0 || size_t(track) >= m_reader.tracks().size() || !sample || length < 2)
        return {};
    startMessage("onTextData", m_amf3);
    writeNumberProperty("trackid", track);
    // The text length is cut to what the sample holds: 4 bytes that declare 5 bytes of text give
    // 2. The loop below then starts at the sample's end and finds no boxes.
    const int64_t declared = int64_t(sample[0]) << 8 | sample[1];
    const int64_t textLength = std::min(declared, length - 2);
    writeStringProperty("text", std::string_view(reinterpret_cast<const char*>(sample + 2), size_t(textLength)));

    // Each turn handles one modifier box. Fewer than 8 bytes left over cannot hold a box header
    // and fail the message.
    for (int64_t at = 2 + textLength; at < length;) {
        if (length - at < 8) {
            detach();
            return {};
        }
        FieldReader header(sample + at, length - at);
        int64_t size = header.take(4);
        const uint32_t type = header.take(4);
        int64_t headerSize = 8;
        // A size of 1 means that the real size follows the type in 8 bytes, which makes the header
        // 16 bytes long.
        if (size == 1) {
            if (header.remaining() < 8) {
                detach();
                return {};
            }
            const uint64_t large = uint64_t(header.take(4)) << 32 | header.take(4);
            // A size beyond the signed range becomes 0, and a 0 from the long form fails the
            // message. A 0 in the short form ends the box list instead, and the message is
            // finished with what was written so far.
            size = large > uint64_t(INT64_MAX) ? 0 : int64_t(large);
            headerSize = 16;
            if (size == 0) {
                detach();
                return {};
            }
        }
        if (size == 0)
            break;
        // Also keeps the data length below from becoming negative.
        if (size < headerSize) {
            detach();
            return {};
        }
        // A box that claims more than the sample holds is cut: size 20 with 15 bytes left has 7
        // bytes of data, not 12. The check of its fields is left to writeTextModifier().
        const int64_t available = length - at - headerSize;
        const int64_t dataLength = std::min(size - headerSize, available);
        if (!writeTextModifier(type, sample + at + headerSize, dataLength)) {
            detach();
            return {};
        }
        // Limited to the bytes left, so that a huge size lands on the end of the sample and cannot
        // overflow the position.
        at += std::min(size, length - at);
    }
    return finishMessage();
}

// Writes one modifier box and returns false when its data is too short. In each case all length
// checks come before the first write, so a box that fails adds nothing of its own. Bytes after the
// known fields are ignored.
bool ScriptDataWriter::writeTextModifier(uint32_t type, const uint8_t* data, int64_t length)
{
    FieldReader fields(data, length);
    const double timeScale = double(m_reader.timeScale());
    // Counts from the current position, not from the start of the box, so it is asked again after
    // a count or length has been read.
    auto needs = [&](int64_t count) { return fields.remaining() >= count; };
    // Takes 4 bytes, which the caller has checked for. The fields are written in the order they
    // are stored, since each take() moves on.
    auto startAndEnd = [&] {
        writeNumberProperty("startchar", fields.take(2));
        writeNumberProperty("endchar", fields.take(2));
    };
    switch (type) {
    case mp4Code("styl"): {
        if (!needs(2))
            return false;
        const uint32_t count = fields.take(2);
        // An entry is 12 bytes: three 2-byte fields, two single bytes and a 4-byte colour. Two
        // entries need 24.
        if (!needs(int64_t(count) * 12))
            return false;
        // The count is given before the elements, so the loop must write exactly that many
        // objects.
        beginStrictArray("style", count);
        for (uint32_t i = 0; i < count; ++i) {
            beginObject({});
            startAndEnd();
            writeNumberProperty("fontid", fields.take(2));
            writeNumberProperty("facestyleflags", fields.take(1));
            writeNumberProperty("fontsize", fields.take(1));
            writeNumberProperty("textcolor", fields.take(4));
            endObject();
        }
        return true;
    }
    case mp4Code("hlit"):
    case mp4Code("blnk"):
        if (!needs(4))
            return false;
        beginObject(type == mp4Code("hlit") ? "highlight" : "blink");
        startAndEnd();
        endObject();
        return true;
    case mp4Code("hclr"):
        if (!needs(4))
            return false;
        writeNumberProperty("highlightcolor", fields.take(4));
        return true;
    case mp4Code("krok"): {
        if (!needs(6))
            return false;
        // Read before the object is begun, because the count after it still has to be checked.
        // With a time scale of 600, a stored 1500 is written as 2.5.
        const double start = fields.take(4) / timeScale;
        const uint32_t count = fields.take(2);
        // 8 bytes an entry: a 4-byte end time and two 2-byte character positions.
        if (!needs(int64_t(count) * 8))
            return false;
        beginObject("karaoke");
        writeNumberProperty("starttime", start);
        beginStrictArray("highlight", count);
        for (uint32_t i = 0; i < count; ++i) {
            beginObject({});
            writeNumberProperty("endtime", fields.take(4) / timeScale);
            startAndEnd();
            endObject();
        }
        endObject();
        return true;
    }
    case mp4Code("dlay"):
        if (!needs(4))
            return false;
        writeNumberProperty("scrolldelay", fields.take(4) / timeScale);
        return true;
    case mp4Code("href"): {
        // The two character positions and the byte with the URL's length.
        if (!needs(5))
            return false;
        const uint32_t start = fields.take(2);
        const uint32_t end = fields.take(2);
        const uint32_t urlLength = fields.take(1);
        // One more than the URL, for the length byte of the alt text behind it: a URL of 10 bytes
        // needs 11.
        if (!needs(int64_t(urlLength) + 1))
            return false;
        // Kept as a view until the alt text's length is checked too; only then is the object
        // begun.
        const std::string_view url = fields.text(urlLength);
        const uint32_t altLength = fields.take(1);
        if (!needs(altLength))
            return false;
        beginObject("hypertext");
        writeNumberProperty("startchar", start);
        writeNumberProperty("endchar", end);
        writeStringProperty("url", url);
        writeStringProperty("alt", fields.text(altLength));
        endObject();
        return true;
    }
    case mp4Code("tbox"):
        if (!needs(8))
            return false;
        beginObject("textbox");
        writeNumberProperty("top", fields.take(2));
        writeNumberProperty("left", fields.take(2));
        writeNumberProperty("bottom", fields.take(2));
        writeNumberProperty("right", fields.take(2));
        endObject();
        return true;
    case mp4Code("twrp"):
        if (!needs(1))
            return false;
        writeNumberProperty("wrapflag", fields.take(1));
        return true;
    case mp4Code("drpo"):
        if (!needs(4))
            return false;
        // The cast restores the sign that take() drops: 0xFFFE is written as -2, not 65534.
        writeNumberProperty("dropshadowoffsetx", int16_t(fields.take(2)));
        writeNumberProperty("dropshadowoffsety", int16_t(fields.take(2)));
        return true;
    case mp4Code("drpt"):
        if (!needs(2))
            return false;
        writeNumberProperty("dropshadowalpha", fields.take(2));
        return true;
    // An unknown box is no error: it writes nothing and the boxes after it are still read.
    default:
        return true;
    }
}

} // namespace coreplayer

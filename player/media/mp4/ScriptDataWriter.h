#pragma once

// Writes the script-data messages a NetStream delivers for an MP4 file, as
// an FLV stream's data messages would carry them: "onMetaData" from what
// the movie reader learnt, "onTextData" for a timed-text sample,
// "onImageData" for a picture sample and "onXMPData" for the XMP packet.
// Each body is an AMF0 handler name and an ECMA array of properties; with
// the AMF3 flag (the stream's object encoding is AMF3) it starts with a 0
// byte and byte arrays travel as AMF3 byte arrays. A builder answers an
// empty buffer when it makes no message.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace coreplayer {

class Mp4MovieReader;
struct Mp4Track;

class ScriptDataWriter {
public:
    ScriptDataWriter(const Mp4MovieReader& reader, bool amf3) : m_reader(reader), m_amf3(amf3) {}

    std::vector<uint8_t> buildMetaData();
    std::vector<uint8_t> buildTextData(int32_t track, const uint8_t* sample, int64_t length);
    std::vector<uint8_t> buildImageData(int32_t track, const uint8_t* image, int64_t length);
    std::vector<uint8_t> buildXMPData(bool amf3);

    // The writer's own steps.
    void begin();
    void writeByte(uint8_t value);
    // A property name: a 16-bit length and the bytes.
    void writeName(std::string_view name);
    // A string value: marker 2 and a 16-bit length, or 12 and a 32-bit
    // length from 65536 bytes on. Text marked FF FF is empty, text marked
    // FE FF is big-endian UTF-16 converted to UTF-8; other text ends at its
    // first NUL.
    void writeString(std::string_view text);
    void writeNumberProperty(std::string_view name, double value);
    // AMF3's variable-length integer; above 0x3FFFFFFF a single 0.
    void writeU29(uint32_t value);
    std::vector<uint8_t> detach();

    // A four-character code as text (a byte above 0x7F as UTF-8).
    static std::string fourCCText(uint32_t code);
    // A packed ISO 639-2/T language as three letters.
    static std::string languageText(uint16_t code);

private:
    void startMessage(std::string_view handler, bool amf3);
    std::vector<uint8_t> finishMessage();
    void writeNumber(double value);
    void writeStringProperty(std::string_view name, std::string_view text);
    void writeUint32(uint32_t value);
    void beginObject(std::string_view name);
    void endObject();
    void beginStrictArray(std::string_view name, uint32_t count);
    void writeByteArray(const uint8_t* bytes, size_t length);

    void writeCodecIds();
    void writeTrackProperties();
    void writeSeekPoints(const Mp4Track& track);
    void writeTags();
    void writeChapters();
    void writeDownloadRates();
    void writeTrackInfo();
    void writeTimedTextDescription(const struct Mp4SampleDescription& description);
    void writeSphericalVideo();
    // One modifier box of a timed-text sample; false when it is too short.
    bool writeTextModifier(uint32_t type, const uint8_t* data, int64_t length);

    const Mp4MovieReader& m_reader;
    bool m_amf3;
    std::vector<uint8_t> m_buffer;
};

} // namespace coreplayer

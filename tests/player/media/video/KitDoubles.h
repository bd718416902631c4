/*
 * Test kits put themselves in place of the installed kit when constructed and put the previous one
 * back when destroyed, so a test declares one as a local before it opens a decoder. Production
 * decoders then get their kit decoders from createDecoder, and what they ask ends up in vectors
 * that belong to the kit. The kit decoders hold those vectors by reference, so their recording
 * methods may run only while the kit is alive. Pictures come from StubPicture and never depend on
 * the bytes decoded.
 */
#pragma once

// Kits whose decoders record what the video decoders ask of them and give
// pictures of a chosen size.

#include <string>
#include <vector>

#include "player/media/video/DecodedPicture.h"
#include "player/media/video/SorensonKit.h"
#include "player/media/video/Vp6Kit.h"

namespace coreplayer::testing {

// Planes of up to 400 x 300, each byte its row's number.
class StubPicture : public DecodedPicture {
public:
    StubPicture() : y(400 * 300), u(200 * 150), v(200 * 150), a(400 * 300) {
        // A luma row is 400 bytes, so index 1200 lies in row 3 and holds 3. Rows from 256 on start
        // again at 0, because a byte holds no more.
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = a[i] = uint8_t(i / 400);
        // Chroma rows count from 100, and the last one, row 149, holds 249, so no chroma value
        // wraps.
        for (size_t i = 0; i < u.size(); ++i)
            u[i] = v[i] = uint8_t(i / 200 + 100);
    }
    bool getPlanes(YuvPlanes& planes) const override {
        // The pointers lead into this picture's own vectors and are good only while it lives.
        // Without alpha both the plane pointer and its stride are cleared.
        planes = {y.data(), u.data(), v.data(), withAlpha ? a.data() : nullptr, 400, 200, withAlpha ? 400 : 0};
        return true;
    }
    int32_t pictureWidth() const override { return width; }
    int32_t pictureHeight() const override { return height; }

    // The reported size may be changed freely up to 400 x 300; the planes and their strides stay
    // as built.
    int32_t width = 320;
    int32_t height = 240;
    bool withAlpha = false;
    std::vector<uint8_t> y, u, v, a;
};

class RecordingVp6Decoder : public Vp6KitDecoder {
public:
    RecordingVp6Decoder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void setPostProcessing(int32_t level) override { m_log.push_back(m_name + " post " + std::to_string(level)); }
    // Answers from the fields without reading the data. A codedWidth of 0 plays a key frame whose
    // size cannot be read.
    bool codedSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height) override {
        m_log.push_back(m_name + " size of " + std::to_string(length));
        width = codedWidth;
        height = codedHeight;
        return codedWidth > 0;
    }
    bool decode(const uint8_t* data, int32_t length) override {
        m_log.push_back(m_name + " decode " + std::to_string(length));
        return true;
    }
    void attachAlpha(Vp6KitDecoder* alpha) override { m_log.push_back(m_name + " attach"); }
    // The requested size goes only into the log; the picture keeps its own size and belongs to
    // this decoder.
    const DecodedPicture* outputPicture(int32_t width, int32_t height) override {
        m_log.push_back(m_name + " picture " + std::to_string(width) + "x" + std::to_string(height));
        return &picture;
    }

    int32_t codedWidth = 320;
    int32_t codedHeight = 240;
    StubPicture picture;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class RecordingVp6Kit : public Vp6Kit {
public:
    RecordingVp6Kit() { m_previous = Vp6Kit::install(this); }
    ~RecordingVp6Kit() override { Vp6Kit::install(m_previous); }
    Vp6KitDecoder* createDecoder() override {
        ++created;
        // Every decoder after the first is named "second". The kit keeps no pointer to what it
        // makes, so the caller has to delete it.
        auto* decoder = new RecordingVp6Decoder(log, created == 1 ? "first" : "second");
        // Copied once, at creation: a test has to set the kit's codedWidth before the decoder
        // under test asks for a kit decoder.
        decoder->codedWidth = codedWidth;
        return decoder;
    }

    std::vector<std::string> log;
    int32_t created = 0;
    int32_t codedWidth = 320;

private:
    Vp6Kit* m_previous;
};

// Sorenson decoders that take every picture whose header parses.
class RecordingSorensonDecoder : public SorensonKitDecoder {
public:
    RecordingSorensonDecoder(std::vector<int32_t>& levels, int32_t width, int32_t height)
        : m_levels(levels), m_width(width), m_height(height) {}
    // Defined in VideoDecodersTest.cpp. It compares the parsed size with the one given to the
    // constructor, which never changes.
    int32_t decode(const uint8_t* data, int32_t length) override;
    bool picture(YuvPlanes& planes) const override { return m_picture.getPlanes(planes); }
    bool setDeblocking(int32_t level) override {
        // Recorded before the range check, so a level that is refused shows up in the list too.
        m_levels.push_back(level);
        return level >= 0 && level <= 2;
    }

private:
    std::vector<int32_t>& m_levels;
    int32_t m_width, m_height;
    StubPicture m_picture;
};

class RecordingSorensonKit : public SorensonKit {
public:
    RecordingSorensonKit() { m_previous = SorensonKit::install(this); }
    ~RecordingSorensonKit() override { SorensonKit::install(m_previous); }
    SorensonKitDecoder* createDecoder(int32_t width, int32_t height) override {
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
        return new RecordingSorensonDecoder(levels, width, height);
    }
    // Counts up and down, so it is back at 0 once each acquire has had its release.
    void acquireSharedTables() override { ++tableUsers; }
    void releaseSharedTables() override { --tableUsers; }
    // Gives up one hold and answers how many are left; at 0 it stays at 0.
    int32_t releaseSharedBuffers() override { return bufferHolds > 0 ? --bufferHolds : bufferHolds; }

    std::vector<std::string> sizes;
    std::vector<int32_t> levels;
    int32_t tableUsers = 0;
    int32_t bufferHolds = 0;

private:
    SorensonKit* m_previous;
};

} // namespace coreplayer::testing

#pragma once

// One libavcodec decoder with the packet it is fed through and the frame it
// answers into, made and freed together. The platform's kits decode through
// it; each one configures the context its codec needs. The libraries are
// opened by the first session that opens (AvCodecLibrary).

#include <cstdint>
#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace coreplayer {

class AvCodecLibrary;

class AvCodecSession {
public:
    AvCodecSession() = default;
    ~AvCodecSession() { close(); }
    AvCodecSession(const AvCodecSession&) = delete;
    AvCodecSession& operator=(const AvCodecSession&) = delete;

    // Opens the decoder of the codec id (an AVCodecID) after `configure` has
    // set the context's fields, through the library it is given; missing
    // libraries, a configuration answering false, or anything libavcodec
    // refuses, leave the session closed.
    bool open(int32_t codecId, const std::function<bool(AVCodecContext&, const AvCodecLibrary&)>& configure);
    void close();
    bool isOpen() const { return m_context != nullptr; }
    // The open decoder's context, for settings changed between packets.
    AVCodecContext* context() { return m_context; }

    // Sends one packet, copied first: libavcodec reads its input with
    // padding past the end.
    bool send(const uint8_t* data, int32_t length);
    // The next decoded frame, held until the next `receive`; null when the
    // decoder has none.
    AVFrame* receive();

private:
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};

} // namespace coreplayer

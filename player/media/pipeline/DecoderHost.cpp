/*
 * Relays a decoder's reports to the sink, when one is set, after merging, storing or filtering
 * them.
 */
#include "player/media/pipeline/DecoderHost.h"

#include "player/media/pipeline/StreamDecodePipeline.h"

namespace coreplayer {

// A zero keeps the last value: after 3 and 7, a report of 5 and 0 goes out as 5 and 7.
void DecoderHost::mediaInfo(int32_t valueA, int32_t valueB) {
    if (!valueA)
        valueA = m_valueA;
    if (!valueB)
        valueB = m_valueB;
    m_valueA = valueA;
    m_valueB = valueB;
    if (m_sink)
        m_sink->mediaInfo(valueA, valueB);
}

void DecoderHost::decoderError(int32_t type, int32_t code) {
    if (type == 8)
        m_audioError = code;
    else
        m_videoError = code;
}

void DecoderHost::videoEnded() {
    if (m_sink && m_pipeline.endOfDataSignalled())
        m_sink->videoEnded();
}

void DecoderHost::flushFrames() {
    m_pipeline.flushFrameQueue();
    if (m_sink)
        m_sink->flushFrames();
}

} // namespace coreplayer

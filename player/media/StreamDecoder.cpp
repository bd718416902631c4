/*
 * Ends a decoder's life at its last reference and gives the base class neutral answers: the
 * defaults ignore their arguments and return 0, so a feed that is not overridden leaves the
 * message's reference with the caller.
 */
#include "player/media/StreamDecoder.h"

namespace coreplayer {

void StreamDecoder::release() {
    // Acquire-release order makes other threads' writes before their release visible to the
    // deletion.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int32_t StreamDecoder::query(int32_t pair[2]) {
    return 0;
}

int32_t StreamDecoder::open(const StreamFormatRecord& format, StreamFormatRecord* output) {
    return 0;
}

int32_t StreamDecoder::checkFormat(const StreamFormatRecord& format, StreamFormatRecord* output) {
    return 0;
}

int32_t StreamDecoder::feed(StreamSample* message) {
    return 0;
}

int32_t StreamDecoder::setFlags(uint64_t flags) {
    return 0;
}

int32_t StreamDecoder::takeOutput(void* destination) {
    return 0;
}

int32_t StreamDecoder::getComponentInfo(std::string& info) {
    return 0;
}

int32_t StreamDecoder::readSamples(void* destination) {
    return 0;
}

} // namespace coreplayer

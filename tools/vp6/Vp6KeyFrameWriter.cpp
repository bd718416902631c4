#include "tools/vp6/Vp6KeyFrameWriter.h"

#include <stdexcept>

namespace vp6write {

namespace {

constexpr int kVersion = 8;
constexpr int kAdvancedProfile = 3;
// The decisions before the first macroblock: the scaling mode (2), the
// filter mode (up to 2) and selection (4), the Huffman flag, and the model
// updates: DC (2 x 11), the reorder flag, runs (2 x 14), AC (3 x 2 x 6 x 11).
constexpr size_t kHeaderDecisions = 2 + 2 + 4 + 1 + 22 + 1 + 28 + 396;
// Per block: no coefficient at the DC, then the end of the block.
constexpr size_t kBlockDecisions = 2;
constexpr size_t kBlocksPerMacroblock = 6;
// Bytes the range decoder reads ahead of its decisions.
constexpr size_t kReadAhead = 8;

} // namespace

std::vector<uint8_t> keyFrame(const KeyFrame& frame)
{
    if (frame.columns < 1 || frame.columns > 255 || frame.rows < 1 || frame.rows > 255 || frame.quantizer < 0
        || frame.quantizer > 63)
        throw std::invalid_argument("a VP6 key frame has 1 to 255 macroblock rows and columns and a quantizer of 0 to 63");
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(frame.quantizer << 1));
    out.push_back(static_cast<uint8_t>(kVersion << 3 | kAdvancedProfile << 1));
    out.push_back(static_cast<uint8_t>(frame.rows));
    out.push_back(static_cast<uint8_t>(frame.columns));
    out.push_back(static_cast<uint8_t>(frame.rows));
    out.push_back(static_cast<uint8_t>(frame.columns));
    const size_t macroblocks = size_t(frame.columns) * size_t(frame.rows);
    out.resize(out.size() + kHeaderDecisions + macroblocks * kBlocksPerMacroblock * kBlockDecisions + kReadAhead, 0);
    return out;
}

std::vector<uint8_t> keyFrameWithAlpha(const KeyFrame& frame)
{
    const std::vector<uint8_t> picture = keyFrame(frame);
    std::vector<uint8_t> out;
    const size_t length = picture.size();
    out.push_back(static_cast<uint8_t>(length >> 16));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), picture.begin(), picture.end());
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

} // namespace vp6write

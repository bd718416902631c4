#pragma once

// The parameters of one filter as the kinds' kernels on both renderers read
// them; a BitmapFilter holds one for its kind.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace coreplayer {

class BitmapDataCore;
class ShaderProgram;

struct FilterRecord {
    enum Kind : int32_t {
        kDropShadow = 0,
        kBlur = 1,
        kGlow = 2,
        kBevel = 3,
        kGradientGlow = 4,
        kConvolution = 5,
        kColorMatrix = 6,
        kGradientBevel = 7,
        kDisplacementMap = 8,
        kShader = 10,
    };
    enum DisplacementMode : int32_t { kWrap = 0, kClamp = 1, kIgnore = 2, kColor = 3 };
    // Channels a displacement component names.
    enum Channel : int32_t { kRed = 1, kGreen = 2, kBlue = 4, kAlpha = 8 };
    static constexpr int32_t kMaxGradientEntries = 16;
    // The largest side of a convolution matrix.
    static constexpr int32_t kMaxMatrixSide = 15;
    static constexpr double kMaxBlur = 255.0;
    static constexpr float kMaxDisplacementScale = 65535.0f;

    int32_t kind = kBlur;

    // Colour matrix: four rows of five, the fifth an offset in 0..255.
    std::array<float, 20> colorMatrix{};

    // Convolution.
    int32_t matrixX = 0;
    int32_t matrixY = 0;
    std::vector<float> matrix;
    float divisor = 1.0f;
    float bias = 0.0f;
    bool preserveAlpha = true;
    bool clamp = true;
    uint32_t defaultColor = 0;

    // Displacement map; a filter holds its record's map.
    BitmapDataCore* map = nullptr;
    int32_t mapPointX = 0;
    int32_t mapPointY = 0;
    int32_t componentX = 0;
    int32_t componentY = 0;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    int32_t mode = kWrap;
    uint32_t color = 0;
    uint32_t premultipliedColor = 0;
    int32_t maxDisplacementX = 0;
    int32_t maxDisplacementY = 0;
    bool scanned = false;

    // Blur and the shadow family.
    double blurX = 4.0;
    double blurY = 4.0;
    int32_t quality = 1;
    uint32_t highlightColor = 0;
    // 8.8 fixed: 256 is 1.0.
    int32_t strength = 256;
    double angle = 0.0;
    double distance = 0.0;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = true;
    bool twoSided = false;
    bool onTop = false;
    int32_t gradientCount = 0;
    std::array<uint8_t, kMaxGradientEntries> gradientRatios{};
    std::array<uint32_t, kMaxGradientEntries> gradientColors{};

    // Shader filter: the script shader it was given, which only tells two
    // filters apart and is never followed; how many pixels the filtered
    // area grows on each side; and the program it runs, shared with every
    // copy of the record, so a clone runs what its original runs.
    const void* shader = nullptr;
    int32_t leftExtension = 0;
    int32_t rightExtension = 0;
    int32_t topExtension = 0;
    int32_t bottomExtension = 0;
    std::shared_ptr<const ShaderProgram> program;

    int32_t elementCount() const { return int32_t(matrix.size()); }
};

// How far quality box passes reach, relative to one box width.
float blurQualityFactor(int32_t quality);

// The 8-bit channel a displacement component names; 128, which moves
// nothing, for a component naming none.
uint8_t displacementChannel(uint32_t argb, int32_t component);

// Once per record: the largest |channel - 128| of the map's straight
// channels that the two components name (0 for a component naming none).
void scanDisplacementMap(FilterRecord& record);

} // namespace coreplayer

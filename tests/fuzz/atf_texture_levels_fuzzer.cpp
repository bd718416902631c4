// An ATF container decoded into a device texture as a compressed upload
// does it: the first bytes choose the texture (2D or cube, format, size,
// whether it has storage), the device's compressed families and its
// strict switches; the rest is the container. Every level the upload hands
// the texture is read whole, rows times row bytes, so that a level shorter
// than its rows say is found. Declared sides above 256 are left out, as in
// the reader's target: their zero-filled output alone outlasts the time-out.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "JxrLeakSuppressions.h"
#include "player/gpu/device3d/AtfTextureLevels.h"
#include "player/gpu/device3d/Context3DDeviceNull.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace {

using namespace coreplayer;

constexpr size_t kPrefix = 3;
constexpr int32_t kMaxLog2Side = 8;
constexpr int32_t kFormats[8] = {device3d::kBgra,           device3d::kCompressed,       device3d::kCompressedAlpha,
                                 device3d::kBgrPacked565,   device3d::kBgraPacked4444,   device3d::kCompressedSrgb,
                                 device3d::kCompressedAlphaSrgb, device3d::kCompressedYCoCgAlpha};

// Reads every byte of a level as a device upload would.
uint32_t readLevel(const TextureUploadSource& source)
{
    const bool blocks = device3d::textureFormat(source.sourceFormat).blockSize > 1;
    const int32_t rows = blocks ? std::max((source.height + 3) / 4, 1) : source.height;
    const size_t bytes = size_t(source.rowBytes) * size_t(std::max(rows, 0));
    return std::accumulate(source.pixels, source.pixels + bytes, uint32_t(0));
}

template <typename Base>
class ReadingTexture final : public Base {
public:
    using Base::Base;
    bool isValid() const override { return stored && Base::isValid(); }
    bool uploadFrom(const TextureUploadSource& source, int32_t, int32_t) override
    {
        sum += readLevel(source);
        return true;
    }
    bool stored = false;
    uint32_t sum = 0;
};

bool smallEnough(const uint8_t* data, size_t size)
{
    if (size < 7)
        return true;
    const size_t sides = data[6] == 0xff ? 13 : 7;
    return size < sides + 2 || (data[sides] <= kMaxLog2Side && data[sides + 1] <= kMaxLog2Side);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPrefix || !smallEnough(data + kPrefix, size - kPrefix))
        return 0;
    const uint8_t choice = data[0];
    const uint8_t support = data[1];
    const int32_t width = 1 << (data[2] & 0x7);
    const int32_t height = 1 << (data[2] >> 3 & 0x7);
    const bool cube = choice & 1;
    const int32_t format = kFormats[choice >> 1 & 7];
    Context3DDeviceNull device;
    Context3DCompatibility switches;
    switches.strictTextureFormats = choice & 0x10;
    switches.strictMipLevels = choice & 0x20;
    device.setCompatibility(switches);
    const uint8_t* container = data + kPrefix;
    const size_t length = size - kPrefix;
    const uint8_t version = length > 7 && container[6] == 0xff ? container[7] : 0;
    if (cube) {
        auto* texture = new ReadingTexture<DeviceCubeTexture>(&device, format, false, 0);
        texture->setSize(width);
        texture->stored = choice & 0x40;
        atf_levels::decodeAndUpload(device, *texture, support, version, 66, container, length, nullptr);
        texture->release();
    } else {
        auto* texture = new ReadingTexture<DeviceTexture>(&device, format, false, 0);
        texture->setSize(width, height);
        texture->stored = choice & 0x40;
        atf_levels::decodeAndUpload(device, *texture, support, version, 66, container, length, nullptr);
        texture->release();
    }
    return 0;
}

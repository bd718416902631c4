#pragma once

// An ATF container into a device texture: the GPU family chosen from the
// texture's storage or, for a new block texture, from the device's
// compressed families, the container decoded by an AtfReader, and every
// level of every face uploaded with its rows. The outcome says how it
// ended; the script natives turn it into their errors and states.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace coreplayer {

class AtfReader;
class Context3DDevice;
class DeviceTextureBase;
struct TextureUploadSource;

namespace atf_levels {

// Told of a full upload as the device sees it, so that the script side can
// record it: the bracket opened, each level (and face) with its rows after
// the device took or refused it and the bytes the level holds, the bracket
// closed.
class LevelUploadObserver {
public:
    virtual void begin() = 0;
    virtual void level(const TextureUploadSource& source, size_t bytes, int32_t level, int32_t face) = 0;
    virtual void end() = 0;

protected:
    ~LevelUploadObserver() = default;
};

enum class Outcome : int32_t {
    kUploaded,
    kDecodeFailed,
    kFormatMismatch,
    // A cube container whose faces are not square.
    kNotSquare,
    kSizeMismatch,
    kLevelTooLarge,
    // The device refused a level's pixels.
    kDeviceRefused,
};

// The texture's upload state for an outcome: 1 uploaded, 2 decode failed, 3
// mismatch (a refused level too), then for a 2D texture 4 size and 5 level;
// for a cube 4 not square, 5 size and 6 level.
int32_t uploadState(Outcome outcome, bool cube);

// The decoding half, which an upload worker runs: the family chosen and
// the container decoded into reader (kUploaded), which reads the bytes
// while it lives; else the failure, reader null. A texture with storage
// keeps its family: a container with no level in it is a mismatch.
Outcome decode(const Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
               uint8_t atfVersion, int32_t swfVersionCeiling, const uint8_t* data, size_t length,
               std::unique_ptr<AtfReader>& reader);
// The other half, on the player thread: every level of the decoded
// container into the texture, told to the observer when there is one.
Outcome uploadDecoded(Context3DDevice& device, DeviceTextureBase& texture, const AtfReader& reader,
                      LevelUploadObserver* observer);

// Decodes the container that starts the bytes for the texture, choosing the
// family from the texture's storage or, for a new one, from the device's
// compressed families, and uploads every level.
// The container version (0 for a short header) picks where the format byte
// is; the SWF version ceiling is the player's.
Outcome decodeAndUpload(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                        uint8_t atfVersion, int32_t swfVersionCeiling, const uint8_t* data, size_t length,
                        LevelUploadObserver* observer);

} // namespace atf_levels

} // namespace coreplayer

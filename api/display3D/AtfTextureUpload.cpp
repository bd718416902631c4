/*
 * Checks the header of a compressed texture container in a byte array, then has it decoded and its
 * levels uploaded. The synchronous path does this in one call, carrying errors as Failure values
 * so that local buffers are gone before anything is raised. The asynchronous path splits it:
 * prepare() copies the container on the player thread, decode() works on that copy on the upload
 * thread, and uploadLevels() finishes on the player thread. The steps share members without a
 * lock, so they must not overlap; the atomic state hands the result over.
 */
#include "api/display3D/AtfTextureUpload.h"

#include <vector>

#include "player/gpu/texture/AtfReader.h"

#include "api/display3D/Context3DScriptErrors.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "api/display3D/TextureUploads.h"
#include "player/gpu/device3d/AtfTextureLevels.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "vm/builtins/bytes/ByteArray.h"

namespace coreplayer::api::atf_upload {

using Kind = Context3DErrorSink::Kind;
using atf_levels::Outcome;

namespace {

constexpr int32_t kErrBadInputSize = 3669;
constexpr int32_t kErrMipLevelTooLarge = 3674;
constexpr int32_t kErrFormatMismatch = 3675;
constexpr int32_t kErrDecodingFailed = 3677;
constexpr int32_t kErrNotSquare = 3678;
constexpr int32_t kErrSizeMismatch = 3679;

// Below this ceiling an extended header is refused with 3677.
constexpr int32_t kFirstExtendedHeaderVersion = 30;
// Up to this ceiling a container version above 2 is refused: version 3 fails at 45 and passes at
// 46.
constexpr int32_t kLastVersion2Ceiling = 45;

// An error to raise once the work is gone; id 0 for none.
struct Failure {
    Kind kind = Context3DErrorSink::kError;
    int32_t id = 0;
};

constexpr Failure kNoFailure{};
constexpr Failure rangeFailure(int32_t id) { return {Context3DErrorSink::kRangeError, id}; }
constexpr Failure argumentFailure(int32_t id) { return {Context3DErrorSink::kArgumentError, id}; }

uint32_t bigEndian(const uint8_t* bytes, int32_t width)
{
    // The first byte ends up highest: 00 01 02 with width 3 gives 258. A width above 4 would push
    // the leading bytes out of the value.
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The header of the container the bytes start with: a failure, else the
// container version (0 for the short header) in version.
Failure checkHeader(const uint8_t* bytes, size_t available, uint32_t offset, uint8_t& version)
{
    // The short header's length is read from bytes 3 to 5 without a further check, so callers must
    // supply at least 6 bytes, as readContainer() requests.
    if (available < 3 || bytes[0] != 'A' || bytes[1] != 'T' || bytes[2] != 'F')
        return argumentFailure(kErrDecodingFailed);
    // A sixth byte past the array reads as no extended header.
    const bool extended = available > 6 && bytes[6] == 0xff;
    uint64_t container = 0;
    if (extended) {
        const int32_t ceiling = Context3DScriptErrors::swfVersionCeiling();
        if (ceiling < kFirstExtendedHeaderVersion)
            return argumentFailure(kErrDecodingFailed);
        // The version and length words must be there before they are read.
        if (available < 12)
            return rangeFailure(kErrBadInputSize);
        version = bytes[7];
        if (version > 2 && ceiling <= kLastVersion2Ceiling)
            return argumentFailure(kErrDecodingFailed);
        container = 12 + uint64_t(bigEndian(bytes + 8, 4));
        // The container's end must fit 32 bits. This comes before the size check, so offset 16
        // with a container of 0xfffffff8 bytes fails with 3677, not 3669.
        if (uint64_t(offset) + container > 0xffffffffu)
            return rangeFailure(kErrDecodingFailed);
    } else {
        version = 0;
        // The short header is 6 bytes, so a length of 00 01 00 makes a container of 262 bytes.
        container = 6 + uint64_t(bigEndian(bytes + 3, 3));
    }
    // Only a shortage fails; bytes after the container's end are accepted.
    if (container > available)
        return rangeFailure(kErrBadInputSize);
    return kNoFailure;
}

Failure failureOf(Outcome outcome, const Context3DDevice& device)
{
    switch (outcome) {
    case Outcome::kDecodeFailed:
        return argumentFailure(kErrDecodingFailed);
    case Outcome::kFormatMismatch:
        return argumentFailure(kErrFormatMismatch);
    case Outcome::kNotSquare:
        return argumentFailure(kErrNotSquare);
    case Outcome::kSizeMismatch:
        return argumentFailure(kErrSizeMismatch);
    case Outcome::kLevelTooLarge:
        return argumentFailure(kErrMipLevelTooLarge);
    case Outcome::kDeviceRefused:
        // Without strict formats a refusal is no script error here. The outcome still tells
        // uploadFromArray() to report it.
        return device.compatibility().strictTextureFormats ? argumentFailure(kErrFormatMismatch) : kNoFailure;
    default:
        return kNoFailure;
    }
}

// The container at the offset with its header checked: its bytes (a
// shared array's in copy) and how many are there, and its version.
Failure readContainer(razuvez::ByteArray& array, uint32_t offset, std::vector<uint8_t>& copy, const uint8_t*& bytes,
                      size_t& available, uint8_t& version)
{
    bytes = uploadBytesOf(array, offset, 6, copy);
    if (!bytes)
        return rangeFailure(kErrBadInputSize);
    // An unshared array counts from the offset to its end, so 100 bytes at offset 40 leave 60
    // available.
    available = array.isShared() ? copy.size() : size_t(array.length() - offset);
    return checkHeader(bytes, available, offset, version);
}

// The header checked, the container decoded and uploaded, all of it on the
// heap gone before the failure, if any, is raised.
Failure uploadContainer(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                        razuvez::ByteArray& array, uint32_t offset, std::atomic<int32_t>& state,
                        atf_levels::LevelUploadObserver& observer, Outcome& outcome)
{
    std::vector<uint8_t> copy;
    const uint8_t* bytes = nullptr;
    size_t available = 0;
    uint8_t version = 0;
    const Failure header = readContainer(array, offset, copy, bytes, available, version);
    if (header.id != 0)
        return header;
    // A header failure has returned by now with the state unchanged; from here on the state
    // follows this upload.
    state.store(1, std::memory_order_release);
    outcome = atf_levels::decodeAndUpload(device, texture, compressionSupport, version,
                                          Context3DScriptErrors::swfVersionCeiling(), bytes, available, &observer);
    const bool cube = texture.kind() == device3d::kKindCubeTexture;
    state.store(atf_levels::uploadState(outcome, cube), std::memory_order_release);
    return failureOf(outcome, device);
}

void checkOffset(const razuvez::ByteArray& array, uint32_t offset, razuvez::MethodEnv* env)
{
    // Six bytes is the short header. With a length of 10, offset 4 passes and offset 5 is refused,
    // as is an offset that is negative when read as signed.
    if (int32_t(offset) < 0 || uint64_t(array.length()) < uint64_t(offset) + 6)
        raiseBadInputSize(env);
}

// Copies what the upload thread decodes, the header's failure if any.
Failure copyContainer(razuvez::ByteArray& array, uint32_t offset, std::vector<uint8_t>& container,
                      uint8_t& version)
{
    std::vector<uint8_t> copy;
    const uint8_t* bytes = nullptr;
    size_t available = 0;
    const Failure header = readContainer(array, offset, copy, bytes, available, version);
    // Everything available is copied, including bytes past the container's end; a bad header
    // leaves the target untouched.
    if (header.id == 0)
        container.assign(bytes, bytes + available);
    return header;
}

} // namespace

void uploadFromArray(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                     razuvez::ByteArray& array, uint32_t offset, std::atomic<int32_t>& state,
                     atf_levels::LevelUploadObserver& observer, razuvez::MethodEnv* env)
{
    checkOffset(array, offset, env);
    Outcome outcome = Outcome::kUploaded;
    const Failure failure =
        uploadContainer(device, texture, compressionSupport, array, offset, state, observer, outcome);
    if (failure.id != 0)
        Context3DScriptErrors(env).raise(failure.kind, failure.id, {});
    // Reached with a refusal only when formats are not strict, because the strict case has raised
    // above.
    if (outcome == Outcome::kDeviceRefused)
        texture_uploads::reportUpload(device, false, "uploadCompressedTextureFromByteArray", env);
}

AsyncUpload::AsyncUpload() = default;
AsyncUpload::~AsyncUpload() = default;

int32_t AsyncUpload::waitingState(bool cube)
{
    // The value must not clash with an outcome of the same kind of texture: 6 is already an error
    // state for a cube, hence its 7.
    return cube ? 7 : 6;
}

void AsyncUpload::prepare(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                          razuvez::ByteArray& array, uint32_t offset, std::atomic<int32_t>& state,
                          razuvez::MethodEnv* env)
{
    // The earlier data goes first, so an error raised below leaves no old container held.
    release();
    checkOffset(array, offset, env);
    uint8_t version = 0;
    const Failure header = copyContainer(array, offset, m_container, version);
    if (header.id != 0)
        Context3DScriptErrors(env).raise(header.kind, header.id, {});
    // These pointers are not owned. The device, the texture and the state cell must stay alive
    // until the worker has ended.
    m_device = &device;
    m_texture = &texture;
    m_compressionSupport = compressionSupport;
    m_version = version;
    // Kept in a member so that decode() finds its input on the upload thread without asking for
    // the ceiling there.
    m_swfVersionCeiling = Context3DScriptErrors::swfVersionCeiling();
    m_state = &state;
}

void AsyncUpload::decode(void* self)
{
    auto* upload = static_cast<AsyncUpload*>(self);
    const bool cube = upload->m_texture->kind() == device3d::kKindCubeTexture;
    const Outcome outcome =
        atf_levels::decode(*upload->m_device, *upload->m_texture, upload->m_compressionSupport, upload->m_version,
                           upload->m_swfVersionCeiling, upload->m_container.data(), upload->m_container.size(),
                           upload->m_reader);
    // A failed container is of no more use; a decoded one stays with m_reader until release().
    if (outcome != Outcome::kUploaded)
        upload->m_container.clear();
    // This store comes last: a player thread that loads the state with acquire then sees the
    // finished m_reader. Nothing in the object may be touched by the decode after it.
    upload->m_state->store(outcome == Outcome::kUploaded ? waitingState(cube) : atf_levels::uploadState(outcome, cube),
                           std::memory_order_release);
}

int32_t AsyncUpload::uploadLevels(Context3DDevice& device, atf_levels::LevelUploadObserver& observer, bool& refused)
{
    const bool cube = m_texture->kind() == device3d::kKindCubeTexture;
    // Stands when no reader is left, as after settle() dropped the decoded data, so the upload
    // ends as a decoding failure.
    Outcome outcome = Outcome::kDecodeFailed;
    if (m_reader)
        outcome = atf_levels::uploadDecoded(device, *m_texture, *m_reader, &observer);
    release();
    // Content takes a level the device refused as uploaded unless formats
    // are strict, as a synchronous upload does.
    refused = outcome == Outcome::kDeviceRefused && !device.compatibility().strictTextureFormats;
    // A tolerated refusal answers 1, the state that leads to "textureReady"; the caller logs it
    // through refused.
    return refused ? 1 : atf_levels::uploadState(outcome, cube);
}

void AsyncUpload::release()
{
    m_reader.reset();
    m_container.clear();
    // clear() alone would keep the capacity, and this object lives on with its texture, so the
    // memory is asked back.
    m_container.shrink_to_fit();
}

} // namespace coreplayer::api::atf_upload

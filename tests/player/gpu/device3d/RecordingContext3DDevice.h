#pragma once

// A back end that draws nothing: it checks and logs each command as a GL
// back end would run it, makes plain resources with storage, and answers
// the limits a test sets. Its framebuffers log what is attached to them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/Context3DErrorSink.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "player/gpu/device3d/Context3DValidation.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceRectangleTexture.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3d/DeviceVertexBuffer.h"
#include "player/gpu/device3d/DeviceVideoTexture.h"
#include "player/media/component/VideoOutputTargets.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::testing3d {

inline constexpr float kUnitScale[2] = {1.0f, 1.0f};

// Each line a framebuffer call, "attach 7/0" naming the texture id and
// surface.
using CallLog = std::vector<std::string>;

class RecordingFramebuffer final : public DeviceFramebuffer {
public:
    // The log outlives the device, whose framebuffers its teardown destroys.
    RecordingFramebuffer(std::shared_ptr<CallLog> log, std::string name) : m_log(std::move(log)), m_name(std::move(name))
    {
    }
    ~RecordingFramebuffer() override { m_log->push_back(m_name + " destroyed"); }

    bool isCompatible(const FramebufferShape& shape) const override { return m_configured && shape == m_shape; }
    bool configure(const FramebufferShape& shape, bool isBackBuffer) override
    {
        m_log->push_back(m_name + " configure " + std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                        (isBackBuffer ? " back" : ""));
        m_shape = shape;
        m_configured = true;
        return true;
    }
    void attachTexture(DeviceTextureBase* texture, int32_t surface) override { note("attach", texture, surface, 0); }
    void detachTexture(DeviceTextureBase* texture, int32_t surface) override { note("detach", texture, surface, 0); }
    void attachOutput(DeviceTextureBase* texture, int32_t surface, int32_t output) override
    {
        note("attach", texture, surface, output);
    }
    void detachOutput(DeviceTextureBase* texture, int32_t surface, int32_t output) override
    {
        note("detach", texture, surface, output);
    }

    const std::string& name() const { return m_name; }

private:
    void note(const char* what, DeviceTextureBase* texture, int32_t surface, int32_t output)
    {
        m_log->push_back(m_name + " " + what + " " + std::to_string(texture->id()) + "/" + std::to_string(surface) +
                        (output ? " @" + std::to_string(output) : ""));
    }

    std::shared_ptr<CallLog> m_log;
    std::string m_name;
    FramebufferShape m_shape;
    bool m_configured = false;
};

// What a stored texture was given, one line an upload: "L<level> F<face>
// <w>x<h> row<bytes> fmt<format>" with " flip" when flipped, and "begin" and
// "end" for the full-upload brackets. first holds the first four bytes of
// the last upload.
struct TextureUploadLog {
    std::vector<std::string> lines;
    uint8_t first[4] = {};
    // Every upload fails, as a driver that refuses the pixels.
    bool fails = false;
    // An upload runs the heap out of memory, as an allocation past the
    // heap's limit would: the heap's abort, on the uploading thread.
    bool runsOutOfMemory = false;

    bool note(const TextureUploadSource& source, int32_t level, int32_t face)
    {
        if (runsOutOfMemory)
            TVgc::GCHeap::abortOutOfMemory();
        lines.push_back("L" + std::to_string(level) + " F" + std::to_string(face) + " " +
                        std::to_string(source.width) + "x" + std::to_string(source.height) + " row" +
                        std::to_string(source.rowBytes) + " fmt" + std::to_string(source.sourceFormat) +
                        (source.flip ? " flip" : "") + (source.contextCurrent ? " current" : ""));
        // A level may hold fewer than four bytes (a 1 x 1 level of 5-6-5).
        if (source.pixels)
            std::memcpy(first, source.pixels,
                        std::min<size_t>(sizeof first, size_t(source.rowBytes) * size_t(std::max(source.height, 0))));
        return !fails;
    }
};

// Textures whose storage a back end has made: sized, allocatable.
class StoredTexture final : public DeviceTexture {
public:
    StoredTexture(Context3DDevice* device, int32_t width, int32_t height, int32_t format, bool optimize,
                  int32_t streamingLevels)
        : DeviceTexture(device, format, optimize, streamingLevels)
    {
        setSize(width, height);
    }
    // Without storage until an upload succeeds, when the device made it so.
    bool isValid() const override { return hasStorage && DeviceTexture::isValid(); }
    bool allocate(bool, int32_t) override { return true; }
    void beginFullUpload() override { log.lines.push_back("begin"); }
    void endFullUpload() override { log.lines.push_back("end"); }
    bool uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face) override
    {
        if (!log.note(source, level, face))
            return false;
        hasStorage = true;
        markLevelUploaded();
        return true;
    }

    TextureUploadLog log;
    bool hasStorage = true;
};

class StoredCubeTexture final : public DeviceCubeTexture {
public:
    StoredCubeTexture(Context3DDevice* device, int32_t size, int32_t format, bool optimize, int32_t streamingLevels)
        : DeviceCubeTexture(device, format, optimize, streamingLevels)
    {
        setSize(size);
    }
    // Without storage until an upload succeeds, when the device made it so.
    bool isValid() const override { return hasStorage && DeviceCubeTexture::isValid(); }
    bool allocate(bool, int32_t) override { return true; }
    void beginFullUpload() override { log.lines.push_back("begin"); }
    void endFullUpload() override { log.lines.push_back("end"); }
    bool uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face) override
    {
        if (!log.note(source, level, face))
            return false;
        hasStorage = true;
        markLevelUploaded();
        return true;
    }

    TextureUploadLog log;
    bool hasStorage = true;
};

class StoredRectangleTexture final : public DeviceRectangleTexture {
public:
    StoredRectangleTexture(Context3DDevice* device, int32_t width, int32_t height, int32_t format, bool optimize)
        : DeviceRectangleTexture(device, format, optimize)
    {
        setSize(width, height);
    }
    bool allocate(bool, int32_t) override { return true; }
    bool uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face) override
    {
        return log.note(source, level, face);
    }

    TextureUploadLog log;
};

// A video texture whose frame surface keeps the size and first luma
// sample of the last picture committed into it, and may refuse to be made.
class StoredVideoTexture final : public DeviceVideoTexture, public VideoUploadTarget {
public:
    StoredVideoTexture(Context3DDevice* device, bool refusesSource)
        : DeviceVideoTexture(device), m_refusesSource(refusesSource)
    {
    }
    bool attachFrameSource() override
    {
        attached = !m_refusesSource;
        return attached;
    }
    void detachFrameSource() override { attached = false; }
    VideoUploadTarget* frameTarget() override { return attached ? this : nullptr; }
    bool frameAvailable() const override { return pictures > 0; }

    bool lock(const SoftwareVideoFrame*) override { return attached; }
    void uploadPlanes(const YuvPlanes& planes, int32_t, int32_t width, int32_t height) override
    {
        pictureWidth = width;
        pictureHeight = height;
        firstLuma = planes.y ? planes.y[0] : -1;
    }
    void commit() override
    {
        ++pictures;
        setFrameSize(pictureWidth, pictureHeight);
        markFrameDirty();
    }

    bool attached = false;
    int32_t pictures = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t firstLuma = -1;

private:
    bool m_refusesSource;
};

// Buffers that keep what was uploaded, element by element.
class StoredIndexBuffer final : public DeviceIndexBuffer {
public:
    StoredIndexBuffer(Context3DDevice* device, int32_t usage, int32_t count)
        : DeviceIndexBuffer(device, usage), indices(size_t(count))
    {
        setCount(count);
    }
    bool upload(const uint16_t* source, int32_t start, int32_t count) override
    {
        ++uploads;
        std::copy(source, source + count, indices.begin() + start);
        return true;
    }

    std::vector<uint16_t> indices;
    int32_t uploads = 0;
};

class StoredVertexBuffer final : public DeviceVertexBuffer {
public:
    StoredVertexBuffer(Context3DDevice* device, int32_t usage, int32_t instances, int32_t count, int32_t words)
        : DeviceVertexBuffer(device, usage, instances), words(size_t(count) * size_t(words))
    {
        setShape(count, words);
    }
    bool upload(const void* source, int32_t start, int32_t count) override
    {
        ++uploads;
        const size_t perVertex = size_t(dwordsPerVertex());
        std::memcpy(words.data() + size_t(start) * perVertex, source, size_t(count) * perVertex * 4);
        return true;
    }
    std::vector<float> words;
    int32_t uploads = 0;
};

// A program that checks its pair as a GL back end does before it writes
// GLSL: both programs validated for the device's profile, summarised and
// checked for linkage, the first error raised through the sink.
class CheckedProgram final : public DeviceProgram {
public:
    using DeviceProgram::DeviceProgram;

    bool upload(const uint8_t* vertex, size_t vertexLength, const uint8_t* fragment, size_t fragmentLength,
                Context3DErrorSink* errors) override
    {
        ++uploads;
        agal::AgalErrorReport report;
        agal::initAgalErrorReport(report, errors, false);
        const int32_t level = profileLevel(device()->profile());
        if (!agal::validateAgalProgram(fragment, fragmentLength, false, level, &report, "fragment") ||
            !agal::validateAgalProgram(vertex, vertexLength, false, level, &report, "vertex"))
            return false;
        agal::summarizeAgalProgram(vertex, vertexLength, vertexUsage);
        agal::summarizeAgalProgram(fragment, fragmentLength, fragmentUsage);
        return agal::checkAgalLinkage(fragmentUsage, vertexUsage, &report);
    }

    int32_t uploads = 0;
};

class RecordingContext3DDevice : public Context3DDevice {
public:
    struct Executed {
        int32_t command;
        int32_t numTriangles;
        int32_t firstIndex;
        bool drawn;
        bool framebufferChanged;
        std::string framebuffer;
    };

    explicit RecordingContext3DDevice(int32_t profile = device3d::kStandard) : Context3DDevice(profile)
    {
        adoptBackBufferFramebuffer(std::make_unique<RecordingFramebuffer>(m_log, "back"));
    }
    ~RecordingContext3DDevice() override
    {
        if (remainsAtDestruction)
            *remainsAtDestruction = {resources().size(), framebufferCount(), backBufferFramebuffer() != nullptr};
    }

    void setReadbackRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override
    {
        readback = {x, y, width, height};
    }
    void setReadbackPoint(uint32_t x, uint32_t y) override { readbackPoint = {x, y}; }

    // As a GL back end: the silent checks, the framebuffer, then the work.
    bool execute() override
    {
        DeviceRenderState& state = *executingState();
        const bool valid = context3d_validation::validateState(*this, state, nullptr);
        Executed entry{state.command, state.numTriangles, state.firstIndex, false, false, ""};
        if (valid && !context3d_validation::isNoOpCommand(state)) {
            bool changed = false;
            DeviceFramebuffer* framebuffer = selectFramebuffer(changed);
            entry.framebufferChanged = changed;
            entry.framebuffer = framebuffer ? static_cast<RecordingFramebuffer*>(framebuffer)->name() : "none";
            entry.drawn = framebuffer != nullptr;
            if (entry.drawn && state.command == device3d::kClear)
                markCleared();
        }
        executed.push_back(entry);
        return valid && !refuseCommands;
    }

    DeviceTexture* createTexture(int32_t width, int32_t height, int32_t format, bool optimize,
                                 int32_t streamingLevels) override
    {
        if (makesNothing)
            return nullptr;
        auto* made = new StoredTexture(this, width, height, format, optimize, streamingLevels);
        made->hasStorage = !texturesStartEmpty;
        return made;
    }
    DeviceCubeTexture* createCubeTexture(int32_t size, int32_t format, bool optimize, int32_t streamingLevels) override
    {
        if (makesNothing)
            return nullptr;
        auto* made = new StoredCubeTexture(this, size, format, optimize, streamingLevels);
        made->hasStorage = !texturesStartEmpty;
        return made;
    }
    DeviceRectangleTexture* createRectangleTexture(int32_t width, int32_t height, int32_t format,
                                                   bool optimize) override
    {
        if (makesNothing)
            return nullptr;
        return new StoredRectangleTexture(this, width, height, format, optimize);
    }
    DeviceVideoTexture* createVideoTexture() override
    {
        return makesNothing ? nullptr : new StoredVideoTexture(this, videoSourcesRefused);
    }
    DeviceProgram* createProgram() override { return makesNothing ? nullptr : new CheckedProgram(this); }
    DeviceIndexBuffer* createIndexBuffer(int32_t indexCount, int32_t bufferUsage) override
    {
        if (makesNothing)
            return nullptr;
        return new StoredIndexBuffer(this, bufferUsage, indexCount);
    }
    DeviceVertexBuffer* createVertexBuffer(int32_t numVertices, int32_t dwordsPerVertex, int32_t bufferUsage,
                                           int32_t instancesPerElement) override
    {
        if (makesNothing)
            return nullptr;
        return new StoredVertexBuffer(this, bufferUsage, instancesPerElement, numVertices, dwordsPerVertex);
    }
    bool present(View*) override { return true; }
    bool drawToBitmapData(PlatformBitmap&) override
    {
        ++readbacks;
        copiedRect = readback;
        copiedPoint = readbackPoint;
        return readbackSucceeds;
    }
    int32_t renderMode() const override { return 1; }
    void driverInfo(std::string& text) const override { text += "Recording"; }
    bool initialize() override { return initializes; }
    bool isContextLost() const override { return lost; }
    int32_t maxBackBufferSize() const override { return backBufferLimit; }
    uint32_t textureCompressionSupport() const override { return compressionSupport; }
    std::unique_ptr<DeviceFramebuffer> createFramebuffer(bool) override
    {
        return std::make_unique<RecordingFramebuffer>(m_log, "fb" + std::to_string(++framebuffersMade));
    }

private:
    std::shared_ptr<CallLog> m_log = std::make_shared<CallLog>();

public:
    // What the base still held when this back end's destructor ran.
    struct Remains {
        size_t resources = 0;
        int32_t framebuffers = 0;
        bool backBufferFramebuffer = false;
        bool operator==(const Remains&) const = default;
    };
    Remains* remainsAtDestruction = nullptr;
    std::vector<Executed> executed;
    CallLog& framebufferLog = *m_log;
    int32_t framebuffersMade = 0;
    int32_t backBufferLimit = 2048;
    // The compressed families the device answers it takes (0x01 DXT1 ... 0x80 ETC2 with alpha).
    uint32_t compressionSupport = 0;
    // 2D and cube textures get their storage at their first upload, not at creation.
    bool texturesStartEmpty = false;
    bool readbackSucceeds = true;
    bool initializes = true;
    // The driver's context is gone, as a present finds it.
    bool lost = false;
    // Every creator fails as a driver out of memory would.
    bool makesNothing = false;
    // Video textures are made without a frame surface for a source.
    bool videoSourcesRefused = false;
    // Every command fails as a lost driver's would, its checks passing.
    bool refuseCommands = false;
    int32_t readbacks = 0;
    struct Rect {
        uint32_t x, y, width, height;
    } readback{};
    struct Point {
        uint32_t x, y;
    } readbackPoint{};
    // What the last readback was asked for.
    Rect copiedRect{};
    Point copiedPoint{};
};

// A raised script error as the tests see it: a C++ exception carrying the
// kind, id and arguments.
struct RaisedError {
    Context3DErrorSink::Kind kind;
    int32_t id;
    std::vector<std::string> arguments;

    std::string text() const
    {
        std::string out = std::to_string(id);
        for (const std::string& argument : arguments)
            out += " " + argument;
        return out;
    }
};

class ThrowingErrorSink final : public Context3DErrorSink {
public:
    [[noreturn]] void raise(Kind kind, int32_t id, std::initializer_list<std::string_view> arguments) override
    {
        RaisedError error{kind, id, {}};
        for (std::string_view argument : arguments)
            error.arguments.emplace_back(argument);
        throw error;
    }
    int32_t swfVersion() const override { return version; }

    int32_t version = 40;
};

// "ok", or the raised error's id and arguments.
template <typename Body>
std::string outcomeOf(Body body)
{
    try {
        body();
        return "ok";
    } catch (const RaisedError& error) {
        return error.text();
    }
}

class RecordingTelemetry final : public Context3DTelemetry {
public:
    bool isActive() const override { return active; }
    bool captures3D() const override { return capturing; }
    void sendMetric(int32_t id, const char* name, double value) override
    {
        metrics.push_back(std::to_string(id) + " " + name + " " + std::to_string(int64_t(value)));
    }
    void sendUInt(const char* name, uint32_t value) override
    {
        values.push_back(std::string(name) + " " + std::to_string(value));
    }
    void sendText(const char* name, const char* text) override { values.push_back(std::string(name) + " " + text); }
    uint64_t recordId(const void* object) const override { return uint64_t(reinterpret_cast<uintptr_t>(object)); }
    void sendRecord(const char* name, TelemetryRecord&) override { records.push_back(name); }

    bool active = true;
    bool capturing = true;
    std::vector<std::string> metrics;
    std::vector<std::string> values;
    std::vector<std::string> records;
};

} // namespace coreplayer::testing3d

/*
 * Gathers a command, its targets, shader inputs and pipeline settings in one struct. The enums
 * give values that its plain integer fields take, and the constants size its arrays. The defaults
 * describe a simple draw: the source replaces the destination, depth must be less, and nothing is
 * culled. The struct has no copy or destroy code of its own, so copying one copies the resource
 * pointers without touching their counts; whoever copies or drops a state must keep those counts
 * right.
 */
#pragma once

// One complete description of a clear or draw: what the script's setters
// recorded, which the back end carries out. Resource fields hold counted
// references (DeviceResource::addRef and release).

#include <cstdint>

namespace coreplayer {

class DeviceIndexBuffer;
class DeviceProgram;
class DeviceResource;
class DeviceTextureBase;
class DeviceVertexBuffer;

namespace device3d {

// The order matters: renderTargetsInUse compares with kStandardConstrained, so -1 to 2 get one
// slot and 3 to 6 get four.
enum Profile : int32_t {
    kProfileUnchosen = -1,
    kBaselineConstrained = 0,
    kBaseline = 1,
    kBaselineExtended = 2,
    kStandardConstrained = 3,
    kStandard = 4,
    kStandardExtended = 5,
    kEnhanced = 6,
};

enum Command : int32_t { kDraw = 0, kClear = 1 };

// Separate bits, to be ORed together: colour and stencil make 5.
enum ClearBits : uint8_t { kClearColor = 1, kClearDepth = 2, kClearStencil = 4, kClearAll = 7 };

enum Compare : int32_t { kAlways = 0, kNever, kLess, kLessEqual, kEqual, kGreaterEqual, kGreater, kNotEqual };
enum StencilAction : int32_t { kKeep = 0 };
enum TriangleFace : int32_t { kFaceNone = 0, kFaceFront = 1, kFaceBack = 2, kFaceFrontAndBack = 3 };
enum BlendFactor : int32_t { kBlendZero = 0, kBlendOne = 1 };
enum VertexFormat : int32_t { kFloat1 = 16, kFloat2 = 32, kFloat3 = 48, kFloat4 = 64, kBytes4 = 65 };
enum Filter : int32_t { kNearest = 0, kLinear = 1, kAnisotropic2x = 2, kAnisotropic16x = 5 };

constexpr int32_t kSamplers = 16;
constexpr int32_t kVertexSamplers = 4;
constexpr int32_t kStreams = 16;
constexpr int32_t kRenderTargets = 4;
constexpr int32_t kFragmentRegisters = 200;
constexpr int32_t kVertexRegisters = 250;

// Render-target slots the profile uses: 1 up to baselineExtended, else 4.
constexpr int32_t renderTargetsInUse(int32_t profile) { return profile >= kStandardConstrained ? 4 : 1; }

} // namespace device3d

struct DeviceTargetDesc {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t depthAndStencil = 0;
    uint8_t antiAlias = 0;
    float scaleX = 0;
    float scaleY = 0;
};

struct DeviceRenderTarget {
    DeviceTextureBase* texture = nullptr;
    int32_t surfaceSelector = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t enableDepthAndStencil = 0;
    uint8_t antiAlias = 0;
    float scaleX = 0;
    float scaleY = 0;
};

// A script offset of 3 words is stored as 12.
struct DeviceVertexStream {
    // The script's offset in 32-bit words, times 4.
    int32_t byteOffset = 0;
    DeviceVertexBuffer* buffer = nullptr;
    int32_t format = 0;
};

// Compare and three actions of one stencil face.
struct DeviceStencilFace {
    int32_t compare = 0;
    int32_t depthFail = 0;
    int32_t depthPassStencilFail = 0;
    int32_t bothPass = 0;

    bool operator==(const DeviceStencilFace&) const = default;
    // All zero means kAlways with kKeep for the three actions: a test that passes and changes
    // nothing.
    bool isDefault() const { return compare == 0 && depthFail == 0 && depthPassStencilFail == 0 && bothPass == 0; }
};

struct DeviceScissor {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Only the size decides: the zeroed default or a negative width reads as no scissor, whatever
    // x and y are.
    bool isSet() const { return width >= 1 && height >= 1; }
};

struct DeviceRenderState {
    int32_t command = device3d::kDraw;
    DeviceIndexBuffer* indexBuffer = nullptr;
    int32_t firstIndex = 0;
    int32_t numTriangles = 0;
    float clearColor[4] = {};
    float clearDepth = 0;
    uint8_t clearStencil = 0;
    uint8_t clearMask = 0;
    int32_t instanced = 0;
    int32_t numInstances = 0;
    DeviceResource* auxResource = nullptr;
    DeviceTargetDesc target;
    DeviceRenderTarget renderTargets[device3d::kRenderTargets];
    DeviceTargetDesc backBuffer;
    DeviceScissor scissor;
    DeviceTextureBase* textures[device3d::kSamplers] = {};
    uint64_t samplerStates[device3d::kSamplers] = {};
    DeviceTextureBase* vertexTextures[device3d::kVertexSamplers] = {};
    uint64_t vertexSamplerStates[device3d::kVertexSamplers] = {};
    DeviceVertexStream streams[device3d::kStreams];
    DeviceProgram* program = nullptr;
    // One and zero give source * 1 + destination * 0, so the source colour is written unchanged.
    int32_t blendSource = device3d::kBlendOne;
    int32_t blendDestination = device3d::kBlendZero;
    // Bits 0-3 red, green, blue, alpha; bit 4 depth write.
    uint32_t writeMask = 0x1f;
    // The default is 2, not 0; a zeroed field would mean kAlways.
    int32_t depthCompare = device3d::kLess;
    int32_t cullFace = device3d::kFaceNone;
    int32_t fillMode = 0;
    uint8_t stencilReference = 0;
    // With all eight bits set, neither stencil mask hides a bit until it is changed.
    uint8_t stencilWriteMask = 255;
    uint8_t stencilReadMask = 255;
    DeviceStencilFace stencilBack;
    DeviceStencilFace stencilFront;
    // Four floats a register make 200 * 16 = 3200 bytes here and 4000 below, so passing the struct
    // by value is costly.
    float fragmentConstants[device3d::kFragmentRegisters][4] = {};
    float vertexConstants[device3d::kVertexRegisters][4] = {};
};

} // namespace coreplayer

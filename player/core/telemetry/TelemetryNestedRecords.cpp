/*
 * Defines the class and member names under which the nested records travel, and the one member
 * writer that sends an address as raw bits. Each traits object joins a class name, an array of
 * member names and that array's length, and an alias in the header binds it to the C++ kinds of
 * the values. A record writes its values in alias order and without names, so a peer pairs them
 * with the names by position alone. The array, the count and the alias must therefore change
 * together.
 */
#include "player/core/telemetry/TelemetryNestedRecords.h"

#include <bit>

#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {
namespace {

// Order is the contract: the first number a RegionRecord is built with is read as xmin and the
// second as xmax, so both x bounds come before the y bounds. Exchanging two names of the same kind
// still compiles and mislabels the values.
constexpr const char* kRegionMembers[] = {"xmin", "xmax", "ymin", "ymax", "name", "symbolname", "modified"};
// Begins with the same four bounds as a region, but ends in a numeric id in place of the two texts
// and the modified flag.
constexpr const char* kBitmapDataRegionMembers[] = {"xmin", "xmax", "ymin", "ymax", "id"};
// ticktimes and callstack are whole vectors, each written as a single member, so a sample has four
// members however many ticks it covers.
constexpr const char* kSamplerSampleMembers[] = {"time", "numticks", "ticktimes", "callstack"};
// The three memory lists share a beginning: a reallocation is this list without type, and a
// deallocation keeps just time and id.
constexpr const char* kMemoryObjectAllocationMembers[] = {"time", "id", "size", "stackid", "type"};
constexpr const char* kMemoryReallocationMembers[] = {"time", "id", "size", "stackid"};
constexpr const char* kMemoryDeallocationMembers[] = {"time", "id"};
constexpr const char* kContext3D_configureBackBufferMembers[] = {"width", "height", "antialias", "depthstencil"};
// The kind changes after the fifth name: the four colour channels and depth are doubles, stencil
// and mask are unsigned integers.
constexpr const char* kContext3D_clearMembers[] = {"red", "green", "blue", "alpha", "depth", "stencil", "mask"};
constexpr const char* kContext3D_drawTrianglesMembers[] = {"indexBufferId", "firstIndex", "numTriangles"};
// numInstances sits second, between the buffer id and firstIndex, so this is not the plain draw
// list with a name added at the end.
constexpr const char* kContext3D_drawTrianglesInstancedMembers[] = {
    "indexBufferId", "numInstances", "firstIndex", "numTriangles"
};
// The slot comes first and the buffer id second, unlike the lists of operations on a buffer
// itself, which begin with the id.
constexpr const char* kContext3D_setVertexBufferAtMembers[] = {"index", "vertexBufferId", "bufferOffset", "format"};
constexpr const char* kContext3D_setProgramMembers[] = {"programId"};
constexpr const char* kContext3D_setProgramConstantsMembers[] = {
    "programType", "firstRegister", "data", "numRegisters"
};
// Names and kinds both match the list above, so the class name alone tells a peer which of the two
// records it has.
constexpr const char* kContext3D_setProgramConstantsDoubleMembers[] = {
    "programType", "firstRegister", "data", "numRegisters"
};
// Each create list ends in resultId, after the arguments of the call, so a new argument belongs
// before it.
constexpr const char* kContext3D_createIndexBufferMembers[] = {"count", "resultId"};
constexpr const char* kContext3D_createVertexBufferMembers[] = {"count", "dwordsPerVertex", "resultId"};
constexpr const char* kContext3D_createVertexBufferForInstancesMembers[] = {
    "count", "dwordsPerVertex", "instancesPerElement", "resultId"
};
constexpr const char* kContext3D_createProgramMembers[] = {"resultId"};
// The three texture lists do not line up by position. The rectangle form has no streamingLevels,
// and the cube form has one size for width and height, which makes format third here but second
// for a cube.
constexpr const char* kContext3D_createTextureMembers[] = {
    "width", "height", "format", "optimizeForRenderToTexture", "streamingLevels", "resultId"
};
constexpr const char* kContext3D_createRectangleTextureMembers[] = {
    "width", "height", "format", "optimizeForRenderToTexture", "resultId"
};
constexpr const char* kContext3D_createCubeTextureMembers[] = {
    "size", "format", "optimizeForRenderToTexture", "streamingLevels", "resultId"
};
// All five values are of one kind, so the compiler cannot notice two of them exchanged. The
// actions run both pass, depth fail, then depth pass with stencil fail.
constexpr const char* kContext3D_setStencilActionsMembers[] = {
    "triangleFace", "compareMode", "actionOnBothPass", "actionOnDepthFail", "actionOnDepthPassStencilFail"
};
constexpr const char* kContext3D_setStencilReferenceValueMembers[] = {"referenceValue", "readMask", "writeMask"};
constexpr const char* kContext3D_setDepthTestMembers[] = {"depthMask", "passCompareMode"};
constexpr const char* kContext3D_setScissorRectangleMembers[] = {"x", "y", "w", "h"};
constexpr const char* kContext3D_setTextureAtMembers[] = {"sampler", "textureId"};
constexpr const char* kContext3D_setSamplerStateAtMembers[] = {"sampler", "wrapi", "filteri", "mipfilteri"};
constexpr const char* kContext3D_setCullingMembers[] = {"triangleFaceToCull"};
// The spelling is part of the wire format: antiAlias here and antialias in the back buffer list
// are different names to a peer that looks members up by their text.
constexpr const char* kContext3D_setRenderToTextureMembers[] = {
    "textureId", "enableDepthAndStencil", "surfaceSelector", "antiAlias", "coloroutputindex"
};
constexpr const char* kContext3D_setBlendFactorsMembers[] = {"sourceFactor", "destFactor"};
constexpr const char* kContext3D_setColorMaskMembers[] = {"red", "green", "blue", "alpha"};
constexpr const char* kDudud3A_requestContext3DMembers[] = {"mode", "profile"};
// The 32 and 16 forms carry the same names, but their aliases make offset and count signed here
// and unsigned for upload16.
constexpr const char* kIndexBuffer3D_upload32Members[] = {"indexBufferId", "source", "offset", "count"};
constexpr const char* kIndexBuffer3D_upload16Members[] = {"indexBufferId", "source", "offset", "count"};
constexpr const char* kIndexBuffer3D_disposeMembers[] = {"indexBufferId", "disposedByGC"};
// The Double form is not this list with another kind of data: it has no bytesPerVertex, and it
// says source and countVertices where this one says src and numVertices.
constexpr const char* kVertexBuffer3D_uploadMembers[] = {
    "vertexBufferId", "src", "bytesPerVertex", "startVertex", "numVertices"
};
constexpr const char* kVertexBuffer3D_uploadDoubleMembers[] = {
    "vertexBufferId", "source", "startVertex", "countVertices"
};
constexpr const char* kVertexBuffer3D_disposeMembers[] = {"vertexBufferId", "disposedByGC"};
constexpr const char* kProgram3D_uploadMembers[] = {"programId", "vertexProgram", "fragmentProgram"};
constexpr const char* kProgram3D_disposeMembers[] = {"programId", "disposedByGC"};
// The other two upload lists derive from this one: the cube's adds side at the end, and the
// rectangle's leaves out srccompressedformat and miplevel.
constexpr const char* kTexture3D_uploadMembers[] = {
    "textureId", "srcdata", "srcbytesperline", "srcformat", "srccompressedformat", "srcw", "srch", "inverted",
    "miplevel"
};
constexpr const char* kTexture3D_beginFullUploadMembers[] = {"textureId"};
constexpr const char* kTexture3D_endFullUploadMembers[] = {"textureId"};
constexpr const char* kTexture3D_disposeMembers[] = {"textureId", "disposedByGC"};
constexpr const char* kCubeTexture3D_uploadMembers[] = {
    "textureId", "srcdata", "srcbytesperline", "srcformat", "srccompressedformat", "srcw", "srch", "inverted",
    "miplevel", "side"
};
constexpr const char* kCubeTexture3D_beginFullUploadMembers[] = {"textureId"};
constexpr const char* kCubeTexture3D_endFullUploadMembers[] = {"textureId"};
constexpr const char* kCubeTexture3D_disposeMembers[] = {"textureId", "disposedByGC"};
constexpr const char* kRectangleTexture3D_uploadMembers[] = {
    "textureId", "srcdata", "srcbytesperline", "srcformat", "srcw", "srch", "inverted"
};
constexpr const char* kRectangleTexture3D_disposeMembers[] = {"textureId", "disposedByGC"};

} // namespace

// The header's extern declaration gives these definitions external linkage; a const object at
// namespace scope would otherwise be private to this source, and the aliases used elsewhere would
// not link. The count must equal the number of names, because an AMF3 reader takes that many
// values: told 8 for a region, it would take whatever follows the seventh value as an eighth
// member.
const StaticTraits kRegionTraits(".region", kRegionMembers, 7);
const StaticTraits kBitmapDataRegionTraits(".bitmapDataRegion", kBitmapDataRegionMembers, 5);
// A leading dot is part of the class name where there is one. This record and the GPU records have
// none, so a peer has to match the exact text.
const StaticTraits kSamplerSampleTraits("Sampler_sample", kSamplerSampleMembers, 4);
// The bits are copied, not converted: address 0x1000 goes out as 00 00 00 00 00 00 10 00, while
// the number 4096.0 would be 40 B0 and six zero bytes. The pattern can be that of any double, a
// NaN included, so it goes straight to the writer with no arithmetic or comparison on the way.
void writeRecordMember(TelemetryAmf3Writer& writer, AddressId value)
{
    // The writer puts a double's bits out as they are, most significant first.
    writer.writeDouble(std::bit_cast<double>(value.address));
}

const StaticTraits kMemoryObjectAllocationTraits(".memory.objectAllocation", kMemoryObjectAllocationMembers, 5);
const StaticTraits kMemoryReallocationTraits(".memory.reallocation", kMemoryReallocationMembers, 4);
const StaticTraits kMemoryDeallocationTraits(".memory.deallocation", kMemoryDeallocationMembers, 2);
const StaticTraits kContext3D_configureBackBufferTraits(
    "Context3D_configureBackBuffer", kContext3D_configureBackBufferMembers, 4);
const StaticTraits kContext3D_clearTraits("Context3D_clear", kContext3D_clearMembers, 7);
const StaticTraits kContext3D_drawTrianglesTraits("Context3D_drawTriangles", kContext3D_drawTrianglesMembers, 3);
const StaticTraits kContext3D_drawTrianglesInstancedTraits(
    "Context3D_drawTrianglesInstanced", kContext3D_drawTrianglesInstancedMembers, 4);
// An operation without members passes no array and a count of zero, so a peer learns just that it
// took place.
const StaticTraits kContext3D_presentTraits("Context3D_present", nullptr, 0);
const StaticTraits kContext3D_drawToBitmapDataTraits("Context3D_drawToBitmapData", nullptr, 0);
const StaticTraits kContext3D_setVertexBufferAtTraits(
    "Context3D_setVertexBufferAt", kContext3D_setVertexBufferAtMembers, 4);
const StaticTraits kContext3D_setProgramTraits("Context3D_setProgram", kContext3D_setProgramMembers, 1);
const StaticTraits kContext3D_setProgramConstantsTraits(
    "Context3D_setProgramConstants", kContext3D_setProgramConstantsMembers, 4);
// A second traits object is needed although the lists match: the traits are a template argument,
// and they alone make the two record types distinct.
const StaticTraits kContext3D_setProgramConstantsDoubleTraits(
    "Context3D_setProgramConstantsDouble", kContext3D_setProgramConstantsDoubleMembers, 4);
const StaticTraits kContext3D_createIndexBufferTraits(
    "Context3D_createIndexBuffer", kContext3D_createIndexBufferMembers, 2);
const StaticTraits kContext3D_createVertexBufferTraits(
    "Context3D_createVertexBuffer", kContext3D_createVertexBufferMembers, 3);
const StaticTraits kContext3D_createVertexBufferForInstancesTraits(
    "Context3D_createVertexBufferForInstances", kContext3D_createVertexBufferForInstancesMembers, 4);
const StaticTraits kContext3D_createProgramTraits("Context3D_createProgram", kContext3D_createProgramMembers, 1);
const StaticTraits kContext3D_createTextureTraits("Context3D_createTexture", kContext3D_createTextureMembers, 6);
const StaticTraits kContext3D_createRectangleTextureTraits(
    "Context3D_createRectangleTexture", kContext3D_createRectangleTextureMembers, 5);
const StaticTraits kContext3D_createCubeTextureTraits(
    "Context3D_createCubeTexture", kContext3D_createCubeTextureMembers, 5);
const StaticTraits kContext3D_setStencilActionsTraits(
    "Context3D_setStencilActions", kContext3D_setStencilActionsMembers, 5);
const StaticTraits kContext3D_setStencilReferenceValueTraits(
    "Context3D_setStencilReferenceValue", kContext3D_setStencilReferenceValueMembers, 3);
const StaticTraits kContext3D_setDepthTestTraits("Context3D_setDepthTest", kContext3D_setDepthTestMembers, 2);
const StaticTraits kContext3D_setScissorRectangleTraits(
    "Context3D_setScissorRectangle", kContext3D_setScissorRectangleMembers, 4);
const StaticTraits kContext3D_setTextureAtTraits("Context3D_setTextureAt", kContext3D_setTextureAtMembers, 2);
const StaticTraits kContext3D_setSamplerStateAtTraits(
    "Context3D_setSamplerStateAt", kContext3D_setSamplerStateAtMembers, 4);
const StaticTraits kContext3D_setCullingTraits("Context3D_setCulling", kContext3D_setCullingMembers, 1);
const StaticTraits kContext3D_setRenderToTextureTraits(
    "Context3D_setRenderToTexture", kContext3D_setRenderToTextureMembers, 5);
const StaticTraits kContext3D_setBlendFactorsTraits("Context3D_setBlendFactors", kContext3D_setBlendFactorsMembers, 2);
const StaticTraits kContext3D_setColorMaskTraits("Context3D_setColorMask", kContext3D_setColorMaskMembers, 4);
const StaticTraits kDudud3A_requestContext3DTraits("Dudud3A_requestContext3D", kDudud3A_requestContext3DMembers, 2);
const StaticTraits kIndexBuffer3D_upload32Traits("IndexBuffer3D_upload32", kIndexBuffer3D_upload32Members, 4);
const StaticTraits kIndexBuffer3D_upload16Traits("IndexBuffer3D_upload16", kIndexBuffer3D_upload16Members, 4);
const StaticTraits kIndexBuffer3D_disposeTraits("IndexBuffer3D_dispose", kIndexBuffer3D_disposeMembers, 2);
const StaticTraits kVertexBuffer3D_uploadTraits("VertexBuffer3D_upload", kVertexBuffer3D_uploadMembers, 5);
const StaticTraits kVertexBuffer3D_uploadDoubleTraits(
    "VertexBuffer3D_uploadDouble", kVertexBuffer3D_uploadDoubleMembers, 4);
const StaticTraits kVertexBuffer3D_disposeTraits("VertexBuffer3D_dispose", kVertexBuffer3D_disposeMembers, 2);
const StaticTraits kProgram3D_uploadTraits("Program3D_upload", kProgram3D_uploadMembers, 3);
const StaticTraits kProgram3D_disposeTraits("Program3D_dispose", kProgram3D_disposeMembers, 2);
const StaticTraits kTexture3D_uploadTraits("Texture3D_upload", kTexture3D_uploadMembers, 9);
// Begin and end both carry the texture id and nothing else, so the class name is what marks the
// start and the finish of the upload.
const StaticTraits kTexture3D_beginFullUploadTraits("Texture3D_beginFullUpload", kTexture3D_beginFullUploadMembers, 1);
const StaticTraits kTexture3D_endFullUploadTraits("Texture3D_endFullUpload", kTexture3D_endFullUploadMembers, 1);
const StaticTraits kTexture3D_disposeTraits("Texture3D_dispose", kTexture3D_disposeMembers, 2);
// Ten names: the nine of Texture3D_upload, then side.
const StaticTraits kCubeTexture3D_uploadTraits("CubeTexture3D_upload", kCubeTexture3D_uploadMembers, 10);
const StaticTraits kCubeTexture3D_beginFullUploadTraits(
    "CubeTexture3D_beginFullUpload", kCubeTexture3D_beginFullUploadMembers, 1);
const StaticTraits kCubeTexture3D_endFullUploadTraits(
    "CubeTexture3D_endFullUpload", kCubeTexture3D_endFullUploadMembers, 1);
const StaticTraits kCubeTexture3D_disposeTraits("CubeTexture3D_dispose", kCubeTexture3D_disposeMembers, 2);
const StaticTraits kRectangleTexture3D_uploadTraits("RectangleTexture3D_upload", kRectangleTexture3D_uploadMembers, 7);
// Each dispose record pairs an id with disposedByGC, yet has traits of its own, so that the class
// name says which kind of object went away.
const StaticTraits kRectangleTexture3D_disposeTraits(
    "RectangleTexture3D_dispose", kRectangleTexture3D_disposeMembers, 2);

} // namespace coreplayer

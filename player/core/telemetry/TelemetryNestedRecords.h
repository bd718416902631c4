/*
 * Turns each traits object into a record type: the alias after each declaration hands the traits
 * to MemberRecord together with the C++ kind of each member. A caller builds the record with the
 * values in that order, and writing it calls one writeRecordMember overload per member, picked by
 * kind. The alias thus decides how a value is encoded, while its name comes from the traits. Text
 * and vectors are held as bare pointers, so what they point to must live until the record has been
 * written.
 */
#pragma once

// The nested records sent as the values of ".value" records: the regions
// of the display metrics, the sampler's samples, the memory records, and
// one record per operation of the GPU 3D API, named after the operation
// and sent under ".3d.as." and its name. Each is a fixed list of members
// of fixed kinds, written in order.

#include <cstdint>

#include "player/core/telemetry/TelemetryMemberRecord.h"

namespace coreplayer {

// The declaration has to precede the alias, which takes the object by reference as a template
// argument. As there is one object for the whole program, each source that includes this header
// gets the same RegionRecord type.
extern const StaticTraits kRegionTraits;
using RegionRecord = MemberRecord<kRegionTraits, int32_t, int32_t, int32_t, int32_t, const char*, const char*, bool>;
extern const StaticTraits kBitmapDataRegionTraits;
using BitmapDataRegionRecord = MemberRecord<kBitmapDataRegionTraits, int32_t, int32_t, int32_t, int32_t, uint32_t>;
// The tick times are doubles and the call stack unsigned integers. The record keeps just the two
// pointers and neither copies nor frees the vectors.
extern const StaticTraits kSamplerSampleTraits;
using SamplerSampleRecord = MemberRecord<kSamplerSampleTraits, uint64_t, uint32_t, Amf3DoubleVector*, Amf3UIntVector*>;
// The memory records name their object by its address, which travels as
// the eight bytes of its bit pattern behind the double marker, never
// converted to a number, so that a peer compares ids byte by byte.
struct AddressId {
    // All 64 bits count. A double holds each integer exactly only up to 2^53, so a converted
    // address could collide with its neighbour: 2^53 and 2^53 + 1 would become the same number.
    uint64_t address;
};
// MemberRecord is defined before this overload is declared and finds it through the namespace of
// its argument, so it has to stay in the namespace of AddressId. A bare uint64_t does not convert
// to AddressId and never lands here.
void writeRecordMember(TelemetryAmf3Writer& writer, AddressId value);

// time, id, size, stackid, type
extern const StaticTraits kMemoryObjectAllocationTraits;
using MemoryObjectAllocationRecord = MemberRecord<kMemoryObjectAllocationTraits,
    uint64_t, AddressId, uint32_t, uint32_t, const char*>;
// time, id, size, stackid
extern const StaticTraits kMemoryReallocationTraits;
using MemoryReallocationRecord = MemberRecord<kMemoryReallocationTraits, uint64_t, AddressId, uint32_t, uint32_t>;
// time, id
extern const StaticTraits kMemoryDeallocationTraits;
using MemoryDeallocationRecord = MemberRecord<kMemoryDeallocationTraits, uint64_t, AddressId>;

extern const StaticTraits kContext3D_configureBackBufferTraits;
using Context3D_configureBackBufferRecord = MemberRecord<kContext3D_configureBackBufferTraits,
    int32_t, int32_t, int32_t, bool>;
// Constructor arguments convert to the listed kinds before an overload is picked, so a red given
// as the integer 1 is stored as the double 1.0.
extern const StaticTraits kContext3D_clearTraits;
using Context3D_clearRecord = MemberRecord<kContext3D_clearTraits,
    double, double, double, double, double, uint32_t, uint32_t>;
// Object ids in the GPU records are plain uint64_t, not AddressId, so they do not go through the
// raw-bit overload.
extern const StaticTraits kContext3D_drawTrianglesTraits;
using Context3D_drawTrianglesRecord = MemberRecord<kContext3D_drawTrianglesTraits, uint64_t, int32_t, int32_t>;
// The three int32_t are numInstances, firstIndex and numTriangles. An instance count passed last
// compiles, but is reported as the number of triangles.
extern const StaticTraits kContext3D_drawTrianglesInstancedTraits;
using Context3D_drawTrianglesInstancedRecord = MemberRecord<kContext3D_drawTrianglesInstancedTraits,
    uint64_t, int32_t, int32_t, int32_t>;
// With no kinds listed the tuple is empty and the fold over it writes nothing.
extern const StaticTraits kContext3D_presentTraits;
using Context3D_presentRecord = MemberRecord<kContext3D_presentTraits>;
extern const StaticTraits kContext3D_drawToBitmapDataTraits;
using Context3D_drawToBitmapDataRecord = MemberRecord<kContext3D_drawToBitmapDataTraits>;
// The id is the second argument. Passed first it would still convert, losing all but its low 32
// bits.
extern const StaticTraits kContext3D_setVertexBufferAtTraits;
using Context3D_setVertexBufferAtRecord = MemberRecord<kContext3D_setVertexBufferAtTraits,
    int32_t, uint64_t, int32_t, int32_t>;
extern const StaticTraits kContext3D_setProgramTraits;
using Context3D_setProgramRecord = MemberRecord<kContext3D_setProgramTraits, uint64_t>;
extern const StaticTraits kContext3D_setProgramConstantsTraits;
using Context3D_setProgramConstantsRecord = MemberRecord<kContext3D_setProgramConstantsTraits,
    int32_t, uint32_t, TelemetryBytes, uint32_t>;
extern const StaticTraits kContext3D_setProgramConstantsDoubleTraits;
using Context3D_setProgramConstantsDoubleRecord = MemberRecord<kContext3D_setProgramConstantsDoubleTraits,
    int32_t, uint32_t, TelemetryBytes, uint32_t>;
extern const StaticTraits kContext3D_createIndexBufferTraits;
using Context3D_createIndexBufferRecord = MemberRecord<kContext3D_createIndexBufferTraits, int32_t, uint64_t>;
extern const StaticTraits kContext3D_createVertexBufferTraits;
using Context3D_createVertexBufferRecord = MemberRecord<kContext3D_createVertexBufferTraits,
    int32_t, int32_t, uint64_t>;
// The three int32_t are count, dwordsPerVertex and instancesPerElement, all before the id.
extern const StaticTraits kContext3D_createVertexBufferForInstancesTraits;
using Context3D_createVertexBufferForInstancesRecord = MemberRecord<kContext3D_createVertexBufferForInstancesTraits,
    int32_t, int32_t, int32_t, uint64_t>;
extern const StaticTraits kContext3D_createProgramTraits;
using Context3D_createProgramRecord = MemberRecord<kContext3D_createProgramTraits, uint64_t>;
extern const StaticTraits kContext3D_createTextureTraits;
using Context3D_createTextureRecord = MemberRecord<kContext3D_createTextureTraits,
    int32_t, int32_t, int32_t, bool, uint32_t, uint64_t>;
extern const StaticTraits kContext3D_createRectangleTextureTraits;
using Context3D_createRectangleTextureRecord = MemberRecord<kContext3D_createRectangleTextureTraits,
    int32_t, int32_t, int32_t, bool, uint64_t>;
// One int32_t fewer than for a plain texture: the first is the size of both sides, the second the
// format.
extern const StaticTraits kContext3D_createCubeTextureTraits;
using Context3D_createCubeTextureRecord = MemberRecord<kContext3D_createCubeTextureTraits,
    int32_t, int32_t, bool, uint32_t, uint64_t>;
// Mode numbers do not share one signedness: these five and the culling face are unsigned, while
// the depth test's compare mode and the blend factors are signed. Changing a kind picks another
// overload and may change the bytes sent.
extern const StaticTraits kContext3D_setStencilActionsTraits;
using Context3D_setStencilActionsRecord = MemberRecord<kContext3D_setStencilActionsTraits,
    uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;
extern const StaticTraits kContext3D_setStencilReferenceValueTraits;
using Context3D_setStencilReferenceValueRecord = MemberRecord<kContext3D_setStencilReferenceValueTraits,
    uint32_t, uint32_t, uint32_t>;
extern const StaticTraits kContext3D_setDepthTestTraits;
using Context3D_setDepthTestRecord = MemberRecord<kContext3D_setDepthTestTraits, bool, int32_t>;
extern const StaticTraits kContext3D_setScissorRectangleTraits;
using Context3D_setScissorRectangleRecord = MemberRecord<kContext3D_setScissorRectangleTraits,
    int32_t, int32_t, int32_t, int32_t>;
extern const StaticTraits kContext3D_setTextureAtTraits;
using Context3D_setTextureAtRecord = MemberRecord<kContext3D_setTextureAtTraits, int32_t, uint64_t>;
extern const StaticTraits kContext3D_setSamplerStateAtTraits;
using Context3D_setSamplerStateAtRecord = MemberRecord<kContext3D_setSamplerStateAtTraits,
    int32_t, int32_t, int32_t, int32_t>;
extern const StaticTraits kContext3D_setCullingTraits;
using Context3D_setCullingRecord = MemberRecord<kContext3D_setCullingTraits, uint32_t>;
// The flag for depth and stencil comes second; antiAlias is a number, not a flag.
extern const StaticTraits kContext3D_setRenderToTextureTraits;
using Context3D_setRenderToTextureRecord = MemberRecord<kContext3D_setRenderToTextureTraits,
    uint64_t, bool, uint32_t, uint32_t, uint32_t>;
extern const StaticTraits kContext3D_setBlendFactorsTraits;
using Context3D_setBlendFactorsRecord = MemberRecord<kContext3D_setBlendFactorsTraits, int32_t, int32_t>;
extern const StaticTraits kContext3D_setColorMaskTraits;
using Context3D_setColorMaskRecord = MemberRecord<kContext3D_setColorMaskTraits, bool, bool, bool, bool>;
extern const StaticTraits kDudud3A_requestContext3DTraits;
using Dudud3A_requestContext3DRecord = MemberRecord<kDudud3A_requestContext3DTraits, uint32_t, uint32_t>;
extern const StaticTraits kIndexBuffer3D_upload32Traits;
using IndexBuffer3D_upload32Record = MemberRecord<kIndexBuffer3D_upload32Traits,
    uint64_t, TelemetryBytes, int32_t, int32_t>;
extern const StaticTraits kIndexBuffer3D_upload16Traits;
using IndexBuffer3D_upload16Record = MemberRecord<kIndexBuffer3D_upload16Traits,
    uint64_t, TelemetryBytes, uint32_t, uint32_t>;
extern const StaticTraits kIndexBuffer3D_disposeTraits;
using IndexBuffer3D_disposeRecord = MemberRecord<kIndexBuffer3D_disposeTraits, uint64_t, bool>;
// The unsigned members are bytesPerVertex, startVertex and numVertices; the Double form has just
// the last two, as signed integers.
extern const StaticTraits kVertexBuffer3D_uploadTraits;
using VertexBuffer3D_uploadRecord = MemberRecord<kVertexBuffer3D_uploadTraits,
    uint64_t, TelemetryBytes, uint32_t, uint32_t, uint32_t>;
extern const StaticTraits kVertexBuffer3D_uploadDoubleTraits;
using VertexBuffer3D_uploadDoubleRecord = MemberRecord<kVertexBuffer3D_uploadDoubleTraits,
    uint64_t, TelemetryBytes, int32_t, int32_t>;
extern const StaticTraits kVertexBuffer3D_disposeTraits;
using VertexBuffer3D_disposeRecord = MemberRecord<kVertexBuffer3D_disposeTraits, uint64_t, bool>;
// The vertex program goes first and the fragment program second; both have the same type, so
// exchanged blocks would compile.
extern const StaticTraits kProgram3D_uploadTraits;
using Program3D_uploadRecord = MemberRecord<kProgram3D_uploadTraits, uint64_t, TelemetryBytes, TelemetryBytes>;
extern const StaticTraits kProgram3D_disposeTraits;
using Program3D_disposeRecord = MemberRecord<kProgram3D_disposeTraits, uint64_t, bool>;
// The five int32_t run srcbytesperline, srcformat, srccompressedformat, srcw, srch; inverted and
// miplevel follow.
extern const StaticTraits kTexture3D_uploadTraits;
using Texture3D_uploadRecord = MemberRecord<kTexture3D_uploadTraits,
    uint64_t, TelemetryBytes, int32_t, int32_t, int32_t, int32_t, int32_t, bool, uint32_t>;
extern const StaticTraits kTexture3D_beginFullUploadTraits;
using Texture3D_beginFullUploadRecord = MemberRecord<kTexture3D_beginFullUploadTraits, uint64_t>;
extern const StaticTraits kTexture3D_endFullUploadTraits;
using Texture3D_endFullUploadRecord = MemberRecord<kTexture3D_endFullUploadTraits, uint64_t>;
extern const StaticTraits kTexture3D_disposeTraits;
using Texture3D_disposeRecord = MemberRecord<kTexture3D_disposeTraits, uint64_t, bool>;
// miplevel comes before side: exchanged, level 2 of side 5 would be reported as level 5 of side 2.
extern const StaticTraits kCubeTexture3D_uploadTraits;
using CubeTexture3D_uploadRecord = MemberRecord<kCubeTexture3D_uploadTraits,
    uint64_t, TelemetryBytes, int32_t, int32_t, int32_t, int32_t, int32_t, bool, uint32_t, uint32_t>;
extern const StaticTraits kCubeTexture3D_beginFullUploadTraits;
using CubeTexture3D_beginFullUploadRecord = MemberRecord<kCubeTexture3D_beginFullUploadTraits, uint64_t>;
extern const StaticTraits kCubeTexture3D_endFullUploadTraits;
using CubeTexture3D_endFullUploadRecord = MemberRecord<kCubeTexture3D_endFullUploadTraits, uint64_t>;
extern const StaticTraits kCubeTexture3D_disposeTraits;
using CubeTexture3D_disposeRecord = MemberRecord<kCubeTexture3D_disposeTraits, uint64_t, bool>;
// Four int32_t instead of five and nothing after inverted, so an argument list made for
// Texture3D_upload does not compile here.
extern const StaticTraits kRectangleTexture3D_uploadTraits;
using RectangleTexture3D_uploadRecord = MemberRecord<kRectangleTexture3D_uploadTraits,
    uint64_t, TelemetryBytes, int32_t, int32_t, int32_t, int32_t, bool>;
// As in the other dispose records the flag is last. With the arguments exchanged, id 40 would
// become true and the flag an id of 0 or 1.
extern const StaticTraits kRectangleTexture3D_disposeTraits;
using RectangleTexture3D_disposeRecord = MemberRecord<kRectangleTexture3D_disposeTraits, uint64_t, bool>;

} // namespace coreplayer

#pragma once

// Shader programs as text, one instruction a line, and back:
//
//   agal 2 fragment            ; version and shader type, first
//   tex t0, v0.xy, s0<2d,linear,mipnone,repeat,bias-4>
//   mul t0.xyz, t0, c[t1.x+5].w
//   mov o0, t0
//
// Registers are a prefix and a number: a attribute, c constant, t temporary,
// o output, v varying, s sampler, d depth output, iid instance id, and the
// rewrite pass's lit, scr, inl, adr; "reg9:3" names any other type code. A
// source swizzle of fewer than four letters repeats its last; a destination
// mask lists its components in order, or ".m<N>" gives the byte. An indirect
// read is "c[t0.x+5]". A sampler lists its fields in angle brackets:
// dimension (2d, cube, 3d, dim<N>), filter (nearest, linear,
// anisotropic2x/4x/8x/16x, filter<N>), mipmap (mipnone, mipnearest,
// miplinear, mip<N>), wrap (clamp, repeat, clamp_u_repeat_v,
// repeat_u_clamp_v, wrap<N>), and bias<eighths>, mode<N>, special<N>,
// spare<N> (bits 24-31). What has no text form is written as bytes:
// "raw <48 hex digits>" for a token, "header <14 hex digits>",
// "tail <hex>" for trailing bytes. ";" starts a comment.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace agaltext {

struct AssemblyResult {
    std::vector<uint8_t> bytes;
    // Empty on success, else "line N: what is wrong".
    std::string error;
    bool ok() const { return error.empty(); }
};

AssemblyResult assemble(std::string_view text);
std::string disassemble(const uint8_t* program, size_t length);
inline std::string disassemble(const std::vector<uint8_t>& program)
{
    return disassemble(program.data(), program.size());
}

// One token's line, without the header; the raw form when the text form
// would not give the same bytes back.
std::string disassembleToken(const uint8_t* token);

} // namespace agaltext

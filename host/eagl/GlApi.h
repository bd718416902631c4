/*
 * Spells out the GL functions once, in a macro list, and expands that list wherever something is
 * needed per function. Here it gives the numbers of GlEntry and the function pointers of GlApi;
 * GlApi.cpp expands it into names with their needs and into the loading calls. As these come from
 * the same rows in the same order, an entry's number, name and pointer agree without being matched
 * by hand. A table starts out with null pointers, load fills it for one major version, and GL
 * calls then go through its fields.
 */
#pragma once

// The one table of OpenGL ES entry points that the player and the stand-in
// call, loaded through EGL when a context is made, so that nothing links the
// GL libraries and tests can put a wrapping table in a context's place.

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstddef>
#include <cstdint>

#include "host/eagl/GraphicsError.h"

namespace host {

// Which contexts must offer an entry point for the table to load: every
// context, OpenGL ES 1.1 ones, those of version 2 and later, or none (an
// extension or a later version's entry: callers learn whether it works from
// the context's version and extension strings, since the library hands out
// an entry for any name).
enum class GlNeed : uint8_t { kEvery, kVersion1, kVersion2, kNone };

// CORE(name, need) for entries the headers declare; EXT(name, pointer type,
// need) for the extensions' entries, which they only type.
#define VYR_GL_ENTRY_POINTS(CORE, EXT)                                                                             \
    CORE(glActiveTexture, kEvery)                                                                                  \
    CORE(glBindBuffer, kEvery)                                                                                     \
    CORE(glBindTexture, kEvery)                                                                                    \
    CORE(glBlendFunc, kEvery)                                                                                      \
    CORE(glBufferData, kEvery)                                                                                     \
    CORE(glBufferSubData, kEvery)                                                                                  \
    CORE(glClear, kEvery)                                                                                          \
    CORE(glClearColor, kEvery)                                                                                     \
    CORE(glClearDepthf, kEvery)                                                                                    \
    CORE(glClearStencil, kEvery)                                                                                   \
    CORE(glColorMask, kEvery)                                                                                      \
    CORE(glCompressedTexImage2D, kEvery)                                                                           \
    CORE(glCopyTexImage2D, kEvery)                                                                                 \
    CORE(glCopyTexSubImage2D, kEvery)                                                                              \
    CORE(glCullFace, kEvery)                                                                                       \
    CORE(glDeleteBuffers, kEvery)                                                                                  \
    CORE(glDeleteTextures, kEvery)                                                                                 \
    CORE(glDepthFunc, kEvery)                                                                                      \
    CORE(glDepthMask, kEvery)                                                                                      \
    CORE(glDisable, kEvery)                                                                                        \
    CORE(glDrawArrays, kEvery)                                                                                     \
    CORE(glDrawElements, kEvery)                                                                                   \
    CORE(glEnable, kEvery)                                                                                         \
    CORE(glFinish, kEvery)                                                                                         \
    CORE(glFlush, kEvery)                                                                                          \
    CORE(glFrontFace, kEvery)                                                                                      \
    CORE(glGenBuffers, kEvery)                                                                                     \
    CORE(glGenTextures, kEvery)                                                                                    \
    CORE(glGetError, kEvery)                                                                                       \
    CORE(glGetFloatv, kEvery)                                                                                      \
    CORE(glGetIntegerv, kEvery)                                                                                    \
    CORE(glGetString, kEvery)                                                                                      \
    CORE(glGetTexParameteriv, kEvery)                                                                              \
    CORE(glIsEnabled, kEvery)                                                                                      \
    CORE(glIsTexture, kEvery)                                                                                      \
    CORE(glLineWidth, kEvery)                                                                                      \
    CORE(glPixelStorei, kEvery)                                                                                    \
    CORE(glReadPixels, kEvery)                                                                                     \
    CORE(glScissor, kEvery)                                                                                        \
    CORE(glStencilFunc, kEvery)                                                                                    \
    CORE(glStencilMask, kEvery)                                                                                    \
    CORE(glStencilOp, kEvery)                                                                                      \
    CORE(glTexImage2D, kEvery)                                                                                     \
    CORE(glTexParameteri, kEvery)                                                                                  \
    CORE(glTexSubImage2D, kEvery)                                                                                  \
    CORE(glViewport, kEvery)                                                                                       \
    CORE(glDisableClientState, kVersion1)                                                                          \
    CORE(glEnableClientState, kVersion1)                                                                           \
    CORE(glLoadIdentity, kVersion1)                                                                                \
    CORE(glMatrixMode, kVersion1)                                                                                  \
    CORE(glTexCoordPointer, kVersion1)                                                                             \
    CORE(glTexEnvi, kVersion1)                                                                                     \
    CORE(glVertexPointer, kVersion1)                                                                               \
    EXT(glBindFramebufferOES, PFNGLBINDFRAMEBUFFEROESPROC, kVersion1)                                              \
    EXT(glBindRenderbufferOES, PFNGLBINDRENDERBUFFEROESPROC, kVersion1)                                            \
    EXT(glCheckFramebufferStatusOES, PFNGLCHECKFRAMEBUFFERSTATUSOESPROC, kVersion1)                                \
    EXT(glDeleteFramebuffersOES, PFNGLDELETEFRAMEBUFFERSOESPROC, kVersion1)                                        \
    EXT(glDeleteRenderbuffersOES, PFNGLDELETERENDERBUFFERSOESPROC, kVersion1)                                      \
    EXT(glFramebufferRenderbufferOES, PFNGLFRAMEBUFFERRENDERBUFFEROESPROC, kVersion1)                              \
    EXT(glFramebufferTexture2DOES, PFNGLFRAMEBUFFERTEXTURE2DOESPROC, kVersion1)                                    \
    EXT(glGenFramebuffersOES, PFNGLGENFRAMEBUFFERSOESPROC, kVersion1)                                              \
    EXT(glGenRenderbuffersOES, PFNGLGENRENDERBUFFERSOESPROC, kVersion1)                                            \
    EXT(glGetRenderbufferParameterivOES, PFNGLGETRENDERBUFFERPARAMETERIVOESPROC, kVersion1)                        \
    EXT(glRenderbufferStorageOES, PFNGLRENDERBUFFERSTORAGEOESPROC, kVersion1)                                      \
    CORE(glAttachShader, kVersion2)                                                                                \
    CORE(glBindAttribLocation, kVersion2)                                                                          \
    CORE(glBindFramebuffer, kVersion2)                                                                             \
    CORE(glBindRenderbuffer, kVersion2)                                                                            \
    CORE(glBlendEquation, kVersion2)                                                                               \
    CORE(glBlendEquationSeparate, kVersion2)                                                                       \
    CORE(glBlendFuncSeparate, kVersion2)                                                                           \
    CORE(glCheckFramebufferStatus, kVersion2)                                                                      \
    CORE(glCompileShader, kVersion2)                                                                               \
    CORE(glCreateProgram, kVersion2)                                                                               \
    CORE(glCreateShader, kVersion2)                                                                                \
    CORE(glDeleteFramebuffers, kVersion2)                                                                          \
    CORE(glDeleteProgram, kVersion2)                                                                               \
    CORE(glDeleteRenderbuffers, kVersion2)                                                                         \
    CORE(glDeleteShader, kVersion2)                                                                                \
    CORE(glDisableVertexAttribArray, kVersion2)                                                                    \
    CORE(glEnableVertexAttribArray, kVersion2)                                                                     \
    CORE(glFramebufferRenderbuffer, kVersion2)                                                                     \
    CORE(glFramebufferTexture2D, kVersion2)                                                                        \
    CORE(glGenFramebuffers, kVersion2)                                                                             \
    CORE(glGenRenderbuffers, kVersion2)                                                                            \
    CORE(glGenerateMipmap, kVersion2)                                                                              \
    CORE(glGetFramebufferAttachmentParameteriv, kVersion2)                                                         \
    CORE(glGetActiveUniform, kVersion2)                                                                            \
    CORE(glGetAttribLocation, kVersion2)                                                                           \
    CORE(glGetProgramInfoLog, kVersion2)                                                                           \
    CORE(glGetProgramiv, kVersion2)                                                                                \
    CORE(glGetRenderbufferParameteriv, kVersion2)                                                                  \
    CORE(glGetShaderInfoLog, kVersion2)                                                                            \
    CORE(glGetShaderiv, kVersion2)                                                                                 \
    CORE(glGetUniformLocation, kVersion2)                                                                          \
    CORE(glGetUniformfv, kVersion2)                                                                                \
    CORE(glIsFramebuffer, kVersion2)                                                                               \
    CORE(glIsProgram, kVersion2)                                                                                   \
    CORE(glIsRenderbuffer, kVersion2)                                                                              \
    CORE(glLinkProgram, kVersion2)                                                                                 \
    CORE(glRenderbufferStorage, kVersion2)                                                                         \
    CORE(glShaderSource, kVersion2)                                                                                \
    CORE(glStencilFuncSeparate, kVersion2)                                                                         \
    CORE(glStencilMaskSeparate, kVersion2)                                                                         \
    CORE(glStencilOpSeparate, kVersion2)                                                                           \
    CORE(glUniform1f, kVersion2)                                                                                   \
    CORE(glUniform1fv, kVersion2)                                                                                  \
    CORE(glUniform1i, kVersion2)                                                                                   \
    CORE(glUniform2f, kVersion2)                                                                                   \
    CORE(glUniform2fv, kVersion2)                                                                                  \
    CORE(glUniform3f, kVersion2)                                                                                   \
    CORE(glUniform3fv, kVersion2)                                                                                  \
    CORE(glUniform4f, kVersion2)                                                                                   \
    CORE(glUniform4fv, kVersion2)                                                                                  \
    CORE(glUniformMatrix3fv, kVersion2)                                                                            \
    CORE(glUniformMatrix4fv, kVersion2)                                                                            \
    CORE(glUseProgram, kVersion2)                                                                                  \
    CORE(glVertexAttrib4f, kVersion2)                                                                              \
    CORE(glVertexAttribPointer, kVersion2)                                                                         \
    CORE(glBlitFramebuffer, kNone)                                                                                 \
    CORE(glDrawBuffers, kNone)                                                                                     \
    CORE(glDrawElementsInstanced, kNone)                                                                           \
    CORE(glVertexAttribDivisor, kNone)                                                                             \
    CORE(glInvalidateFramebuffer, kNone)                                                                           \
    CORE(glReadBuffer, kNone)                                                                                      \
    CORE(glRenderbufferStorageMultisample, kNone)                                                                  \
    EXT(glDiscardFramebufferEXT, PFNGLDISCARDFRAMEBUFFEREXTPROC, kNone)

// Entries by their place in the table, for tables of counts and refusals.
enum class GlEntry : uint16_t {
// Turns a row into an enumerator of the same name and drops its need, which plays no part in the
// numbering. Values start at 0 and follow the list: glActiveTexture is 0, glBindBuffer 1,
// glBindTexture 2. The enum is scoped, so GlEntry::glClear does not collide with the function
// glClear that the headers declare. A row listed twice would define the same enumerator twice and
// not compile. A row put in the middle raises the number of every row after it, so a number means
// something only together with the list it was built from.
#define VYR_GL_ENUM_CORE(name, need) name,
// Extension rows carry a pointer type as well, which the numbering ignores like the need. They
// need a macro of their own only because they have three arguments and not two. Both kinds share
// one run of numbers: glVertexPointer, a core row, is 52, and glBindFramebufferOES, the extension
// row after it, is 53. Code that indexes an array by GlEntry therefore need not know which kind an
// entry is.
#define VYR_GL_ENUM_EXT(name, type, need) name,
    // Every row ends in a comma, so kCount can follow directly and takes the next free value,
    // which is the number of rows. It has to stay last for that. An array with kCount elements has
    // one place for each entry, and GlApi.cpp checks at compile time that its array of names has
    // just that size. The same value serves as the answer for no entry: GlApi::find returns it for
    // an unknown name, and GlApi::name gives null for it. Test for it before using a result of
    // find as an index.
    VYR_GL_ENTRY_POINTS(VYR_GL_ENUM_CORE, VYR_GL_ENUM_EXT)
#undef VYR_GL_ENUM_CORE
#undef VYR_GL_ENUM_EXT
        kCount
};

// A plain struct of function pointers, so it can be copied: a test can copy a context's loaded
// table, replace single pointers, and hand the copy to EaglContext::useGlTable. The context keeps
// only the address of such a table, and the window presenter and blitter hold references, so a
// table must live as long as they use it. A pointer may still be null after a successful load when
// the context's version does not need the entry. Code thus has to keep to its version's entries:
// the presenter calls glBindFramebufferOES for version 1, the blitter glBindFramebuffer for later
// ones.
struct GlApi {
// Takes the pointer's type from the function's declaration in the GL headers, so calls through the
// field are checked against the real parameters. For glClear the field is a pointer to a function
// that takes a GLbitfield and returns nothing. The leading :: names the global function and not
// the field being declared with the same name. The operand of decltype is not evaluated, so taking
// the address here makes no reference to the function's symbol, and the GL libraries need not be
// linked. A core row whose name the headers do not declare fails to compile at this point.
#define VYR_GL_FIELD_CORE(name, need) decltype(&::name) name = nullptr;
// The row names its type here because there may be no function declaration to take it from. The
// PFNGL types are pointer types already, so the field uses them as they are:
// glDiscardFramebufferEXT becomes a field of type PFNGLDISCARDFRAMEBUFFEREXTPROC. Take care that
// name and type belong together when adding a row. The loader looks the function up by its name
// and casts the result to the field's type, so a type of some other extension function would
// compile and then call with the wrong parameters.
#define VYR_GL_FIELD_EXT(name, type, need) type name = nullptr;
    // Makes one field per row, each null until load sets it. The fields differ in type, so a
    // GlEntry value cannot index them; the loader instead writes out the pair of field and GlEntry
    // value for each row, using the row's name for both. Adding a function therefore takes a
    // single new row in the list: the enumerator, the field, the name for lookups and the loading
    // call all follow from it. The row's need then decides whether a context without that function
    // fails to load or just leaves the field null.
    VYR_GL_ENTRY_POINTS(VYR_GL_FIELD_CORE, VYR_GL_FIELD_EXT)
#undef VYR_GL_FIELD_CORE
#undef VYR_GL_FIELD_EXT

    // Every entry through EGL; false, with the first missing entry that a
    // context of this OpenGL ES major version needs in error, otherwise.
    bool load(int32_t majorVersion, GraphicsError* error);

    // The entry's name as GL spells it; null past the last.
    static const char* name(GlEntry entry);
    // The entry of that name; GlEntry::kCount when the table has none.
    static GlEntry find(const char* name);
};

// Whether a space-separated list (GL's or EGL's extension string) holds the
// token whole.
bool hasExtensionToken(const char* list, const char* token);

} // namespace host

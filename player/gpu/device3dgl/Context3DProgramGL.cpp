/*
 * Links a pair of AGAL shaders into one GL program and feeds it constants, sending only registers
 * whose bits differ from what this program last received. Uploading drops the old program, links
 * the new one inside a resource scope and clears the record of sent values; the send methods then
 * compare against that record and update it. They read the linked program's location table without
 * a null check, so they may run only after an upload has succeeded.
 */
#include "player/gpu/device3dgl/Context3DProgramGL.h"

#include <cstring>

#include "player/gpu/agal/AgalErrorReport.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/gpu/glsl/AgalProgramUpload.h"

namespace coreplayer {

using namespace device3d;

namespace {

// Where the fragment and vertex registers sit in the linked program's
// table of constant locations.
constexpr int32_t kVertexArray = 0;
constexpr int32_t kHighestFragment = 1;
// Fragment locations fill slots 2 to 201, room for 200 registers, and vertex locations fill 203 to
// 452, room for 250. Each block follows the slot holding its highest register index.
constexpr int32_t kFragmentBase = 2;
constexpr int32_t kHighestVertex = 202;
constexpr int32_t kVertexBase = 203;
constexpr int32_t kYFlip = 453;

// Bit for bit, as two words: called for every register of every draw.
bool sameRegister(const float* a, const float* b)
{
    uint64_t x[2];
    uint64_t y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

} // namespace

Context3DProgramGL::Context3DProgramGL(Context3DDeviceGL* device) : DeviceProgram(device) {}

Context3DProgramGL::~Context3DProgramGL()
{
    releaseLinked();
}

void Context3DProgramGL::detach()
{
    releaseLinked();
    DeviceProgram::detach();
}

Context3DDeviceGL* Context3DProgramGL::glDevice() const
{
    return static_cast<Context3DDeviceGL*>(device());
}

void Context3DProgramGL::releaseLinked()
{
    if (!m_linked)
        return;
    if (Context3DDeviceGL* device = glDevice()) {
        // Without a current context the program's GL calls reach no
        // context: its name is forgotten rather than deleted.
        GLContextScope scope = device->openResourceScope();
        if (!scope.failed())
            device->surface()->releaseHook();
        // The reset happens while the scope is still open, since deleting a GL program needs its
        // context current.
        m_linked.reset();
        device->forgetProgram();
    } else {
        m_linked.reset();
    }
}

bool Context3DProgramGL::upload(const uint8_t* vertex, size_t vertexLength, const uint8_t* fragment,
                                size_t fragmentLength, Context3DErrorSink* errors)
{
    // The old program goes before anything can fail, so a failed upload leaves none behind rather
    // than the previous one.
    releaseLinked();
    Context3DDeviceGL* device = glDevice();
    if (!device)
        return false;
    agal::AgalErrorReport report;
    agal::initAgalErrorReport(report, errors, true);
    {
        GLContextScope scope = device->openResourceScope();
        if (scope.failed())
            return false;
        device->forgetProgram();
        AgalProgramPair pair;
        pair.vertex = vertex;
        pair.vertexLength = vertexLength;
        pair.fragment = fragment;
        pair.fragmentLength = fragmentLength;
        pair.profile = device->profile();
        pair.dialect = device->glesMajorVersion() >= 3 ? 3 : 2;
        pair.twoPlane = (device->textureCompressionSupport() & Context3DDeviceGL::kEtc1Alpha) != 0;
        pair.vendor = device->vendor().c_str();
        pair.renderer = device->renderer().c_str();
        m_linked = uploadAgalProgramPair(*device->surface(), pair, vertexUsage, fragmentUsage, report);
        // A newly linked program starts with its uniforms at zero. If the old flags survived, a
        // register equal to the last value sent to the previous program would be skipped and stay
        // zero here.
        m_fragmentSent.reset();
        m_vertexSent.reset();
        m_yFlipSent = false;
    }
    // Raised once the GPU lock is let go: raising long-jumps.
    if (!m_linked && report.failed() && errors)
        agal::raiseAgalError(report);
    return m_linked != nullptr;
}

// glUniform4fv writes to the program in use, so the caller must have made this one current. The
// highest index is inclusive: values needs one row more than it, and a negative index sends
// nothing.
void Context3DProgramGL::sendFragmentConstants(const host::GlApi& gl, const float (*values)[4])
{
    const int32_t* locations = m_linked->constantLocations();
    for (int32_t r = 0; r <= locations[kHighestFragment]; ++r) {
        const int32_t location = locations[kFragmentBase + r];
        if (location < 0 || (m_fragmentSent[size_t(r)] && sameRegister(values[r], m_sentFragment[r])))
            continue;
        std::memcpy(m_sentFragment[r], values[r], 16);
        m_fragmentSent[size_t(r)] = true;
        gl.glUniform4fv(location, 1, values[r]);
    }
}

void Context3DProgramGL::sendVertexConstants(const host::GlApi& gl, const float (*values)[4])
{
    const int32_t* locations = m_linked->constantLocations();
    const int32_t highest = locations[kHighestVertex];
    const bool array = locations[kVertexArray] >= 0;
    int32_t r = 0;
    while (r <= highest) {
        // A register without a location never counts as changed, so it also ends a run.
        const auto changed = [&](int32_t k) {
            return locations[kVertexBase + k] >= 0 &&
                   (!m_vertexSent[size_t(k)] || !sameRegister(values[k], m_sentVertex[k]));
        };
        if (!changed(r)) {
            ++r;
            continue;
        }
        int32_t end = r + 1;
        // Only an array uniform accepts a count above one, so without an array each register gets
        // its own call. If registers 1, 2 and 4 changed, an array takes two calls, 1 to 2 and then
        // 4; separate uniforms take three.
        while (array && end <= highest && changed(end))
            ++end;
        for (int32_t k = r; k < end; ++k) {
            std::memcpy(m_sentVertex[k], values[k], 16);
            m_vertexSent[size_t(k)] = true;
        }
        gl.glUniform4fv(locations[kVertexBase + r], end - r, values[r]);
        r = end;
    }
}

void Context3DProgramGL::sendYFlip(const host::GlApi& gl, float value)
{
    const int32_t location = m_linked->constantLocations()[kYFlip];
    // The flag is needed because the stored value means nothing until a first send to this
    // program.
    if (location < 0 || (m_yFlipSent && m_sentYFlip == value))
        return;
    m_sentYFlip = value;
    m_yFlipSent = true;
    gl.glUniform1f(location, value);
}

} // namespace coreplayer

/*
 * Keeps the bytes of one buffer in a GL buffer object, optionally fronted by a CPU shadow, or in
 * client memory when the device does without buffer objects. allocate picks the place, and write
 * follows it: client bytes are moved at once, shadow bytes wait for flushPending, and unshadowed
 * bytes go straight to GL. The device's record of the bound buffers is shared state that bind,
 * allocate and release keep in step with GL.
 */
#include "player/gpu/device3dgl/GLBufferStorage.h"

#include <algorithm>
#include <cstring>

#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/gpu/device3dgl/GLContextScope.h"

namespace coreplayer {

GLenum glBufferUsage(int32_t bufferUsage)
{
    return bufferUsage == 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

bool GLBufferStorage::allocate(Context3DDeviceGL& device, GLenum target, uint32_t bytes, GLenum usage,
                               bool smallEnough)
{
    // Has to come before the new target is stored: release reads m_target to decide which of the
    // device's bind records to drop.
    release(&device);
    m_target = target;
    m_usage = usage;
    m_size = bytes;
    if (!device.useBufferObjects()) {
        m_client.assign(bytes, 0);
        return true;
    }
    GLContextScope scope = device.openResourceScope();
    if (scope.failed())
        return false;
    if (device.shadowBuffers() && smallEnough)
        m_shadow.assign(bytes, 0);
    const host::GlApi& gl = device.gl();
    gl.glGenBuffers(1, &m_name);
    if (m_name == 0)
        return false;
    // The binds below go straight to GL and end at 0, so a record left in place would make a later
    // bind skip a call it needs.
    if (target == GL_ARRAY_BUFFER)
        device.forgetArrayBuffer();
    else
        device.forgetElementBuffer();
    gl.glBindBuffer(target, m_name);
    gl.glBufferData(target, GLsizeiptr(bytes), nullptr, usage);
    gl.glBindBuffer(target, 0);
    if (gl.glGetError() != GL_NO_ERROR) {
        gl.glDeleteBuffers(1, &m_name);
        m_name = 0;
        m_shadow.clear();
        return false;
    }
    return true;
}

void GLBufferStorage::bind(Context3DDeviceGL& device, uint32_t resourceId)
{
    const bool array = m_target == GL_ARRAY_BUFFER;
    // On such a device a program switch forces the array buffer to be bound again, even when the
    // record already names it.
    const bool rebind = array && device.adrenoRebind() && device.programSwitched();
    if (!rebind && (array ? device.boundArrayBuffer() : device.boundElementBuffer()) == resourceId)
        return;
    device.gl().glBindBuffer(m_target, m_name);
    if (array)
        device.noteArrayBuffer(resourceId);
    else
        device.noteElementBuffer(resourceId);
}

bool GLBufferStorage::write(Context3DDeviceGL& device, uint32_t resourceId, uint32_t offset, const uint8_t* data,
                            uint32_t size)
{
    // Comparing with the room left avoids a wrapped sum: offset 90 plus size 4294967295 would wrap
    // to 89 and pass for a 100-byte buffer.
    if (!data || offset > m_size || size > m_size - offset)
        return false;
    if (!m_client.empty()) {
        std::memmove(m_client.data() + offset, data, size);
        return true;
    }
    if (m_name == 0)
        return false;
    if (!m_shadow.empty()) {
        std::memmove(m_shadow.data() + offset, data, size);
        // One high-water mark covers all waiting writes: 10 bytes at offset 50 make it 60, and the
        // flush then sends bytes 0 to 59.
        m_pending = std::max(m_pending, offset + size);
        return true;
    }
    GLContextScope scope = device.openResourceScope();
    if (scope.failed())
        return false;
    bind(device, resourceId);
    if (offset == 0 && size == m_size)
        device.gl().glBufferData(m_target, GLsizeiptr(size), data, m_usage);
    else
        device.gl().glBufferSubData(m_target, GLintptr(offset), GLsizeiptr(size), data);
    return true;
}

void GLBufferStorage::flushPending(const host::GlApi& gl)
{
    if (m_pending == 0)
        return;
    // The buffer must already be bound, since only the GL table is passed in. Replacing the whole
    // store lets the driver hand out fresh memory instead of waiting for draws that still read the
    // old one.
    if (m_pending == m_size)
        gl.glBufferData(m_target, GLsizeiptr(m_size), m_shadow.data(), m_usage);
    else
        gl.glBufferSubData(m_target, 0, GLsizeiptr(m_pending), m_shadow.data());
    m_pending = 0;
}

void GLBufferStorage::release(Context3DDeviceGL* device)
{
    if (m_name != 0 && device) {
        GLContextScope scope = device->openResourceScope();
        if (!scope.failed()) {
            device->surface()->releaseHook();
            device->gl().glDeleteBuffers(1, &m_name);
        }
        // Deleting a bound buffer resets GL's binding to 0, so the record goes too, whether or not
        // a scope opened.
        if (m_target == GL_ARRAY_BUFFER)
            device->forgetArrayBuffer();
        else
            device->forgetElementBuffer();
    }
    m_name = 0;
    m_size = 0;
    m_pending = 0;
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
    m_shadow.clear();
    m_shadow.shrink_to_fit();
    m_client.clear();
    m_client.shrink_to_fit();
}

} // namespace coreplayer

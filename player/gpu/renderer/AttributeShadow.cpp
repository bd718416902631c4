/*
 * Forwards array pointers and enables to GL only where they differ from the record kept per
 * location, and updates that record with each call it makes, so the two stay in step.
 */
#include "player/gpu/renderer/AttributeShadow.h"

namespace coreplayer {

namespace {

bool sameLayout(const AttributeShadow::Layout& a, const AttributeShadow::Layout& b)
{
    return a.components == b.components && a.type == b.type && a.normalized == b.normalized && a.stride == b.stride;
}

} // namespace

void AttributeShadow::point(const host::GlApi& gl, int32_t location, const Layout& layout, const void* pointer)
{
    Entry& entry = m_entries[location];
    if (!entry.known || entry.pointer != pointer || !sameLayout(entry.layout, layout)) {
        gl.glVertexAttribPointer(GLuint(location), layout.components, layout.type,
                                 layout.normalized ? GL_TRUE : GL_FALSE, layout.stride, pointer);
        entry.pointer = pointer;
        entry.layout = layout;
        entry.known = true;
    }
    if (!entry.enabled) {
        gl.glEnableVertexAttribArray(GLuint(location));
        entry.enabled = true;
    }
}

void AttributeShadow::disableExtras(const host::GlApi& gl)
{
    // Starts past location 0, the positions. The pointer and layout stay on record, so using the
    // same array again costs only the enable.
    for (int32_t location = 1; location < kLocations; ++location) {
        if (m_entries[location].enabled) {
            gl.glDisableVertexAttribArray(GLuint(location));
            m_entries[location].enabled = false;
        }
    }
}

void AttributeShadow::forget()
{
    // Makes no GL call; the next point() at each location sends both pointer and enable.
    for (Entry& entry : m_entries)
        entry = Entry{};
}

} // namespace coreplayer

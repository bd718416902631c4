#pragma once

// The native part of a script TextLineMirrorRegion: a rectangle of a text
// line over characters of a mirrored element, bound to the element's event
// mirror and chained to the element's regions on the neighbouring lines.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
} // namespace razuvez

namespace coreplayer::api {

class ContentElementObject;
class TextLineObject;

class TextLineMirrorRegionObject final : public razuvez::VmObject {
public:
    TextLineMirrorRegionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TextLineMirrorRegionObject() override;

    // Scripts cannot make regions: ArgumentError 2012.
    [[noreturn]] static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    static TextLineMirrorRegionObject* create(TextLineObject* line, razuvez::VmObject* mirror,
                                              ContentElementObject* element, razuvez::VmObject* bounds,
                                              razuvez::MethodEnv* env);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    TextLineObject* textLine() const { return m_textLine; }
    razuvez::VmObject* mirror() const { return m_mirror; }
    ContentElementObject* element() const { return m_element; }
    razuvez::VmObject* bounds() const { return m_bounds; }
    TextLineMirrorRegionObject* previousRegion() const { return m_previousRegion; }
    // Links this region after the previous one.
    void chainAfter(TextLineMirrorRegionObject* previous);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered) { m_hovered = hovered; }

    // ---- Natives --------------------------------------------------------------------

    static razuvez::VmObject* getTextLine(TextLineMirrorRegionObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getNextRegion(TextLineMirrorRegionObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getPreviousRegion(TextLineMirrorRegionObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getMirror(TextLineMirrorRegionObject* self, razuvez::MethodEnv* env);
    // IllegalOperationError 2160 once the line is no longer VALID.
    static razuvez::VmObject* getElement(TextLineMirrorRegionObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getBounds(TextLineMirrorRegionObject* self, razuvez::MethodEnv* env);

private:
    TextLineObject* m_textLine = nullptr;
    TextLineMirrorRegionObject* m_nextRegion = nullptr;
    TextLineMirrorRegionObject* m_previousRegion = nullptr;
    razuvez::VmObject* m_mirror = nullptr;
    ContentElementObject* m_element = nullptr;
    razuvez::VmObject* m_bounds = nullptr;
    bool m_hovered = false;
};

} // namespace coreplayer::api

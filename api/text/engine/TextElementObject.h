#pragma once

// The native part of a script TextElement: a run of text, null until set.

#include "api/text/engine/ContentElementObject.h"

namespace coreplayer::api {

class TextElementObject final : public ContentElementObject {
public:
    TextElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TextElementObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::String* ownText() const { return m_text; }
    // The text becomes text[0, begin) + newText + text[end, length);
    // RangeError 2006 for an index outside the text or begin above end.
    // A group splitting the element replaces without invalidating.
    void replace(int32_t begin, int32_t end, razuvez::String* newText, bool invalidate, razuvez::MethodEnv* env);

    // ---- Natives -------------------------------------------------------------------

    static void setText(TextElementObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static void replaceText(TextElementObject* self, int32_t beginIndex, int32_t endIndex, razuvez::String* newText,
                            razuvez::MethodEnv* env);

private:
    void store(razuvez::String* value);

    razuvez::String* m_text = nullptr;
};

} // namespace coreplayer::api

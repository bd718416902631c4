#pragma once

// A script StyleSheet as the text field engine sees a style sheet: the
// formats of its styles by name. The field owns the adapter, and the
// adapter keeps the sheet alive for as long as the field holds it.

#include <cstddef>

#include "player/text/field/StyleSheetImpl.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {

class StyleSheetObject;

class ScriptStyleSheetAdapter final : public StyleSheetImpl, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    explicit ScriptStyleSheetAdapter(StyleSheetObject* sheet);
    ~ScriptStyleSheetAdapter() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    const TextFormatRecord* lookupFormat(const char* name) override;
    const void* scriptObject() const override;
    StyleSheetObject* sheet() const { return m_sheet; }

private:
    StyleSheetObject* m_sheet = nullptr;
};

} // namespace coreplayer::api

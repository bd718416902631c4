#pragma once

// An older-engine StyleSheet object as the text field engine sees a style
// sheet: the style of a name is the TextFormat object its "_styles" object
// holds under that name. The field owns the adapter, and the adapter keeps
// the sheet's object alive by a counted reference while the field holds it.

#include "player/core/player/ScriptAtom.h"
#include "player/text/field/StyleSheetImpl.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class LegacyStyleSheetAdapter final : public StyleSheetImpl, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    LegacyStyleSheetAdapter(CorePlayer& player, ScriptObject* sheet);
    ~LegacyStyleSheetAdapter() override;

    // Null unless the sheet is of the style-sheet kind and its style of the
    // name (case kept) is a TextFormat.
    const TextFormatRecord* lookupFormat(const char* name) override;
    const void* scriptObject() const override;
    bool isOlderEngineSheet() const override { return true; }
    ScriptObject* sheet() const { return m_sheet.asObject(); }

private:
    // Counted.
    ScriptAtom m_sheet = ScriptAtom::undefined();
};

} // namespace coreplayer

/*
 * Answers style lookups from the script object itself at each call and caches nothing, so a style
 * replaced by script shows at the next lookup.
 */
#include "player/text/field/LegacyStyleSheetAdapter.h"

#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/player/CorePlayer.h"
#include "player/text/field/StyleSheetNatives.h"
#include "player/text/field/TextFormatNatives.h"

namespace coreplayer {

LegacyStyleSheetAdapter::LegacyStyleSheetAdapter(CorePlayer& player, ScriptObject* sheet) : TVgc::GCRoot(player.gc())
{
    m_sheet.assign(ScriptAtom::fromObject(sheet));
}

// Gives back the reference the constructor counted.
LegacyStyleSheetAdapter::~LegacyStyleSheetAdapter() { m_sheet.clear(); }

const void* LegacyStyleSheetAdapter::scriptObject() const { return m_sheet.asObject(); }

// Each step runs only if the one before found something, so a missing "_styles" or an unknown name
// ends in null.
const TextFormatRecord* LegacyStyleSheetAdapter::lookupFormat(const char* name)
{
    ScriptObject* sheet = m_sheet.asObject();
    if (!sheet || sheet->kind() != StyleSheetNatives::kStyleSheetKind)
        return nullptr;
    ScriptVariable* styles = sheet->getVariableByName("_styles");
    ScriptObject* table = styles ? styles->value.asObject() : nullptr;
    ScriptVariable* style = table ? table->getVariableByName(name) : nullptr;
    return style ? TextFormatNatives::recordOf(style->value.asObject()) : nullptr;
}

} // namespace coreplayer

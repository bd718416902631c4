/*
 * Searches records linearly by exact name and style. Records are held by unique_ptr, so a returned
 * pointer stays valid while the list grows.
 */
#include "player/text/glyph/CSMTable.h"

namespace coreplayer {

CSMFontRecord* CSMTable::find(std::string_view name, int32_t style) const
{
    for (const auto& record : m_records) {
        if (record->name() == name && record->style() == style)
            return record.get();
    }
    // Regular requests stop here and never receive a bold-italic record.
    if (style == CSMFontRecord::kRegular)
        return nullptr;
    CSMFontRecord* boldItalic = nullptr;
    for (const auto& record : m_records) {
        if (record->name() == name && record->style() == CSMFontRecord::kBoldItalic)
            boldItalic = record.get();
    }
    return boldItalic;
}

CSMFontRecord* CSMTable::findOrCreate(std::string_view name, int32_t style)
{
    for (const auto& record : m_records) {
        if (record->name() == name && record->style() == style) {
            // Any row pointers taken earlier from this record dangle after this; the record itself
            // keeps its address.
            record->clearRows();
            return record.get();
        }
    }
    return appendRecord(name, style);
}

CSMFontRecord* CSMTable::appendRecord(std::string_view name, int32_t style)
{
    m_records.push_back(std::make_unique<CSMFontRecord>(name, style));
    return m_records.back().get();
}

} // namespace coreplayer

#include "api/text/ScriptStyleSheetAdapter.h"

#include "api/text/StyleSheetObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ScriptStyleSheetAdapter::ScriptStyleSheetAdapter(StyleSheetObject* sheet)
    : TVgc::GCRoot(TVgc::GC::collectorOf(sheet), Tracing::Exact)
{
    // Counted as well as traced: the zero-count reap frees what only a root holds.
    TVgc::GC::writeBarrierRCAtSlot(&m_sheet, sheet);
}

ScriptStyleSheetAdapter::~ScriptStyleSheetAdapter() { TVgc::GC::clearRCSlot(&m_sheet); }

bool ScriptStyleSheetAdapter::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_sheet);
    return false;
}

// The sheet as the script object the refresh walk compares.
const void* ScriptStyleSheetAdapter::scriptObject() const { return static_cast<const razuvez::VmObject*>(m_sheet); }

const TextFormatRecord* ScriptStyleSheetAdapter::lookupFormat(const char* name)
{
    return m_sheet ? m_sheet->lookupStyleFormat(name) : nullptr;
}

} // namespace coreplayer::api

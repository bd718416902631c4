/*
 * Opens a span on the target at construction, then reports and closes it at destruction.
 */
#include "vm/gc/TelemetrySpan.h"

#include "vm/gc/TelemetryTarget.h"

namespace TVgc {

TelemetrySpan::TelemetrySpan(const char* name, TelemetryTarget* target, uint64_t value, uint8_t flags)
    : m_flags(flags), m_value(value), m_name(name), m_startTime(0), m_target(target)
{
    if (!m_target)
        return;
    if (m_target->isActive())
        m_startTime = m_target->clock();
    m_target->spanOpened();
}

TelemetrySpan::~TelemetrySpan()
{
    if (!m_target)
        return;
    if (m_target->isActive())
        m_target->reportSpan(m_name, m_startTime, m_flags, m_value);
    // Closed even when the target is inactive, to match the unconditional spanOpened; the span
    // still counts as open during its own report.
    m_target->spanClosed();
}

} // namespace TVgc

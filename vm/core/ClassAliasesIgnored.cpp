/*
 * Raises a per-thread flag for a scope and puts the previous value back, so an inner scope's end
 * leaves an outer one in force.
 */
#include "vm/core/ClassAliasesIgnored.h"

namespace razuvez {

namespace {
thread_local bool t_ignored = false;
} // namespace

ClassAliasesIgnored::ClassAliasesIgnored() : m_previous(t_ignored) { t_ignored = true; }

ClassAliasesIgnored::~ClassAliasesIgnored() { t_ignored = m_previous; }

bool ClassAliasesIgnored::active() { return t_ignored; }

} // namespace razuvez

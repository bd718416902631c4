/*
 * Hands out the installed settings source, or a default one while none is installed; the pointer
 * is borrowed and must stay valid.
 */
#include "host/clipboard/CompanionSettingsSource.h"

namespace host {
namespace {

const CompanionSettingsSource kNoCompanion;
const CompanionSettingsSource* installed = nullptr;

} // namespace

const CompanionSettingsSource& CompanionSettingsSource::current()
{
    return installed ? *installed : kNoCompanion;
}

void CompanionSettingsSource::install(const CompanionSettingsSource* source)
{
    installed = source;
}

} // namespace host

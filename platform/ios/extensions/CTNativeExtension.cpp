/*
 * Finds an extension's initializer and finalizer in a table of entry points, both through
 * entryName, so one setting decides how the two are spelled.
 */
#include "platform/ios/extensions/CTNativeExtension.h"

#include <utility>

#include "host/bundle/Bundle.h"

namespace vyr {

CTNativeExtension::CTNativeExtension(coreplayer::api::NativeExtensionNames names, const ExtensionEntryPoint* table,
                                     bool hideSymbols)
    : NativeExtension(std::move(names)), m_table(table), m_hideSymbols(hideSymbols)
{
}

bool CTNativeExtension::hideSymbolsSetting()
{
    // The static's initializer runs once, even with several threads calling; a missing bundle
    // gives false too.
    static const bool hidden = [] {
        const host::Bundle* bundle = host::Bundle::current();
        const auto value = bundle ? bundle->infoValue("CTHideQneSymbols") : std::nullopt;
        return value && value->boolValue();
    }();
    return hidden;
}

std::string CTNativeExtension::entryName(const std::string& name) const
{
    // With id "ext.one", the name "start" is searched as "ext.one_start" when symbols are hidden.
    return m_hideSymbols ? id() + "_" + name : name;
}

ZREInitializer CTNativeExtension::resolveInitializer()
{
    const std::string& name = names().initializerName;
    // Without this test, hidden symbols would turn an empty name into a search for the id and "_".
    if (name.empty())
        return nullptr;
    return reinterpret_cast<ZREInitializer>(ExtensionEntryPoints::find(m_table, entryName(name)));
}

ZREFinalizer CTNativeExtension::resolveFinalizer()
{
    const std::string& name = names().finalizerName;
    if (name.empty())
        return nullptr;
    return reinterpret_cast<ZREFinalizer>(ExtensionEntryPoints::find(m_table, entryName(name)));
}

} // namespace vyr

#pragma once

// The platform's extension record: its initializer and finalizer are found
// by name in the application's table of entry points, under the extension's
// id and "_" before the name when the bundle hides the extensions' symbols.

#include "api/external/NativeExtension.h"
#include "platform/ios/extensions/ExtensionEntryPoints.h"

namespace vyr {

class CTNativeExtension final : public coreplayer::api::NativeExtension {
public:
    CTNativeExtension(coreplayer::api::NativeExtensionNames names, const ExtensionEntryPoint* table, bool hideSymbols);

    // The bundle's "CTHideQneSymbols", read once per process; absent is false.
    static bool hideSymbolsSetting();

    // The name the table is searched for.
    std::string entryName(const std::string& name) const;

protected:
    ZREInitializer resolveInitializer() override;
    ZREFinalizer resolveFinalizer() override;

private:
    const ExtensionEntryPoint* m_table;
    bool m_hideSymbols;
};

} // namespace vyr

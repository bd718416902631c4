#pragma once

// The table of the native extensions' entry points the application links:
// pairs of a name (without a leading underscore; prefixed by the
// extension's id and "_" for applications that hide their symbols) and a
// function, ended by a pair whose name is null. The build writes the table
// from the extensions it links; the program installs it before any
// extension loads.

#include <string>

namespace vyr {

using ExtensionEntry = void (*)();

struct ExtensionEntryPoint {
    const char* name;
    ExtensionEntry entry;
};

// The table the build writes of the extensions the program links.
extern const ExtensionEntryPoint kLinkedExtensionEntryPoints[];

class ExtensionEntryPoints {
public:
    static void install(const ExtensionEntryPoint* table);
    // Null until one is installed.
    static const ExtensionEntryPoint* installed();
    // The entry of the first pair whose whole name is the name; null for
    // none, for an empty name and for no table.
    static ExtensionEntry find(const ExtensionEntryPoint* table, const std::string& name);
};

} // namespace vyr

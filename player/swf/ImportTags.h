#pragma once

// The tags that share characters between older-engine movies: ExportAssets
// names characters of the movie; ImportAssets and ImportAssets2 name the
// exporter's URL and the names taken from it, and leave the movie waiting
// until the exporter has loaded (ScriptPlayerImports.cpp).

#include <cstdint>

namespace coreplayer {

class ScriptThread;

class ImportTags {
public:
    enum TagCode : int32_t { kExportAssets = 56, kImportAssets = 57, kImportAssets2 = 71 };
    // Import handlers nested deeper than this are passed over.
    static constexpr int32_t kMaxNesting = 32;

    // Whether the code was one of the three (and handled).
    static bool handle(ScriptThread& thread, int32_t code);

private:
    static void exportAssets(ScriptThread& thread);
    static void importAssets(ScriptThread& thread, int32_t code);
};

} // namespace coreplayer

#pragma once

// The older engine's FileReference (class 2204): the constructor (200)
// that installs the property table and makes the object's core, browse
// (0) with an optional type list, upload (1: url, field name, test flag)
// and download (2: url, default name), cancel (3), the property getters (300
// "name", 301 "type", 303 "size", 304 "modificationDate", 305
// "creationDate", 307 "creator", 309 "postData") and the postData setter
// (310). Every method but the constructor answers false unless the object
// is a FileReference with a core and the settings files let the running
// sandbox read local files and upload or download; refusals never throw.

#include <cstdint>
#include <string>
#include <vector>

#include "host/dialogs/FileDialogs.h"
#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
struct NativeCallInfo;

class OlderFileReferenceNatives {
public:
    static constexpr uint32_t kClassId = 2204;
    enum Method : uint32_t {
        kBrowse = 0,
        kUpload = 1,
        kDownload = 2,
        kCancel = 3,
        kConstruct = 200,
        kName = 300,
        kType = 301,
        kSize = 303,
        kModificationDate = 304,
        kCreationDate = 305,
        kCreator = 307,
        kPostData = 309,
        kSetPostData = 310,
        kNoSetter = 1000,
    };
    // A type list holds fewer elements than this.
    static constexpr int32_t kMaxFilters = 1024;

    // Puts the dispatcher into the engine's table.
    static bool install();
    static void dispatch(NativeCallInfo* call);
    // The rows of a type list: each element an object with non-empty
    // "description" and "extension", "macType" non-empty on all or none;
    // false for anything else.
    static bool readFilters(CorePlayer& player, ScriptAtom list, std::vector<host::DialogFilter>& rows);
};

} // namespace coreplayer

#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "player/storage/sql/PageCipher.h"
#include "player/storage/sql/SqlOutcome.h"

namespace coreplayer {

// The SQLite side of the connection's operations, run on whichever thread
// runs the operation; the operations deliver what it answers.
class SqlWork {
public:
    // SQLite's open flags by the open modes "read", "update" and "create".
    static constexpr int kOpenRead = 1;
    static constexpr int kOpenUpdate = 2;
    static constexpr int kOpenCreate = 6;
    static constexpr int kDefaultPageSize = 1024;

    struct OpenRequest {
        std::string path; // ":memory:" for an in-memory database
        int openFlags = kOpenCreate;
        bool fileExisted = false;
        bool autoCompact = false;
        int pageSize = kDefaultPageSize;
        std::optional<PageCipher::Key> key;
    };

    // Opens the database into `*slot`: the encrypting VFS, the key, UTF-16,
    // auto-compact and page size, then a read of the schema (where a wrong
    // key or a file that is no database fails) and the format stamp of a new
    // file. On failure the handle is closed again and the slot left null.
    static SqlOutcome open(const OpenRequest& request, sqlite3** slot);

    // Runs one SQL text; without a handle, detail 1002.
    static SqlOutcome runText(sqlite3* db, const std::string& sql, bool collectDetails = true);

    // Ends an open transaction (rolled back for content of SWF version 10
    // and later, committed for older content) and closes the handle; the
    // caller has finalized the handle's statements.
    static SqlOutcome close(sqlite3* db, int32_t swfVersion);
};

} // namespace coreplayer

#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>

#include "player/storage/sql/PageCipher.h"

namespace coreplayer {

// The VFS every database of the SQL classes is opened through. Over the
// platform's default VFS it passes files through untouched until a key is
// applied to a handle's main file; from then on every page of that file and
// every page record of its rollback journal is sealed with a `PageCipher`.
//
// File layout of an encrypted database: the first 16 bytes of page 1 hold
// the file's random salt where a plain file has its format string; bytes 16
// to 23 of the header (page size, format versions, reserved-byte count)
// stay in the clear so the page size can be read before any page is opened;
// the rest of every page is ciphertext, and the last 28 bytes of every page
// (reserved through SQLite's per-page reserve) hold the nonce and the tag.
// A write-ahead log is refused for an encrypted database.
class EncryptingVfs {
public:
    // The name to pass to `sqlite3_open_v2`; registers the VFS on first use.
    static const char* name();

    // Whether the file at `path` starts as an encrypted database does: it
    // exists, has at least a header's first bytes, and they are not SQLite's
    // format string.
    static bool isEncryptedFile(const std::string& path);

    // Applies `key` to the main file of `db` (opened through this VFS). An
    // empty file gets a new salt and the per-page reserve; an encrypted file
    // is opened with its own salt. SQLITE_OK, or SQLITE_MISUSE when the
    // handle's main file is not ours, SQLITE_NOMEM when the key cannot be
    // derived. A wrong key shows at the first read (SQLITE_NOTADB).
    static int applyKey(sqlite3* db, std::span<const uint8_t, PageCipher::kKeyBytes> key);

    // Attaches the database file at `path` as `name`, both bound as values
    // so that neither changes the statement; with `key`, the file is opened
    // encrypted as `applyKey` opens a main file. SQLite's result; its error
    // stays on the handle.
    static int attach(sqlite3* db, const std::string& path, const std::string& name, const PageCipher::Key* key);

    // Seals every page of the main file of `db` under `key` instead of its
    // current key. 102 when the file is not encrypted; SQLite's result when
    // the exclusive lock cannot be taken (busy, read-only, interrupted).
    static int rekey(sqlite3* db, std::span<const uint8_t, PageCipher::kKeyBytes> key);

    // The result `rekey` gives for a database that is not encrypted.
    static constexpr int kNotEncrypted = 102;
};

} // namespace coreplayer

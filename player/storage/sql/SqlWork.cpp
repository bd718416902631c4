/*
 * Opens, configures and closes database handles and runs plain SQL text, reporting each result as
 * an SqlOutcome. An open hands its handle out only after every setup step succeeded; a failed one
 * closes it and leaves the slot null. Closing first ends any open transaction, so that its result
 * can be reported with the close.
 */
#include "player/storage/sql/SqlWork.h"

#include <string>

#include "player/storage/sql/EncryptingVfs.h"
#include "player/storage/sql/SqliteLayer.h"

namespace coreplayer {
namespace {

constexpr char kSchemaProbe[] = "select * from sqlite_master;";

// SQLite's flags for the script's open flags (read 1, update 2, create 6).
int sqliteFlags(int openFlags) {
    int flags = 0;
    if (openFlags & 1)
        flags |= SQLITE_OPEN_READONLY;
    // Assigned rather than added, because SQLite wants read-only or read-write, not both: 3 gives
    // READWRITE alone, and 6 gives READWRITE with CREATE.
    if (openFlags & 2)
        flags = SQLITE_OPEN_READWRITE;
    if (openFlags & 4)
        flags |= SQLITE_OPEN_CREATE;
    return flags;
}

int setPragma(sqlite3* db, const char* name, int value) {
    std::string text = std::string("PRAGMA ") + name + " = " + std::to_string(value);
    return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
}

// The steps after the handle is made; false when one failed.
bool prepareHandle(const SqlWork::OpenRequest& request, sqlite3* db, SqlOutcome& outcome) {
    // The key is applied before the first statement runs on the handle. A file that already
    // existed must be encrypted to take one; a new file skips that test.
    if (request.key) {
        if (request.fileExisted && !EncryptingVfs::isEncryptedFile(request.path)) {
            outcome.fail(SQLITE_CANTOPEN, 1011,
                         "An encryption key cannot be specified when the database is not encrypted.");
            return false;
        }
        if (EncryptingVfs::applyKey(db, *request.key) != SQLITE_OK) {
            outcome.resultCode = SQLITE_CANTOPEN;
            return false;
        }
    }
    // Takes effect only while the database has no content; an existing one keeps its encoding.
    if (int rc = sqlite3_exec(db, "PRAGMA encoding = 'UTF-16'", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        // The real code is set first because recordSqliteDetails does nothing on an OK outcome;
        // the script then gets SQLITE_CANTOPEN with SQLite's text.
        outcome.resultCode = rc;
        outcome.recordSqliteDetails(db);
        outcome.resultCode = SQLITE_CANTOPEN;
        return false;
    }
    // The page size goes first: turning auto-compact on writes the new
    // file's first page, after which its page size is fixed.
    if (request.pageSize != SqlWork::kDefaultPageSize && setPragma(db, "page_size", request.pageSize) != SQLITE_OK) {
        outcome.fail(SQLITE_CANTOPEN, 1006, "The pageSize value could not be set.");
        return false;
    }
    if (request.autoCompact && setPragma(db, "auto_vacuum", 1) != SQLITE_OK) {
        outcome.fail(SQLITE_CANTOPEN, 1005, "Auto compact could not be turned on.");
        return false;
    }
    // Preparing this makes SQLite read the schema, so a file it cannot read as a database fails
    // the open here instead of at the first operation. The probe is never stepped.
    sqlite3_stmt* probe = nullptr;
    outcome.resultCode = sqlite3_prepare_v2(db, kSchemaProbe, sizeof kSchemaProbe, &probe, nullptr);
    sqlite3_finalize(probe);
    if (outcome.resultCode != SQLITE_OK) {
        outcome.recordSqliteDetails(db);
        return false;
    }
    if (!request.fileExisted) {
        outcome.resultCode = SqliteLayer::stampFormatVersion(db, "main");
        if (outcome.resultCode != SQLITE_OK) {
            outcome.recordSqliteDetails(db);
            return false;
        }
    }
    return true;
}

} // namespace

SqlOutcome SqlWork::open(const OpenRequest& request, sqlite3** slot) {
    SqlOutcome outcome;
    *slot = nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(request.path.c_str(), &db, sqliteFlags(request.openFlags), EncryptingVfs::name()) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when the open failed, and it has to be closed as
        // well; closing null does nothing.
        sqlite3_close(db);
        outcome.fail(SQLITE_CANTOPEN, 1001, "Connection closed.");
        return outcome;
    }
    if (!prepareHandle(request, db, outcome)) {
        sqlite3_close(db);
        return outcome;
    }
    *slot = db;
    return outcome;
}

// A null handle gives detail 1002. Without collectDetails a failure carries only its result code.
SqlOutcome SqlWork::runText(sqlite3* db, const std::string& sql, bool collectDetails) {
    SqlOutcome outcome;
    if (!db) {
        outcome.fail(SQLITE_ERROR, 1002, "Database must be open to perform this operation.");
        return outcome;
    }
    outcome.resultCode = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (collectDetails)
        outcome.recordSqliteDetails(db);
    return outcome;
}

SqlOutcome SqlWork::close(sqlite3* db, int32_t swfVersion) {
    SqlOutcome outcome;
    if (!db)
        return outcome;
    sqlite3_update_hook(db, nullptr, nullptr);
    SqlOutcome ending;
    // Content from version 10 on loses an unfinished transaction at close, while version 9 and
    // below has it committed.
    if (SqliteLayer::hasOpenTransaction(db))
        ending = runText(db, swfVersion > 9 ? "rollback;" : "commit;");
    // The close fails while statements are unfinalized, and the handle then stays valid for its
    // error text to be read. After a successful close the handle is gone, and recordSqliteDetails
    // returns on the OK code before using it.
    outcome.resultCode = sqlite3_close(db);
    outcome.recordSqliteDetails(db);
    // A commit that failed lost the transaction's changes: the close says so
    // even though the handle closed.
    return outcome.resultCode == SQLITE_OK && ending.resultCode != SQLITE_OK ? ending : outcome;
}

} // namespace coreplayer

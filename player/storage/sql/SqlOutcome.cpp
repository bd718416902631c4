/*
 * Fills a failed outcome from the handle's last error, leaving successful results and null handles
 * untouched.
 */
#include "player/storage/sql/SqlOutcome.h"

namespace coreplayer {

void SqlOutcome::recordSqliteDetails(sqlite3* db) {
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE || !db)
        return;
    details = sqlite3_errmsg(db);
    // Extended codes keep the primary code in their low byte: 526 & 0xff is 14, SQLITE_CANTOPEN.
    detailId = (sqlite3_extended_errcode(db) & 0xff) == SQLITE_CANTOPEN ? 2201 : -1;
}

} // namespace coreplayer

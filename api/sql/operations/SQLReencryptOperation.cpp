#include "api/sql/operations/SQLReencryptOperation.h"

#include "player/storage/sql/EncryptingVfs.h"

namespace coreplayer::api {

SQLReencryptOperation::SQLReencryptOperation(SQLConnectionObject* connection, ResponderObject* responder,
                                             PageCipher::Key&& key)
    : SQLOperation(connection, responder, "REENCRYPT"), m_key(key)
{
    PageCipher::wipe(key);
}

SQLReencryptOperation::~SQLReencryptOperation() { PageCipher::wipe(m_key); }

// Its failure carries no details: SQLite's message of the handle is not
// the rekey's.
void SQLReencryptOperation::work(sqlite3** db)
{
    m_outcome.resultCode = *db ? EncryptingVfs::rekey(*db, m_key) : SQLITE_ERROR;
    PageCipher::wipe(m_key);
}

} // namespace coreplayer::api

/*
 * Attaches the file in work, which also stamps a file that is new, then adjusts the result code in
 * deliver before the shared file reporting runs.
 */
#include "api/sql/operations/SQLAttachOperation.h"

#include "player/storage/sql/EncryptingVfs.h"
#include "player/storage/sql/SqlWork.h"
#include "player/storage/sql/SqliteLayer.h"

namespace coreplayer::api {

SQLAttachOperation::SQLAttachOperation(SQLConnectionObject* connection, ResponderObject* responder, std::string path,
                                       bool fileExisted, std::string name, std::optional<PageCipher::Key>&& key)
    : SQLFileOperation(connection, responder, "ATTACH", std::move(path), fileExisted),
      m_name(std::move(name)),
      m_key(key)
{
    // Although declared with &&, key is an lvalue in the initializer, so m_key holds a copy and
    // the caller's object still has the bytes.
    PageCipher::wipe(key);
}

SQLAttachOperation::~SQLAttachOperation() { PageCipher::wipe(m_key); }

void SQLAttachOperation::work(sqlite3** db)
{
    if (!*db) {
        m_outcome = SqlWork::runText(nullptr, "");
        return;
    }
    m_outcome.resultCode = EncryptingVfs::attach(*db, path(), m_name, m_key ? &*m_key : nullptr);
    // Wiped as soon as attach has used it; the early return above leaves this to the destructor.
    PageCipher::wipe(m_key);
    if (m_outcome.resultCode == SQLITE_OK && !fileExisted())
        m_outcome.resultCode = SqliteLayer::stampFormatVersion(*db, m_name);
    m_outcome.recordSqliteDetails(*db);
}

void SQLAttachOperation::deliver()
{
    if (m_outcome.resultCode == SQLITE_ERROR)
        m_outcome.resultCode = SQLITE_CANTOPEN;
    SQLFileOperation::deliver();
}

} // namespace coreplayer::api

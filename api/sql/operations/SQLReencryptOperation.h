#pragma once

// Seals the connection's database under a new key. A database that is not
// encrypted answers 102, which reaches script as error 3143.

#include "api/sql/operations/SQLOperation.h"
#include "player/storage/sql/PageCipher.h"

namespace coreplayer::api {

class SQLReencryptOperation final : public SQLOperation {
public:
    // The given key is wiped once copied.
    SQLReencryptOperation(SQLConnectionObject* connection, ResponderObject* responder, PageCipher::Key&& key);
    ~SQLReencryptOperation() override;

protected:
    void work(sqlite3** db) override;

private:
    PageCipher::Key m_key;
};

} // namespace coreplayer::api

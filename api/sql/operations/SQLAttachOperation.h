#pragma once

// Attaches a further database file under a name. The path and the name are
// bound as values and the key goes to the encrypting layer, so that none
// of them enters the SQL text; a new file is stamped with the format
// version through its own schema name.

#include <optional>
#include <string>

#include "api/sql/operations/SQLFileOperation.h"
#include "player/storage/sql/PageCipher.h"

namespace coreplayer::api {

class SQLAttachOperation final : public SQLFileOperation {
public:
    // The given key is wiped once copied.
    SQLAttachOperation(SQLConnectionObject* connection, ResponderObject* responder, std::string path,
                       bool fileExisted, std::string name, std::optional<PageCipher::Key>&& key);
    ~SQLAttachOperation() override;

protected:
    void work(sqlite3** db) override;
    // A failure of SQLite's general kind reads as a file that could not be
    // opened.
    void deliver() override;

private:
    std::string m_name;
    std::optional<PageCipher::Key> m_key;
};

} // namespace coreplayer::api

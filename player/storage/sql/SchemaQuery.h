#pragma once

#include <optional>
#include <string>
#include <vector>

namespace coreplayer {

// The query a schema load runs over a database's schema table, and the
// detail it reports when no row comes back. The names come from script:
// the database is quoted as an identifier and the type and name as string
// literals, so that none can change what the query does.
struct SchemaQuery {
    std::string text;
    int detailId = -1;
    std::string details;
    std::vector<std::string> detailArguments;

    // The rows named by `type` ("table", "index", ...) and `name`, either
    // absent, of `database` ("temp" reads its own schema table), without
    // SQLite's own objects.
    static SchemaQuery build(const std::string& database, const std::optional<std::string>& type,
                             const std::optional<std::string>& name);
};

} // namespace coreplayer

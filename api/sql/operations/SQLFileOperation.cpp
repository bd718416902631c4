/*
 * Holds what file operations share: before delivery, a failure to open the file is reworded to
 * show its name without its folders.
 */
#include "api/sql/operations/SQLFileOperation.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kDetailCannotOpenFile = 2201;

// "/a/b/c.db" gives "c.db"; a path without separators is returned whole.
std::string fileNameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

SQLFileOperation::SQLFileOperation(SQLConnectionObject* connection, ResponderObject* responder,
                                   const char* operationName, std::string path, bool fileExisted)
    : SQLOperation(connection, responder, operationName), m_path(std::move(path)), m_fileExisted(fileExisted)
{
}

void SQLFileOperation::deliver()
{
    if (m_outcome.resultCode != SQLITE_OK && m_outcome.detailId == kDetailCannotOpenFile) {
        const std::string file = fileNameOf(m_path);
        // SQLite's own message may name the whole path.
        for (size_t at = m_outcome.details.find(m_path); !m_path.empty() && at != std::string::npos;
             at = m_outcome.details.find(m_path, at + file.size()))
            m_outcome.details.replace(at, m_path.size(), file);
        m_outcome.details += ": '" + file + "'";
        m_outcome.detailArguments = {file};
    }
    SQLOperation::deliver();
}

} // namespace coreplayer::api

#pragma once

// What open and attach share: the file they reach, whether it existed
// before, and a failure to reach it reported with the file's name.

#include <string>

#include "api/sql/operations/SQLOperation.h"

namespace coreplayer::api {

class SQLFileOperation : public SQLOperation {
public:
    SQLFileOperation(SQLConnectionObject* connection, ResponderObject* responder, const char* operationName,
                     std::string path, bool fileExisted);

protected:
    // A file that could not be opened (detail 2201) is named in the details
    // and as their one argument by the text after its last '/' or ':', so
    // that no folder of the device shows.
    void deliver() override;

    const std::string& path() const { return m_path; }
    bool fileExisted() const { return m_fileExisted; }

private:
    std::string m_path;
    bool m_fileExisted;
};

} // namespace coreplayer::api

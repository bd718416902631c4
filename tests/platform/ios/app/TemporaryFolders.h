#pragma once

#include <string>
#include <utility>

#include "platform/host/folders/UserFolders.h"

namespace vyr {

// The user's folders of a test: the application support folder is the
// test's own temporary folder.
class TemporaryFolders : public host::UserFolders {
public:
    explicit TemporaryFolders(std::string root) : m_root(std::move(root)) {}
    bool applicationSupportFolder(std::string& path) const override
    {
        path = m_root;
        return true;
    }

private:
    std::string m_root;
};

} // namespace vyr

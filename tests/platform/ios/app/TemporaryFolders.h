#pragma once

#include <string>
#include <utility>

#include "host/container/ApplicationContainer.h"

namespace vyr {

// The application's container of a test: the test's own temporary folder.
class TemporaryFolders : public host::ApplicationContainer {
public:
    explicit TemporaryFolders(std::string root) : m_root(std::move(root)) {}
    bool rootFolder(std::string& path) const override
    {
        path = m_root;
        return true;
    }

private:
    std::string m_root;
};

} // namespace vyr

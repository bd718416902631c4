#pragma once

#include <string>
#include <vector>

#include "host/uikit/UrlOpener.h"

namespace vyr {

// Records the URLs handed to the system, opening none.
class RecordingUrlOpener : public host::UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    bool launch(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
};

} // namespace vyr

#pragma once

// The response headers of a load: names looked up without case. The URL
// stream builds the copy a movie keeps.

#include <string>
#include <utility>
#include <vector>

#include "player/core/util/CStrings.h"

namespace coreplayer {

class HttpHeaders {
public:
    void add(std::string name, std::string value) { m_headers.emplace_back(std::move(name), std::move(value)); }
    bool hasHeaders() const { return !m_headers.empty(); }

    // The first header of that name.
    bool get(const char* name, std::string& out) const
    {
        for (const auto& header : m_headers) {
            if (equalsNoCase(header.first.c_str(), name)) {
                out = header.second;
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_headers;
};

} // namespace coreplayer

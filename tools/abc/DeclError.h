#pragma once

// An error in a declaration file, reported as "file:line: message".

#include <stdexcept>
#include <string>
#include <string_view>

namespace abcasm {

class DeclError : public std::runtime_error {
public:
    DeclError(std::string_view file, int line, std::string_view message);
};

}

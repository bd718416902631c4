#pragma once

// An error in a movie description, reported as "file:line: message".

#include <stdexcept>
#include <string>
#include <string_view>

namespace swfbuild {

class DescriptionError : public std::runtime_error {
public:
    DescriptionError(std::string_view file, int line, std::string_view message);
};

}

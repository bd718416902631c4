/*
 * Composes the full text up front, so what() returns, say, "a.txt:3: not a number: 5x".
 */
#include "tools/swf/DescriptionError.h"

namespace swfbuild {

DescriptionError::DescriptionError(std::string_view file, int line, std::string_view message)
    : std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": " + std::string(message))
{
}

}

/*
 * Builds the full text before the base constructor runs, so what() returns the file, line and
 * message in one string.
 */
#include "tools/abc/DeclError.h"

namespace abcasm {

namespace {

std::string located(std::string_view file, int line, std::string_view message)
{
    std::string text(file);
    text += ':';
    text += std::to_string(line);
    text += ": ";
    text += message;
    return text;
}

}

DeclError::DeclError(std::string_view file, int line, std::string_view message)
    : std::runtime_error(located(file, line, message))
{
}

}

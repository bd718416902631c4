#pragma once

// Writes a C++ header of constexpr indices for an assembled block: in the
// given namespace, kClassCount, kMethodCount and kScriptCount, and the
// namespaces classes, methods and scripts with one constant per symbol, named
// by its parts joined with '_' (characters a C++ name cannot hold become '_';
// a keyword gets a trailing '_'). Native methods are marked by a comment.

#include <string>
#include <string_view>
#include <vector>

#include "tools/abc/BlockSymbol.h"

namespace abcasm {

class IndexHeaderWriter {
public:
    // Throws DeclError naming both declarations when two symbols of one kind
    // get the same C++ name, std::invalid_argument for a namespace that is not
    // a C++ (possibly nested) namespace name.
    static std::string write(const std::vector<BlockSymbol>& symbols, std::string_view cppNamespace);
    static std::string identifier(const std::vector<std::string>& parts);
    // Throws std::invalid_argument unless the name is a C++ (possibly nested) namespace name.
    static void checkNamespace(std::string_view name);

private:
    static void writeGroup(std::string& out, const std::vector<BlockSymbol>& symbols, BlockSymbol::Kind kind, const char* group);
};

}

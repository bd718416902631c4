#pragma once

// The names that replace the window names of local content's navigations.
// Content that may only read local files names browser windows through
// names no page can guess, so that two of its navigations still meet in
// one window while other pages cannot target it.

#include <string>
#include <vector>

namespace coreplayer {

class TRandomFast;

class WindowNameTable {
public:
    // The generated name for the window name (ASCII case ignored): the one
    // made before, else a new "_zephyl" and eight hexadecimal digits.
    const std::string& generatedName(const char* windowName, TRandomFast& random);

    static std::string makeName(TRandomFast& random);

private:
    struct Pair {
        std::string requested;
        std::string generated;
    };
    // Newest first.
    std::vector<Pair> m_pairs;
};

} // namespace coreplayer

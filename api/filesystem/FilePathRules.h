#pragma once

// The path arithmetic of File's script half on script texts (16-bit units):
// "/" is the separator, "." and ".." are folded, and a root prefix (the
// redline) bounds how far ".." may climb.

#include <optional>
#include <string>
#include <vector>

namespace coreplayer::api {

class FilePathRules {
public:
    using Text = std::u16string;

    // The parts of a URI reference, as RFC 3986's appendix B splits it.
    struct UriParts {
        std::optional<Text> scheme;
        std::optional<Text> authority;
        Text path;
    };

    // "file:", "app:" or "app-storage:" in any letter case.
    static bool isUrlText(const Text& text);
    static bool pathIsRelative(const Text& path);
    // The path equals the prefix, or continues it after a separator.
    static bool pathHasPrefix(const Text& path, const Text& prefix);
    // The path's parts folded, then the components' (when given); when
    // bounded, the components' ".." never climbs above the path's depth.
    static Text normalizePath(const Text& path, const std::vector<Text>* components = nullptr, bool bounded = false);
    // Split at the separator; a single empty part gives no parts.
    static std::vector<Text> splitParts(const Text& path);
    // The way from one path to another as parts joined with "/"; none when
    // the target is not below the origin (without dot-dot), or when the two
    // share no parts or only a mount-point folder (with dot-dot).
    static std::optional<Text> relativePath(const Text& from, const Text& to, bool dotDot);
    static UriParts splitUri(const Text& text);
    static Text join(const std::vector<Text>& parts, size_t first);
};

} // namespace coreplayer::api

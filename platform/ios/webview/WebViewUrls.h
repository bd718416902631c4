#pragma once

// The URL rules of the web view: the schemes it loads (by their index in
// its table), the test of a URL the engine can take as it stands, the
// escaping of one it cannot, and the file URL of a path.

#include <cstdint>
#include <string>

namespace vyr {

// Indices of the scheme table; kUnknownScheme for a text without a scheme
// of the table (or with none at all).
enum WebViewScheme : int32_t {
    kHttpScheme = 0,
    kHttpsScheme = 1,
    kFileScheme = 2,
    kDataScheme = 3,
    kJavascriptScheme = 4,
    kAboutScheme = 5,
    kTelScheme = 6,
    kSmsScheme = 7,
    kAppScheme = 8,
    kAppStorageScheme = 9,
    kUnknownScheme = 1000,
};

// An absolute path counts as "file"; otherwise the characters before the
// first ":" (at most 31), ignoring ASCII case.
int32_t classifyWebViewURL(const char* text);
// The schemes loadURL and the navigation policy let through.
inline bool isLoadableScheme(int32_t scheme) { return scheme >= kHttpScheme && scheme <= kAboutScheme; }

// A URL of printable ASCII without the characters a URL never holds as they
// are, whose percent signs each start an escape, and with one "#" at most.
bool isWellFormedUrl(const std::string& url);
// The scheme part and user information kept, the host in its ASCII form
// (kept as it is when it has none), the path part from the first "/", "?"
// or "#" percent-encoded but for the characters a query may hold and extra.
std::string escapeURLForLoading(const std::string& text, const char* extra);
// The file URL of what follows "file:" (or of the whole text when it does
// not begin with "file"): the path standardised, its escapes decoded, then
// escaped again as a file URL needs.
std::string fileUrlForLoading(const std::string& text);

} // namespace vyr

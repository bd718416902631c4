#pragma once

// A block of HTTP header lines as one text: request headers a script or a
// stream hands over, response heads a stream carries to its consumer. Lines
// end in CR, LF or CR LF; a held text always ends with a line break.

#include <string>
#include <vector>

namespace coreplayer {

class URLStream;

class HttpHeaders {
public:
    // How the constructor reads its text.
    enum Form {
        kHeaderLines = 0,
        kContentType = 1,   // the text is a Content-Type value
        kAfterFirstLine = 2 // a status line or a content type, then header lines
    };

    HttpHeaders() = default;
    HttpHeaders(const char* text, int form);
    HttpHeaders(const HttpHeaders&) = default;
    HttpHeaders& operator=(const HttpHeaders&) = default;
    virtual ~HttpHeaders() = default;

    bool hasHeaders() const { return !m_text.empty(); }
    const std::string& text() const { return m_text; }

    // The text before each line's ':'. False (and nothing in names) when the
    // last line has no ':' or no text is held.
    bool headerNames(std::vector<std::string>& names) const;
    // Every value of that header, joined with ", ".
    bool value(const char* name, std::string& out) const;
    // Whether the block needs no policy file: only Accept, Accept-Language,
    // Content-Language and a form, multipart or plain-text Content-Type.
    bool isSimpleRequest(bool& isMultipart) const;
    // Whether the stream's body is one its content type may carry: a
    // multipart claim must pass the multipart check. No body or no content
    // type answers false.
    static bool bodyMatchesContentType(const URLStream& stream);

private:
    std::string m_text;
};

} // namespace coreplayer

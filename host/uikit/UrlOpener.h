#pragma once

#include <string>

namespace host {

// The system's way to open a URL in another application: the browser for
// web addresses, the mail application for "mailto:". Only those schemes
// leave the process, since the text comes from content; the URL reaches the
// desktop's opener as one argument, never through a shell.
class UrlOpener {
public:
    // program: looked up on the PATH, given the URL as its only argument.
    explicit UrlOpener(std::string program = "xdg-open");
    virtual ~UrlOpener() = default;

    // False for another scheme or when the opener could not be started.
    bool open(const std::string& url);
    // "http", "https" and "mailto", case ignored.
    static bool schemeAllowed(const std::string& url);

    static UrlOpener& current();
    // An opener that outlives its use; null brings the process's own back.
    static void install(UrlOpener* opener);

protected:
    // Starts the program on the URL without waiting for it; true when it started.
    virtual bool launch(const std::string& url);

private:
    std::string m_program;
};

} // namespace host

#pragma once

// A console that keeps what script writes in a string the test owns.

#include <string>

#include "vm/core/TextSink.h"

namespace razuvez {

class StringConsole : public TextSink {
public:
    explicit StringConsole(std::string* text) : m_text(text) {}
    void write(const char* text) override { m_text->append(text); }
    void write(const char* text, size_t length) override { m_text->append(text, length); }
    bool gcTrace(TVgc::GC*, size_t) override { return false; }

private:
    std::string* m_text;
};

} // namespace razuvez

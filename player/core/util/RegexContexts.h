#pragma once

// The pattern library's contexts for the player's own text functions, with
// the player's allocation hooks: zero-filled system memory, a size of 0
// giving null, a size above 0xfffffffe stopping the process.

struct pcre2_real_code_8;
struct pcre2_real_general_context_8;
struct pcre2_real_compile_context_8;
struct pcre2_real_match_context_8;
struct pcre2_real_match_data_8;

namespace coreplayer {

class RegexContexts {
public:
    RegexContexts();
    ~RegexContexts();
    RegexContexts(const RegexContexts&) = delete;
    RegexContexts& operator=(const RegexContexts&) = delete;

    pcre2_real_general_context_8* general() const { return m_general; }
    pcre2_real_compile_context_8* compileContext() const { return m_compile; }
    pcre2_real_match_context_8* matchContext() const { return m_match; }

    // What the users compile and match with these contexts; released with them.
    pcre2_real_code_8* code = nullptr;
    pcre2_real_match_data_8* matchData = nullptr;

private:
    pcre2_real_general_context_8* m_general;
    pcre2_real_compile_context_8* m_compile;
    pcre2_real_match_context_8* m_match;
};

} // namespace coreplayer

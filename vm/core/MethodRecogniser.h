#pragma once

// The rules that limit the VM's verbose output to some methods: exact
// qualified names, patterns ("%...%") over them, and ranges of method numbers
// ("3-5", "-5", "7"). The rule text is parsed once, on first use.

#include <cstddef>
#include <cstdint>

#include "vm/gc/UnmanagedPointerList.h"

namespace razuvez {

class CompiledRegExp;
class String;
class TextWriter;

// The two things a rule may ask of a method.
class RecognisedMethod {
public:
    // The pool's method-number base plus the method id.
    virtual uint64_t number() = 0;
    virtual String* qualifiedName() = 0;

protected:
    ~RecognisedMethod() = default;
};

class MethodRule {
public:
    static void* operator new(size_t size);
    static void operator delete(void* p);

    virtual ~MethodRule() = default;
    virtual bool matches(RecognisedMethod& method) = 0;
    virtual void describe(TextWriter& writer) const = 0;

    // Reads one rule and leaves the cursor behind it; null at the end of the text.
    static MethodRule* parse(const char*& cursor, char terminator);
};

class ExactNameRule final : public MethodRule {
public:
    // The text is not copied: it must outlive the rule.
    ExactNameRule(const char* name, size_t length) : m_name(name), m_length(length) {}
    bool matches(RecognisedMethod& method) override;
    void describe(TextWriter& writer) const override;

private:
    const char* m_name;
    size_t m_length;
};

class PatternRule final : public MethodRule {
public:
    static constexpr const char* kParseErrorText = "*** REGULAR EXPRESSION PARSE ERROR *** : ";

    PatternRule(const char* pattern, size_t length);
    ~PatternRule() override;
    bool matches(RecognisedMethod& method) override;
    void describe(TextWriter& writer) const override;
    bool failed() const { return m_failed; }

private:
    char* m_text;
    CompiledRegExp* m_compiled;
    bool m_failed;
};

class RangeRule final : public MethodRule {
public:
    RangeRule(uint64_t low, uint64_t high) : m_low(low), m_high(high) {}
    bool matches(RecognisedMethod& method) override;
    void describe(TextWriter& writer) const override;

private:
    uint64_t m_low;
    uint64_t m_high;
};

class MethodRecogniser {
public:
    explicit MethodRecogniser(TVgc::GC* gc) : m_rules(gc, 0) {}
    ~MethodRecogniser();
    MethodRecogniser(const MethodRecogniser&) = delete;
    MethodRecogniser& operator=(const MethodRecogniser&) = delete;

    // Parses the text on the first call only, confirming each rule on the console.
    void parseOnce(const char* text, TextWriter& console);
    bool recognises(RecognisedMethod& method);
    uint32_t ruleCount() const { return m_rules.length(); }
    MethodRule* rule(uint32_t index) const { return m_rules.get(index); }

private:
    TVgc::UnmanagedPointerList<MethodRule> m_rules;
    bool m_parsed = false;
};

} // namespace razuvez

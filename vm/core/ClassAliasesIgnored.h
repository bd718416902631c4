#pragma once

// While one is alive on a thread, AMF reads on that thread resolve no
// class alias: every typed object reads as a plain Object. For bytes that
// came from outside, which must not make the application's classes.

namespace razuvez {

class ClassAliasesIgnored {
public:
    ClassAliasesIgnored();
    ~ClassAliasesIgnored();
    ClassAliasesIgnored(const ClassAliasesIgnored&) = delete;
    ClassAliasesIgnored& operator=(const ClassAliasesIgnored&) = delete;

    static bool active();

private:
    bool m_previous;
};

} // namespace razuvez

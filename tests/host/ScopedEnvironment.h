#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace hosttest {

// Sets or clears an environment variable for a scope, then puts it back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        EXPECT_EQ(value ? setenv(name, value, 1) : unsetenv(name), 0);
    }
    ~ScopedEnvironment() { EXPECT_EQ(m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name), 0); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace hosttest

/*
 * Turns program text into bytes and the result of a check into one string that a test can compare.
 * ThrowingAgalSink throws a RaisedAgalError from raise, and outcomeOf catches it around the check
 * and prints it, so id and arguments are compared together, as in "3625 [vertex] [1] [1]". An
 * empty argument prints as [].
 */
#pragma once

// Shared by the shader program tests: programs from text, and the outcome
// of a check as "ok" or the raised error's id with its arguments.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "player/core/vm/PlayerErrorTexts.h"
#include "player/gpu/agal/AgalErrorReport.h"
#include "player/gpu/device3d/Context3DErrorSink.h"
#include "tools/agal/AgalText.h"

namespace coreplayer::agaltest {

struct RaisedAgalError {
    int32_t id;
    std::vector<std::string> arguments;

    std::string text() const
    {
        std::string out = std::to_string(id);
        for (const std::string& argument : arguments)
            out += " [" + argument + "]";
        return out;
    }
};

class ThrowingAgalSink final : public Context3DErrorSink {
public:
    // The arguments are copied into strings before the throw, because string views do not own
    // their text and the error outlives this call.
    [[noreturn]] void raise(Kind, int32_t id, std::initializer_list<std::string_view> arguments) override
    {
        RaisedAgalError error{id, {}};
        for (std::string_view argument : arguments)
            error.arguments.emplace_back(argument);
        throw error;
    }
    int32_t swfVersion() const override { return 40; }
};

inline std::vector<uint8_t> program(const std::string& text)
{
    const agaltext::AssemblyResult result = agaltext::assemble(text);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.bytes;
}

// A check that returns false without raising gives "failed silently", which keeps it apart from
// both a pass and a raised error.
template <typename Body>
std::string outcomeOf(Body body)
{
    try {
        return body() ? "ok" : "failed silently";
    } catch (const RaisedAgalError& error) {
        return error.text();
    }
}

// The English message the player shows: "%N" replaced by argument N.
inline std::string messageOf(int32_t id, const std::vector<std::string>& arguments)
{
    const char* pattern = playerErrorText(id);
    if (!pattern)
        return "no text for " + std::to_string(id);
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        // A single digit is read, so %1 takes arguments[0] and %10 would be %1 followed by a 0. A
        // missing argument leaves nothing in its place.
        if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
            const size_t n = size_t(p[1] - '1');
            if (n < arguments.size())
                out += arguments[n];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace coreplayer::agaltest

#pragma once

// The errors script sees from requests and navigation: each id in the error
// class it belongs to, its message filled with texts. A raised error leaves
// by a long jump past every C++ destructor, so a refusal's texts become
// script strings first, in a helper whose C++ values are gone before the
// raise: never build a refusal's texts in the expression that raises it.

#include <cstdint>
#include <string>
#include <vector>

#include "api/net/URLRequestState.h"

namespace razuvez {
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer {
struct SecurityRefusal;
}

namespace coreplayer::api {

class RequestErrors {
public:
    // The most texts a message of these ids names.
    static constexpr int32_t kMostTexts = 5;

    // An id of its error class with its texts, all script strings; id 0 is none.
    struct Refusal {
        int32_t id = 0;
        uint32_t errorClass = 0;
        razuvez::String* texts[kMostTexts] = {};
    };

    // The id with no texts.
    static Refusal bare(int32_t id);
    // The id with the texts as script strings; those past kMostTexts are dropped.
    static Refusal refusal(razuvez::MethodEnv* env, int32_t id, const std::vector<std::string>& texts);
    // A request state's refusal: its id, with its argument when it names one.
    static Refusal failure(razuvez::MethodEnv* env, const URLRequestState::Failure& failure);
    // A refused access as its SecurityError.
    static Refusal securityRefusal(const SecurityRefusal& refused);
    [[noreturn]] static void raise(razuvez::MethodEnv* env, const Refusal& refusal);
    static void raiseIf(razuvez::MethodEnv* env, const Refusal& refusal)
    {
        if (refusal.id != 0)
            raise(env, refusal);
    }
    // The builtin class of the id's errors; Error for an id of no listed class.
    static uint32_t errorClassOf(int32_t id);
};

} // namespace coreplayer::api

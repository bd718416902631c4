#pragma once

// What each method index of the older engine's Date does to a time value,
// over numbers alone: the native dispatcher of class 103 converts the call's
// arguments (up to seven, stopping at the first undefined one) to numbers,
// finds the receiver's time value, and turns the answer into its result.

#include <array>
#include <cstdint>
#include <string>

namespace coreplayer {

struct DateArguments {
    std::array<double, 7> values;
    // The arguments given; values past them are NaN.
    int32_t count = 0;

    DateArguments();
    DateArguments(std::initializer_list<double> given);
};

struct DateAnswer {
    enum Kind { kUndefined, kNumber, kText };
    Kind kind = kUndefined;
    double number = 0;
    std::string text;
};

class DateMethods {
public:
    static constexpr int32_t kConstruct = 256;
    static constexpr int32_t kUtc = 257;

    // The time value of a Date made with new: now (to the nearest
    // millisecond above SWF 7), the one number given, or the fields given
    // as local time.
    static double construct(const DateArguments& arguments, int32_t swfVersion);
    // Date called as a function: the text form of now.
    static std::string currentTimeText();
    // Date.UTC: nothing with fewer than two fields.
    static DateAnswer utc(const DateArguments& arguments);
    // Any other index on a Date whose time value is time, which setters
    // change; nothing for an index that names no method.
    static DateAnswer call(int32_t index, double& time, const DateArguments& arguments, int32_t swfVersion);
};

} // namespace coreplayer

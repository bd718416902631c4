#pragma once

// Values Math.random answers in place of its generator: tests set the draws
// their scripts make.

namespace razuvez {

class RandomValues {
public:
    // [0, 1).
    virtual double next() = 0;

    // Null brings the generator back.
    static void install(RandomValues* values);
    static RandomValues* current();

protected:
    ~RandomValues() = default;
};

} // namespace razuvez

#pragma once

namespace TVgc {

// Work that runs while every other registered thread stands at a safepoint.
class SafepointTask {
public:
    virtual void run() = 0;

protected:
    ~SafepointTask() = default;
};

} // namespace TVgc

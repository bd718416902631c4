#pragma once

// The device's error sink over the calling script's environment: errors
// are thrown as script errors with the player's messages. Kept on the
// stack of a native and trivially destroyed, since a throw long-jumps past
// it.

#include "player/gpu/device3d/Context3DErrorSink.h"

namespace razuvez {
class MethodEnv;
}

namespace coreplayer::api {

class Context3DScriptErrors final : public Context3DErrorSink {
public:
    explicit Context3DScriptErrors(razuvez::MethodEnv* env) : m_env(env) {}

    [[noreturn]] void raise(Kind kind, int32_t id, std::initializer_list<std::string_view> arguments) override;
    int32_t swfVersion() const override;

    // The player's SWF version ceiling: 66 unless the application lowers it.
    static int32_t swfVersionCeiling();

private:
    razuvez::MethodEnv* m_env;
};

} // namespace coreplayer::api

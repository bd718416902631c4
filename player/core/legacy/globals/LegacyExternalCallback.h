#pragma once

// An older-engine function registered under a name for the container to
// call, with the movie whose code registered it: the record goes when that
// movie is released.

#include "player/core/external/ExternalCallback.h"
#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class ScriptObject;

class LegacyExternalCallback final : public ExternalCallback {
public:
    LegacyExternalCallback(CorePlayer* player, std::string name, SecurityContext* context, ScriptObject* function,
                           ScriptPlayer* movie);
    ~LegacyExternalCallback() override;

    int32_t kind() const override { return kOlderEngineKind; }
    const ScriptPlayer* movie() const override { return m_movie; }

    // The function called with the request text as its one argument; the
    // text of what it answers.
    std::optional<std::string> invoke(std::string_view request, razuvez::ArrayObject* args) override;

private:
    // Counted.
    ScriptAtom m_function = ScriptAtom::undefined();
    // The record goes before the movie does.
    ScriptPlayer* const m_movie;
};

} // namespace coreplayer

#pragma once

// The runtime's own code as the movie script calls come from: the runtime's
// sandbox, which every privilege is granted to, at the application's root
// URL, with no characters, domain or display of its own. The launch runs
// its script steps as this movie, so that the File API's checks see a
// caller; the core forgets the movie's environment when the movie goes.

#include <cstdint>

#include "player/core/vm/ScriptMovie.h"

namespace coreplayer {
class PlayerVmCore;
}

namespace vyr {

class CTRuntimeCodeMovie final : public coreplayer::ScriptMovie {
public:
    // The newest content version, whose rules the runtime's code follows.
    static constexpr int32_t kSwfVersion = 37;

    explicit CTRuntimeCodeMovie(coreplayer::PlayerVmCore* core) : m_core(core) {}
    ~CTRuntimeCodeMovie() override;
    CTRuntimeCodeMovie(const CTRuntimeCodeMovie&) = delete;
    CTRuntimeCodeMovie& operator=(const CTRuntimeCodeMovie&) = delete;

    coreplayer::PlayerMovie* playerMovie() override { return nullptr; }
    const char* url() const override { return "app:/"; }
    int32_t apiVersion() const override;
    int32_t swfVersion() const override { return kSwfVersion; }
    bool isRootMovie() const override { return false; }
    coreplayer::SCharacter* findCharacter(uint16_t) override { return nullptr; }
    coreplayer::SCharacter* rootCharacter() override { return nullptr; }
    coreplayer::SCharacter* scriptSpriteCharacter() override { return nullptr; }
    coreplayer::SCharacter* scriptShapeCharacter() override { return nullptr; }
    coreplayer::SCharacter* newScriptBitmapRecord() override { return nullptr; }
    const char* sandboxType() const override { return "runtime"; }
    bool inApplicationDefaultRecord() const override { return false; }
    coreplayer::ScriptDomainSlots* scriptDomain() override { return nullptr; }
    coreplayer::DisplayList* displayList() override { return nullptr; }

private:
    coreplayer::PlayerVmCore* m_core;
};

} // namespace vyr

#pragma once

// The calling movie whose sandbox the API's permission checks ask about: a
// root movie of the native API version at an application URL, with no
// characters, domain or display list of its own.

#include "player/core/vm/ScriptMovie.h"
#include "vm/abc/PoolObject.h"

namespace coreplayer {

class SandboxedTestMovie : public ScriptMovie {
public:
    explicit SandboxedTestMovie(const char* url) : m_url(url) {}

    PlayerMovie* playerMovie() override { return player; }
    const char* url() const override { return m_url; }
    int32_t apiVersion() const override { return razuvez::PoolObject::kNativeApiVersion; }
    int32_t swfVersion() const override { return 30; }
    bool isRootMovie() const override { return true; }
    SCharacter* findCharacter(uint16_t) override { return nullptr; }
    SCharacter* rootCharacter() override { return nullptr; }
    SCharacter* scriptSpriteCharacter() override { return nullptr; }
    SCharacter* scriptShapeCharacter() override { return nullptr; }
    SCharacter* newScriptBitmapRecord() override { return nullptr; }
    const char* sandboxType() const override { return sandbox; }
    bool inApplicationDefaultRecord() const override { return false; }
    ScriptDomainSlots* scriptDomain() override { return nullptr; }
    DisplayList* displayList() override { return nullptr; }

    const char* sandbox = "application";
    // The movie whose security context the calling code has; none by default.
    PlayerMovie* player = nullptr;

private:
    const char* m_url;
};

} // namespace coreplayer

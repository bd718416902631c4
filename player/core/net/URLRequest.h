#pragma once

// One request for a URL: a navigation, a variable, movie or data load, or a
// send. Producers fill it and hand it to the player's request queue; the
// queue's run checks and opens it later on the player thread. A root of the
// player's collector, so the security contexts it points to stay alive
// while it waits.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/legacy/LoadListener.h"
#include "player/core/player/ScriptAtom.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class CorePlayer;
class LegacyLoadTargets;
class SecurityContext;

class URLRequest : public TVgc::GCRoot {
public:
    // Kind and method bits of flags; the low byte follows the older
    // engine's URL action.
    enum Flag : int32_t {
        kGet = 0x01,
        kPost = 0x02,
        kDataLoad = 0x04,
        kNoBrowserWindow = 0x20,
        kTargetIsPath = 0x40,
        kLoadVariables = 0x80,
        // The debug-information file of a movie, for the debugger's reader.
        kDebugInfoLoad = 0x400,
        kStreamLoad800 = 0x800,
        kStreamLoad1000 = 0x1000,
        kDataLoad2000 = 0x2000,
        kStreamLoad4000 = 0x4000,
    };
    // Bits that make a request a data load for the access rules.
    static constexpr int32_t kDataLoadBits = 0x7884;
    // Header texts of this many characters or more are refused.
    static constexpr size_t kMaxHeadersLength = 8192;

    explicit URLRequest(CorePlayer& player);
    ~URLRequest() override;

    // Empty: no URL.
    std::string url;
    // A window name, "_level" and a number, or a clip path; empty when the
    // request reports to an object.
    std::string target;
    // Header lines separated by CR/LF; empty: none.
    std::string headers;
    int32_t flags = 0;
    SecurityContext* securityContext = nullptr;
    // Overrides securityContext when a level load chooses its sandbox.
    SecurityContext* loaderContext = nullptr;
    // Handed unchanged to the opener.
    void* consumer = nullptr;
    bool userInitiated = false;
    // Made while the player trusts every sandbox (a user event, a trusting
    // player); producers that know the requester set it for that sandbox.
    bool trusted = false;

    // The body of a POST; absent for a GET.
    void setPostData(const uint8_t* data, int32_t length);
    bool hasPostData() const { return m_hasPostData; }
    const std::vector<uint8_t>& postData() const { return m_postData; }

    // The older engine's object the result goes to; undefined for none.
    // The request holds a counted reference.
    void setTargetObject(ScriptAtom object);
    ScriptAtom targetObject() const { return m_targetObject; }
    bool hasTargetObject() const { return m_targetObject != ScriptAtom::undefined(); }
    // What an "asfunction:" URL calls into; a counted reference too.
    void setLoadTarget(ScriptAtom object);
    ScriptAtom loadTarget() const { return m_loadTarget; }
    // A clip loader's listener; the request owns it until a load takes it.
    void setListener(std::unique_ptr<LoadListener> listener) { m_listener = std::move(listener); }
    LoadListener* listener() const { return m_listener.get(); }
    std::unique_ptr<LoadListener> takeListener() { return std::move(m_listener); }
    void deleteListener() { m_listener.reset(); }

    // The queue's link.
    URLRequest* next = nullptr;

private:
    void hold(ScriptAtom& slot, ScriptAtom object);

    // The engine the objects' references are counted with.
    LegacyLoadTargets* m_legacy;
    std::vector<uint8_t> m_postData;
    bool m_hasPostData = false;
    ScriptAtom m_targetObject = ScriptAtom::undefined();
    ScriptAtom m_loadTarget = ScriptAtom::undefined();
    std::unique_ptr<LoadListener> m_listener;
};

} // namespace coreplayer

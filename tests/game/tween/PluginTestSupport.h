#pragma once

// Tweens with plug-ins on plain objects, on the player's frames: the
// registration the game's frame scripts do, a linear ease so that halfway
// is half the change, and the plug-in behind a key of a running tween.

#include "tests/game/tween/GameBlockFixture.h"

namespace vyr::game::test {

class PluginFixture : public GameBlockFixture {
protected:
    razuvez::Atom plugin(const char* name) { return definition((std::string("com.glidekit.plugins::") + name).c_str()); }

    void activate(std::initializer_list<razuvez::Atom> classes)
    {
        EXPECT_EQ(text(tweenCall("com.glidekit.plugins::TweenPlugin", "activate", {array(classes)})), "true");
    }

    razuvez::Atom linear() { return get(definition("com.glidekit.easing::Linear"), "easeNone"); }

    razuvez::Atom to(razuvez::Atom target, double duration, razuvez::Atom vars)
    {
        return tweenCall(kBasicTween, "to", {target, number(duration), vars});
    }

    void frame(uint64_t milliseconds)
    {
        const coreplayer::RaisedError error = frameAfter(milliseconds);
        ASSERT_FALSE(error.raised) << error.text;
    }

    // The plug-in that took the key, from the tween's records.
    razuvez::Atom pluginOf(razuvez::Atom tween, const char* key) { return get(get(get(tween, "propTweenLookup"), key), "target"); }

    razuvez::Atom registry() { return get(definition(kBasicTween), "plugins"); }
};

} // namespace vyr::game::test

#pragma once

// The menu state as the compiled operations reach it: its fields by name, the
// shared panel's children, the main timeline's members, and the steps several
// operations share.

#include <cstdint>
#include <string>

#include "game/menus/WeaponMenuKind.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game {

class WeaponMenuState {
public:
    WeaponMenuState(razuvez::CompiledFrame& frame, razuvez::VmObject* menu) : m_frame(frame), m_self(menu->toAtom()) {}

    razuvez::CompiledFrame& frame() { return m_frame; }
    razuvez::Atom self() const { return m_self; }
    const WeaponMenuKind& kind() { return weaponMenuKind(integer("weapon")); }

    // A public name made at run time: its string is copied, where the
    // names of the compiled code's own literals are not.
    razuvez::Multiname nameOf(const std::string& name)
    {
        razuvez::Multiname made = m_frame.publicName("");
        razuvez::VmCore* core = m_frame.core();
        made.setName(core->internStringObject(core->newStringLatin1(name.data(), int32_t(name.size()))));
        return made;
    }
    razuvez::Atom getNamed(razuvez::Atom object, const std::string& name)
    {
        return m_frame.getProperty(nameOf(name), object);
    }
    void putNamed(razuvez::Atom object, const std::string& name, razuvez::Atom value)
    {
        m_frame.setProperty(nameOf(name), object, value);
    }

    razuvez::Atom get(const char* name) { return field(m_frame, m_self, name); }
    void put(const char* name, razuvez::Atom value) { setField(m_frame, m_self, name, value); }
    int32_t integer(const char* name) { return m_frame.toInt32(get(name)); }
    double number(const char* name) { return m_frame.toNumber(get(name)); }
    bool flag(const char* name) { return m_frame.toBoolean(get(name)); }
    void putNumber(const char* name, double value) { put(name, m_frame.toAtom(value)); }
    void putInteger(const char* name, int32_t value) { put(name, razuvez::intAtom(value)); }
    void putFlag(const char* name, bool value) { put(name, razuvez::booleanAtom(value)); }

    enum class Hand { Right, Left, Neither };
    // Where the kind lays nothing out for a leftyFlip out of range, it is
    // neither hand; elsewhere the right one, so that such a stored value
    // cannot leave the gun without a layout.
    Hand hand()
    {
        const int32_t flip = integer("leftyFlip");
        if (flip == 1)
            return Hand::Left;
        return flip == 2 || !kind().otherHandsLayNothing ? Hand::Right : Hand::Neither;
    }
    bool leftHanded() { return hand() == Hand::Left; }
    // The x field of the layout shown for the hand; null for neither.
    const char* layoutX()
    {
        const Hand shown = hand();
        if (shown == Hand::Neither)
            return nullptr;
        const bool left = shown == Hand::Left;
        return flag("zoomedOnGun") ? (left ? "tightZoomFlippedX" : "tightZoomX")
                                   : (left ? "wideZoomFlippedX" : "wideZoomX");
    }

    razuvez::Atom main() { return get("main"); }
    razuvez::Atom mainMember(const char* name) { return field(m_frame, main(), name); }
    razuvez::Atom stage() { return mainMember("stage"); }
    razuvez::Atom panel() { return get("settingsMenu"); }
    razuvez::Atom panelChild(const char* name) { return field(m_frame, panel(), name); }
    razuvez::Atom firstPage() { return panelChild("settings_tab_Options_01"); }
    razuvez::Atom secondPage() { return panelChild("settings_tab_Options_02"); }
    razuvez::Atom onFirstPage(const char* name) { return field(m_frame, firstPage(), name); }
    razuvez::Atom onSecondPage(const char* name) { return field(m_frame, secondPage(), name); }
    razuvez::Atom store() { return field(m_frame, mainMember("mySharedObject"), "data"); }

    // The operation of this menu, bound to it, as a listener or callback.
    razuvez::Atom operation(const char* name) { return method(m_frame, m_self, name); }
    void run(const char* name) { m_frame.callProperty(m_frame.publicName(name), m_self); }

    void callOn(razuvez::Atom object, const char* name) { m_frame.callProperty(m_frame.publicName(name), object); }
    void showFrame(razuvez::Atom clip, razuvez::Atom frameOrLabel)
    {
        m_frame.callProperty(m_frame.publicName("gotoAndStop"), clip, frameOrLabel);
    }
    void setVisible(razuvez::Atom clip, bool visible) { setField(m_frame, clip, "visible", razuvez::booleanAtom(visible)); }
    void setNumber(razuvez::Atom object, const char* name, double value)
    {
        setField(m_frame, object, name, m_frame.toAtom(value));
    }
    double numberOf(razuvez::Atom object, const char* name) { return m_frame.toNumber(field(m_frame, object, name)); }

    razuvez::Atom tweenClass() { return definition(m_frame, "com.glidekit", "BasicTween"); }
    // BasicTween.to on the target over the seconds with the properties.
    void tween(razuvez::Atom target, double seconds, razuvez::Atom vars)
    {
        m_frame.callProperty(m_frame.publicName("to"), tweenClass(), target, m_frame.toAtom(seconds), vars);
    }
    void delayedCall(double seconds, razuvez::Atom function)
    {
        m_frame.callProperty(m_frame.publicName("delayedCall"), tweenClass(), m_frame.toAtom(seconds), function,
                             razuvez::nullObjectAtom, razuvez::falseAtom);
    }
    void killTweensOf(razuvez::Atom target)
    {
        m_frame.callProperty(m_frame.publicName("killTweensOf"), tweenClass(), target, razuvez::falseAtom);
    }

private:
    razuvez::CompiledFrame& m_frame;
    const razuvez::Atom m_self;
};

} // namespace vyr::game

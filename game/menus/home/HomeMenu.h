#pragma once

// The home screen's build object as its compiled operations reach it: its
// fields by name, the main timeline's instances and store, the stage's
// size, and the steps several operations share.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "game/timeline/ScriptSteps.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::home {

using razuvez::Atom;
using razuvez::CompiledFrame;

class HomeMenu {
public:
    HomeMenu(CompiledFrame& frame, razuvez::VmObject* menu) : m_frame(frame), m_self(menu->toAtom()) {}

    CompiledFrame& frame() { return m_frame; }

    Atom get(const char* name) { return field(m_frame, m_self, name); }
    void put(const char* name, Atom value) { setField(m_frame, m_self, name, value); }
    bool flag(const char* name) { return m_frame.toBoolean(get(name)); }

    Atom main() { return get("main"); }
    Atom member(const char* name) { return field(m_frame, main(), name); }
    // The instance down a path of names from the main timeline ("rateAll.rateYes").
    Atom instance(const char* path);
    double numberOf(Atom object, const char* name) { return m_frame.toNumber(field(m_frame, object, name)); }
    double memberNumber(const char* name) { return m_frame.toNumber(member(name)); }
    double stageWidth() { return numberOf(member("stage"), "stageWidth"); }
    double stageHeight() { return numberOf(member("stage"), "stageHeight"); }
    // Just past the stage's right edge, or just before its left.
    double pastRight(Atom clip) { return stageWidth() + numberOf(clip, "width"); }
    double beforeLeft(Atom clip) { return -numberOf(clip, "width"); }

    Atom store() { return field(m_frame, member("mySharedObject"), "data"); }
    Atom stored(const std::string& key);
    void putStored(const std::string& key, Atom value);
    // Its result ignored: nothing on screen depends on it.
    void flush() { m_frame.callProperty(m_frame.publicName("flush"), member("mySharedObject")); }

    // This build's operation, bound to it, as a listener or callback.
    Atom operation(const char* name) { return method(m_frame, m_self, name); }
    void run(const char* name) { m_frame.callProperty(m_frame.publicName(name), m_self); }
    void callOn(Atom object, const char* name) { m_frame.callProperty(m_frame.publicName(name), object); }

    bool visible(Atom clip) { return m_frame.toBoolean(field(m_frame, clip, "visible")); }
    void setVisible(Atom clip, bool shown) { setField(m_frame, clip, "visible", razuvez::booleanAtom(shown)); }
    void setNumber(Atom object, const char* name, double value) { setField(m_frame, object, name, m_frame.toAtom(value)); }
    void showFrame(Atom clip, Atom frameOrLabel)
    {
        m_frame.callProperty(m_frame.publicName("gotoAndStop"), clip, frameOrLabel);
    }
    // A two-frame switch's state: 1 off, 2 on.
    int32_t shownFrame(Atom clip) { return m_frame.toInt32(field(m_frame, clip, "currentFrame")); }

    // BasicTween.to and BasicTween.from over the seconds.
    void to(Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars);
    void from(Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars);
    void delayedCall(double seconds, const char* operationName);
    void killTweensOf(Atom target);

    Atom number(double value) { return m_frame.toAtom(value); }
    // The page opened in a new browser window. A page the opener refuses
    // or cannot reach is one trace line, so the handler goes on.
    void openPage(Atom address);

private:
    CompiledFrame& m_frame;
    const Atom m_self;
};

} // namespace vyr::game::home

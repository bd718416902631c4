/*
 * Turns the home menu's requests into calls on script objects: tweens, delayed operations, saved
 * values and pages. Tween settings are packed into a new object for each call, and an operation's
 * name becomes a method bound to the menu before it is scheduled.
 */
#include "game/menus/home/HomeMenu.h"

#include "game/weapons/WeaponSteps.h"

namespace vyr::game::home {

namespace {

Atom basicTween(CompiledFrame& frame) { return definition(frame, "com.glidekit", "BasicTween"); }

} // namespace

Atom HomeMenu::instance(const char* path) { return weapons::child(m_frame, main(), path); }

// Keys are built at run time, so the name is made from bytes and a length: "hasRatedData" passes
// 12.
Atom HomeMenu::stored(const std::string& key)
{
    return m_frame.getProperty(m_frame.runtimeName(key.data(), int32_t(key.size())), store());
}

// Changes only the data object; callers follow it with flush to have it written out.
void HomeMenu::putStored(const std::string& key, Atom value)
{
    m_frame.setProperty(m_frame.runtimeName(key.data(), int32_t(key.size())), store(), value);
}

void HomeMenu::to(Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    m_frame.callProperty(m_frame.publicName("to"), basicTween(m_frame), target, m_frame.toAtom(seconds),
                         m_frame.newObject(vars));
}

void HomeMenu::from(Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    m_frame.callProperty(m_frame.publicName("from"), basicTween(m_frame), target, m_frame.toAtom(seconds),
                         m_frame.newObject(vars));
}

void HomeMenu::delayedCall(double seconds, const char* operationName)
{
    weapons::delayedCall(m_frame, seconds, operation(operationName));
}

void HomeMenu::killTweensOf(Atom target) { weapons::killTweensOf(m_frame, target); }

void HomeMenu::openPage(Atom address)
{
    // Building the request is guarded along with the opening.
    guarded(m_frame, "the page did not open: ", [&] {
        const Atom request = m_frame.construct(definition(m_frame, "zephyl.net", "URLRequest"), address);
        m_frame.call(definition(m_frame, "zephyl.net", "navigateToURL"), razuvez::nullObjectAtom, request,
                     text(m_frame, "_blank"));
    });
}

} // namespace vyr::game::home

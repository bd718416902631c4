#pragma once

// A block of two plug-ins of the tests' own, loaded beside the game's block:
// `ProbePlugin` answers to the key "probe" and takes from the key's value
// whether it sets `activeDisable` and whether it has hooks (one method that
// counts its calls); `RivalProbePlugin` extends it, answering to the same key,
// so registrations of the two can be told apart.

#include "api/library/ApiScriptSupport.h"
#include "game/tween/TweenPlugin.h"
#include "tests/player/core/DeclaredBlock.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::test {

inline constexpr const char* kProbeDeclarations = R"(
    script probe {
        import com.glidekit.BasicTween;
        import com.glidekit.plugins.TweenPlugin;

        package {
            public class ProbePlugin extends TweenPlugin {
                public static const API:Number = 1.0;

                public var hookCalls:int;

                public function ProbePlugin();
                public override function onInitTween(target:Object, value:*, tween:BasicTween):Boolean;
                public function hook():void;
            }
            public class RivalProbePlugin extends ProbePlugin {
                public static const API:Number = 1.0;

                public function RivalProbePlugin();
            }
        }
    })";

namespace probe {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using tween::Slots;

// ProbePlugin's own field, after the base's.
inline constexpr uint32_t kHookCalls = tween::kPluginSlotCount;

inline Atom scriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    coreplayer::api::defineClasses(frame, global->toAtom(), {0, 1});
    return razuvez::undefinedAtom;
}

inline Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

inline Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    tween::TweenPlugin::name(frame, self, "probe", {"probe"});
    return razuvez::undefinedAtom;
}

inline bool onInitTween(VmObject* self, Atom, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    plugin.setFlag(tween::kActiveDisable, frame.toBoolean(frame.getProperty(frame.publicName("activeDisable"), value)));
    if (frame.toBoolean(frame.getProperty(frame.publicName("hooks"), value))) {
        const Atom hook = frame.getProperty(frame.publicName("hook"), self->toAtom());
        plugin.setAtom(tween::kOnEnable, hook);
        plugin.setAtom(tween::kOnDisable, hook);
        plugin.setAtom(tween::kOnComplete, hook);
    }
    return true;
}

inline Atom hook(VmObject* self, MethodEnv*)
{
    Slots plugin(self);
    plugin.setInteger(kHookCalls, plugin.integer(kHookCalls) + 1);
    return razuvez::undefinedAtom;
}

} // namespace probe

// The block with its code bound by the methods' names.
struct ProbePluginBlock : coreplayer::test::DeclaredBlock {
    ProbePluginBlock() : DeclaredBlock(kProbeDeclarations, &probe::scriptInit)
    {
        const abcasm::Assembly assembly =
            abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("probe.decl", kProbeDeclarations)});
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            const std::string& last = symbol.nameParts.back();
            const bool rival =
                symbol.nameParts.size() > 1 && symbol.nameParts[symbol.nameParts.size() - 2] == "RivalProbePlugin";
            if (last == "cinit")
                compiled[symbol.index] = reinterpret_cast<const void*>(&probe::classInit);
            else if (last == "iinit" && !rival)
                compiled[symbol.index] = reinterpret_cast<const void*>(&probe::construct);
            else if (last == "onInitTween")
                compiled[symbol.index] = reinterpret_cast<const void*>(&probe::onInitTween);
            else if (last == "hook")
                compiled[symbol.index] = reinterpret_cast<const void*>(&probe::hook);
        }
    }
};

} // namespace vyr::game::test

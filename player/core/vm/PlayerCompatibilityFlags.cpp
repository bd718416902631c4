/*
 * Builds a content version's behaviour mask from a table of steps and answers queries on single
 * bits of it. The mask is computed once, at construction.
 */
#include "player/core/vm/PlayerCompatibilityFlags.h"

#include "vm/core/CodeContext.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

struct MaskStep {
    int32_t firstVersion;
    uint64_t mask;
};

// Each version keeps the behaviours of the versions before it.
constexpr MaskStep kMaskSteps[] = {
    {2, 0x3f},
    {3, 0x7f},
    {4, 0x7ffff},
    {5, 0x7ffffff},
    {6, 0x1ffffffff},
    {7, 0x1fffffffff},
    {8, 0x7fffffffff},
    {9, 0xffffffffff},
    {10, 0x3ffffffffff},
    {11, 0x7ffffffffff},
    {13, 0xfffffffffff},
    {17, 0x1fffffffffff},
    {29, 0x3fffffffffff},
};

} // namespace

PlayerCompatibilityFlags* PlayerCompatibilityFlags::create(TVgc::GC* gc, int32_t version)
{
    return new (gc) PlayerCompatibilityFlags(version);
}

// Joins the masks of all steps up to the version. Version 12 has no step of its own and gets
// 0x7ffffffffff from step 11; version 1 gets 0.
uint64_t PlayerCompatibilityFlags::playerMaskFor(int32_t version)
{
    uint64_t mask = 0;
    for (const MaskStep& step : kMaskSteps)
        if (version >= step.firstVersion)
            mask |= step.mask;
    return mask;
}

PlayerCompatibilityFlags::PlayerCompatibilityFlags(int32_t version)
    : CompatibilityFlags(version), m_playerMask(playerMaskFor(version))
{
}

bool PlayerCompatibilityFlags::currentSwitch(razuvez::VmCore* core, int32_t number)
{
    razuvez::CodeContext* code = core->findCodeContext();
    auto* flags = static_cast<PlayerCompatibilityFlags*>(code ? code->compatibilityFlags() : core->currentContextFlags());
    // Switch 0 is bit 32, which is first set at version 6. The range test keeps the shift below
    // 64, and missing flags give false.
    return flags && number >= 0 && number < 32 && flags->hasPlayerFlag(uint64_t(1) << (32 + number));
}

} // namespace coreplayer

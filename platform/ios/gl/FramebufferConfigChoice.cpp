/*
 * Scores the records of a platform table against what the display context wants, keeps a winner
 * per anti-aliasing level and one for the target, then puts one of them into use. Selection is a
 * single pass: a record must get past the hard refusals, then beat the best so far by sample count
 * or by a distance compared field by field. A successful choose has to come before apply, which
 * returns at once while the surface kind is negative. apply then reads the filled slots and
 * settles between the drawable itself and the host's target.
 */
#include "platform/ios/gl/FramebufferConfigChoice.h"

#include <algorithm>

#include "platform/ios/gl/FramebufferChoiceHost.h"
#include "player/core/player/GLDrawableConfig.h"

namespace vyr {

namespace {

// How far a record is from what is wanted, in the order the comparison reads it.
struct Distance {
    // Starting this far away in each field lets the first acceptable record with ordinary bit
    // counts beat an empty Best.
    static constexpr int32_t kFar = 9999;

    int32_t missingColour = kFar;
    int32_t excessColour = kFar;
    int32_t missingAlpha = kFar;
    int32_t excessAlpha = kFar;
    int32_t missingStencil = kFar;
    int32_t excessStencil = kFar;
    int32_t missingDepth = kFar;
    int32_t excessDepth = kFar;

    // The defaulted comparison follows declaration order, so reordering the fields changes the
    // choice: a record lacking 1 colour bit loses to one with 8 colour bits too many.
    auto operator<=>(const Distance&) const = default;
};

int32_t excess(int32_t has, int32_t wanted) { return std::max(has - wanted, 0); }
int32_t missing(int32_t has, int32_t wanted) { return std::max(wanted - has, 0); }

struct Wanted {
    const FramebufferWants& wants;
    int32_t depth;
    int32_t stencil;

    Distance distanceOf(const FramebufferConfig& record) const
    {
        Distance d;
        // Shortages add up over the channels and an excess elsewhere does not offset them: 5-6-5
        // against 8-8-8 misses 3 + 2 + 3 = 8.
        d.missingColour = missing(record.red, wants.red) + missing(record.green, wants.green)
            + missing(record.blue, wants.blue);
        d.excessColour = excess(record.red, wants.red) + excess(record.green, wants.green)
            + excess(record.blue, wants.blue);
        d.missingAlpha = missing(record.alpha, wants.alpha);
        d.excessAlpha = excess(record.alpha, wants.alpha);
        d.missingStencil = missing(record.stencil, stencil);
        d.excessStencil = excess(record.stencil, stencil);
        d.missingDepth = missing(record.depth, depth);
        d.excessDepth = excess(record.depth, depth);
        return d;
    }
};

Wanted wantedFor(const FramebufferWants& wants, bool forTarget)
{
    if (wants.depthAndStencil)
        return {wants, 24, 8};
    // Without the player's setting, the GPU engine still wants 8 bits each of depth and stencil on
    // the drawable itself; for the target both stay 0.
    const int32_t bits = !forTarget && wants.engineKind == FramebufferConfigChoice::kGpuEngine ? 8 : 0;
    return {wants, bits, bits};
}

bool exactlyOneZero(int32_t a, int32_t b) { return (a == 0) != (b == 0); }

bool levelAccepts(int32_t level, const FramebufferConfig& record)
{
    const int32_t samples = record.samples;
    const int32_t coverage = record.coverageSamples;
    switch (level) {
    case 0:
        return samples <= 0 && coverage <= 0;
    case 1:
        // Coverage can stand in for samples: 0 samples with 4 coverage samples pass, while 4
        // samples with 8 break the limit of 5.
        return ((samples >= 2 && samples <= 4) || (samples < 2 && coverage >= 2)) && coverage <= 5;
    case 2:
        return ((samples >= 4 && samples <= 16) || (samples < 4 && coverage >= 6)) && coverage <= 16;
    default:
        return true;
    }
}

struct Best {
    int32_t index = FramebufferConfigChoice::kNone;
    Distance distance;
    int32_t samples = 0;
    int32_t coverage = 0;
    bool retained = false;
};

bool acceptable(const Wanted& wanted, const Best& best, const FramebufferConfig& record, const Distance& d, int32_t level)
{
    const FramebufferWants& wants = wanted.wants;
    if (wants.exactColour && (d.excessColour != 0 || d.missingColour != 0))
        return false;
    if (wants.exactAlpha && record.alpha != wants.alpha)
        return false;
    // Presence has to match, size need not: with 24 depth bits wanted, a 16-bit record stays and
    // misses 8, while one with 0 is refused, as is one with depth when 0 is wanted.
    if (exactlyOneZero(wanted.stencil, record.stencil) || exactlyOneZero(wanted.depth, record.depth))
        return false;
    if (!wants.coverageAllowed && record.coverageSamples != 0)
        return false;
    if (!levelAccepts(level, record))
        return false;
    if (!wants.retainedAllowed && record.retained)
        return false;
    // Once a retained record leads, the others are out; with the immediate win in select, this
    // makes retention outrank samples and distance whatever the table's order.
    return !(best.retained && !record.retained);
}

// Samples first, then coverage; between records of equal samples and
// coverage the closer one.
bool winsOnSamples(const Best& best, const FramebufferConfig& record, const Distance& d, int32_t level)
{
    const int32_t samples = record.samples;
    const int32_t coverage = record.coverageSamples;
    // More samples win outright only while the smaller count is below 4: 8 beats 2 here, but 8
    // against 4 goes on to the coverage.
    if (samples != best.samples) {
        if (best.samples < 4 && best.samples < samples)
            return true;
        if (samples < 4 && samples < best.samples)
            return false;
    }
    if (coverage != best.coverage)
        return best.coverage < coverage;
    if (samples == best.samples)
        return d < best.distance;
    // At level 2 with equal coverage of 8, 4 samples beat 8, as 8 does not exceed the coverage;
    // with coverage 0, 8 beat 4.
    if (level == 1 || samples <= best.coverage)
        return !(best.samples < samples);
    return best.samples < samples;
}

} // namespace

int32_t FramebufferConfigChoice::select(const FramebufferWants& wants, std::span<const FramebufferConfig> table,
                                        int32_t level, bool forTarget)
{
    const Wanted wanted = wantedFor(wants, forTarget);
    Best best;
    for (size_t i = 0; i < table.size(); ++i) {
        const FramebufferConfig& record = table[i];
        const Distance d = wanted.distanceOf(record);
        if (!acceptable(wanted, best, record, d, level))
            continue;
        bool wins;
        if (!best.retained && record.retained)
            wins = true;
        else if (level == 1 || level == 2)
            wins = winsOnSamples(best, record, d, level);
        else
            wins = d < best.distance;
        if (wins)
            best = {int32_t(i), d, record.samples, record.coverageSamples, record.retained};
    }
    return best.index;
}

int32_t FramebufferConfigChoice::levelForQuality(int32_t quality, int32_t highestLevel)
{
    // Quality 3 gives level 2, but ends at 1 on a platform whose highest level is 1.
    const int32_t level = quality < 2 ? 0 : quality == 2 ? 1 : 2;
    return std::min(level, highestLevel);
}

int32_t FramebufferConfigChoice::surfaceKindOf(const coreplayer::GLDrawableConfig& drawable)
{
    if (drawable.fullScreen)
        return 1;
    return drawable.visible ? 0 : 2;
}

// The index array has no initializer in the class; without this fill its values would be
// indeterminate and could pass for real choices.
FramebufferConfigChoice::FramebufferConfigChoice() { m_chosenIndex.fill(kNone); }

void FramebufferConfigChoice::chooseSlot(int32_t slot, const FramebufferWants& wants,
                                         std::span<const FramebufferConfig> table, int32_t level, bool forTarget)
{
    const int32_t index = select(wants, table, level, forTarget);
    m_chosenIndex[size_t(slot)] = index;
    // Without a match the slot's record keeps its former contents, so only the index tells whether
    // the slot is filled.
    if (index != kNone)
        m_chosenConfig[size_t(slot)] = table[size_t(index)];
}

bool FramebufferConfigChoice::choose(FramebufferChoiceHost& host, const FramebufferWants& wants,
                                     const coreplayer::GLDrawableConfig& drawable)
{
    const int32_t kind = surfaceKindOf(drawable);
    const std::span<const FramebufferConfig> table = host.configurations(kind);
    if (table.empty()) {
        if (host.takeContextLost())
            host.reportGpuFailureOnce();
        return false;
    }
    // Capped at 3, so that a higher platform level cannot run into slot 4, which belongs to the
    // target.
    const int32_t highest = std::min(host.highestAntiAliasLevel(), int32_t(kThroughTarget) - 1);
    for (int32_t level = 0; level <= highest; ++level)
        chooseSlot(level, wants, table, level, false);
    chooseSlot(kThroughTarget, wants, table, 2, true);
    if (host.drawsThroughTarget() && m_chosenIndex[kThroughTarget] == kNone)
        return false;
    // Set last, because a kind of 0 or more is what tells apply that there is a choice to work
    // from.
    m_surfaceKind = kind;
    return true;
}

bool FramebufferConfigChoice::applyOnDrawable(FramebufferChoiceHost& host, int32_t level)
{
    host.releaseTargetObjects();
    m_configuration = m_chosenIndex[size_t(level)];
    m_retainedBacking = m_chosenConfig[size_t(level)].retained;
    m_targetActive = false;
    m_appliedLevel = level;
    return host.useConfiguration(m_surfaceKind, m_configuration);
}

bool FramebufferConfigChoice::applyThroughTarget(FramebufferChoiceHost& host, const FramebufferWants& wants,
                                                 int32_t level)
{
    m_configuration = m_chosenIndex[kThroughTarget];
    m_retainedBacking = m_chosenConfig[kThroughTarget].retained;
    host.configureTarget(wants.engineKind == kDirectEngine, level, wants.depthAndStencil);
    m_targetActive = true;
    m_appliedLevel = level;
    return host.useConfiguration(m_surfaceKind, m_configuration);
}

bool FramebufferConfigChoice::apply(FramebufferChoiceHost& host, const FramebufferWants& wants)
{
    if (m_surfaceKind < 0)
        return true;
    const bool throughTarget = host.drawsThroughTarget();
    // Keeping the level counts for more than avoiding the target: with level 2 requested and slot
    // 2 empty, a target that supports 2 is taken even if slot 1 is filled.
    for (int32_t level = m_antiAliasLevel; level >= 1; --level) {
        if (!throughTarget && m_chosenIndex[size_t(level)] != kNone)
            return applyOnDrawable(host, level);
        if (host.targetSupportsLevel(level))
            return applyThroughTarget(host, wants, level);
    }
    return throughTarget ? applyThroughTarget(host, wants, 0) : applyOnDrawable(host, 0);
}

bool FramebufferConfigChoice::setAntiAliasLevel(FramebufferChoiceHost& host, int32_t quality, bool apply)
{
    const int32_t level = levelForQuality(quality, host.highestAntiAliasLevel());
    if (level == m_antiAliasLevel)
        return true;
    // Stored before the host is asked, so that code reading the level during the reconfiguration
    // sees the new one; without apply it waits for the next call of apply.
    m_antiAliasLevel = level;
    return apply ? host.reconfigure(false, true) : true;
}

} // namespace vyr

/*
 * Turns clip paths written as text into script objects, and nodes back into canonical text.
 * resolveTargetPath walks the segments that SegmentReader cuts, standing at either a clip or a
 * plain object; findTarget narrows its result to a live timeline, and normalizeLoadTarget uses it
 * to rewrite a load's target. The other way, targetPathOf feeds a node to the path builder, and
 * the canonical variable forms rest on it or, when no clip is reached, on the written names. Dots,
 * "_root" and "_parent" have meaning only outside the legacy rules, which are read afresh on each
 * call, so one text can resolve differently between calls.
 */
#include <string>
#include <vector>

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/OpenAddressProbe.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/net/LevelName.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/DisplayNode.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// Longer names are read as several segments.
constexpr size_t kMaxSegment = 127;
// Chains of names in a canonical path stop growing here.
constexpr size_t kMaxChain = 256;
// Stands in for a level while a canonical path is built, and is printed as "_global" instead of
// "_level15999".
constexpr int32_t kGlobalLevel = 15999;
constexpr int32_t kFirstLockRootVersion = 7;
constexpr int32_t kFirstGlobalVersion = 6;
constexpr int32_t kFirstCaseSensitiveVersion = 7;
// Placement flag of a clip placed with clip actions, which an SWF 8 movie
// uses to keep a load into "/" on the clip itself.
constexpr int32_t kFirstPlacementTestVersion = 8;
// The path builder's flag that bypasses its cache.
constexpr int32_t kRebuildPath = 1;

bool isPathChild(const SObject& node)
{
    // Children of other kinds, and those without a name atom, are passed over, so a segment with
    // their name goes on to the variable lookup.
    const SCharacter* character = node.character();
    if (!character || node.name().kind() != ScriptAtom::kName)
        return false;
    const int32_t kind = character->kind;
    return kind == SCharacter::kButton || kind == SCharacter::kSprite || kind == SCharacter::kEditText
        || kind == SCharacter::kMovieRoot;
}

// A clip of the display list: a node with a timeline below the stage.
bool isClip(const SObject* node)
{
    return node && node->parent() && node->thread();
}

int32_t movieVersionOf(const SObject* node)
{
    // A missing node, timeline or movie gives 0, which is below each version threshold here, so
    // callers need no null test of their own.
    const ScriptThread* thread = node ? node->thread() : nullptr;
    const ScriptPlayer* movie = thread ? thread->movie() : nullptr;
    return movie ? movie->swfVersion() : 0;
}

// The walk up stops at a lock-root clip of a SWF 7 movie (its own or its
// parent's).
bool locksRoot(const SObject* node)
{
    if (!node->lockRoot())
        return false;
    return movieVersionOf(node) >= kFirstLockRootVersion || movieVersionOf(node->parent()) >= kFirstLockRootVersion;
}

// From the clip up to the root limit, the level's root or a lock-root clip.
SObject* rootOf(SObject* clip, const SObject* limit)
{
    // The limit may be null, and then only a lock-root clip or the level's root ends the climb.
    // The clip itself must not be null.
    while (clip != limit && !locksRoot(clip) && isClip(clip->parent()))
        clip = clip->parent();
    return clip;
}

// A node as the path builder sees a timeline; its paths are never cached.
class NodeTimeline : public PathTimeline {
public:
    // The cache lives and dies with this short-lived wrapper, so a renamed or moved clip cannot
    // leave a stale path behind. The node is borrowed and must outlive it.
    explicit NodeTimeline(SObject* node) : m_node(node) {}
    DisplayNode* displayObject() const override { return m_node; }
    int32_t level() const override { return m_node->level(); }
    Cache& pathCache() override { return m_cache; }

private:
    SObject* m_node;
    Cache m_cache;
};

// One segment at a time, as the path's separators say.
class SegmentReader {
public:
    SegmentReader(const char* path, bool dots, bool colonIsOrdinary)
        : m_p(path), m_dots(dots), m_colonIsOrdinary(colonIsOrdinary)
    {
    }
    // False at the end of the path.
    bool next(std::string& segment)
    {
        segment.clear();
        // Empty segments are skipped, so "a//b" gives "a" and "b". The test after the loop
        // delivers a last segment that no separator closes.
        while (*m_p) {
            if (readOne(segment) && !segment.empty())
                return true;
        }
        return !segment.empty();
    }
    void dotsOff() { m_dots = false; }

private:
    // True when the segment ended.
    bool readOne(std::string& segment)
    {
        const char c = *m_p;
        // A slash turns dots into ordinary characters for the rest of the path: "a.b/c.d" reads as
        // "a", "b", "c.d".
        if (c == '/') {
            ++m_p;
            m_dots = false;
            return true;
        }
        // A ":" right before a "/" is kept as part of the segment, so "a:/b" reads as "a:" and
        // "b".
        if (c == ':' && m_p[1] != '/' && !m_colonIsOrdinary) {
            ++m_p;
            return true;
        }
        if (m_dots && c == '.') {
            if (m_p[1] != '.') {
                ++m_p;
                return true;
            }
            // The dots are left unread here so that the next call returns them as a segment of
            // their own: "a..b" gives "a", "..", "b".
            if (!segment.empty())
                return true;
            segment = "..";
            m_p += 2;
            return true;
        }
        segment += c;
        ++m_p;
        // A 200-character name therefore comes out as 127 characters and then 73, and is looked up
        // as two steps.
        return segment.size() >= kMaxSegment;
    }

    const char* m_p;
    bool m_dots;
    bool m_colonIsOrdinary;
};

// A walk over a path: at a clip (clip mode) or at an object.
struct PathWalk {
    // Between steps exactly one of the two is set. A step that sets one must clear the other,
    // because the walk tests the clip first.
    SObject* clip = nullptr;
    ScriptObject* object = nullptr;
};

bool sameNodeName(CorePlayer& player, ScriptAtom a, ScriptAtom b)
{
    if (a == b)
        return true;
    // From SWF 7 on, only identical atoms match; for older movies two names also match when they
    // share a representative.
    if (player.currentSwfVersion() >= kFirstCaseSensitiveVersion)
        return false;
    return representativeOf(player, a.asText()) == representativeOf(player, b.asText());
}

SObject* childNamed(CorePlayer& player, SObject* clip, ScriptAtom name)
{
    // With duplicate names the first sibling in list order wins.
    for (SObject* child = clip->firstChild(); child; child = child->nextSibling()) {
        if (isPathChild(*child) && sameNodeName(player, child->name(), name))
            return child;
    }
    return nullptr;
}

ScriptObject* objectOfClip(CorePlayer& player, SObject* clip)
{
    // A child without a timeline can be stepped onto but has no object here, so a path that ends
    // on it resolves to null.
    ScriptThread* thread = clip ? clip->thread() : nullptr;
    return thread ? ScriptClipObject::forThread(player, *thread) : nullptr;
}

// A variable of the walk's object; an object that belongs to a clip
// continues at the clip.
bool stepToVariable(CorePlayer& player, PathWalk& walk, const std::string& segment, uint32_t flags)
{
    // With this flag a path can go only through levels, display children and the special names.
    if (flags & CorePlayer::kPathNoVariables)
        return false;
    ScriptAtom value = ScriptAtom::undefined();
    if (!LegacyCalls::getVariable(player, walk.object, player.internAtom(segment.c_str()), value, 0))
        return false;
    ScriptObject* found = value.toObject();
    if (!found)
        return false;
    // Going back to clip mode lets the next segment name a display child: in "holder.ref.ball",
    // where ref holds a clip, "ball" is first sought among that clip's children.
    ScriptThread* thread = found->scriptThread();
    if (thread && thread->displayNode()) {
        walk.clip = thread->displayNode();
        walk.object = nullptr;
    } else {
        walk.clip = nullptr;
        walk.object = found;
    }
    return true;
}

} // namespace

std::string CorePlayer::targetPathOf(SObject* node, char separator)
{
    // The node must not be null, since the wrapper reads its level directly; the callers here test
    // it first.
    std::string out;
    NodeTimeline timeline(node);
    buildTargetPath(out, &timeline, separator, kRebuildPath);
    return out;
}

SObject* CorePlayer::rootLimit() const
{
    const DisplayList* list = mainDisplayList();
    const ScriptPlayer* root = list ? list->rootMovie() : nullptr;
    return root ? root->displayNode() : nullptr;
}

ScriptObject* CorePlayer::resolveTargetPath(ScriptObject* base, const char* path, uint32_t flags)
{
    // An empty path gives null, not the base, so a caller that means the base itself has to handle
    // that case before calling.
    if (!base || !path || !*path)
        return nullptr;
    PathWalk walk;
    ScriptThread* baseThread = base->scriptThread();
    walk.clip = baseThread ? baseThread->displayNode() : nullptr;
    if (!walk.clip)
        walk.object = base;
    SObject* limit = rootLimit();

    const int32_t version = LegacyCalls::runningVersion(*this);
    const bool legacy = LegacyCalls::legacyRulesRun(*this);
    const bool globalNamed = version == 0 || version >= kFirstGlobalVersion;
    const bool rootAndParentNamed = !legacy;
    const bool absolute = *path == '/';
    // The leading slash is stepped over only for a clip base. For a plain object the reader drops
    // it as an empty segment and turns dots off itself. A lone "/" leaves no segments, so the walk
    // ends at the root.
    SegmentReader reader(absolute && walk.clip ? path + 1 : path, !legacy, flags & kPathColonIsOrdinary);
    if (absolute && walk.clip) {
        walk.clip = rootOf(walk.clip, limit);
        reader.dotsOff();
    }

    std::string segment;
    bool first = true;
    while (reader.next(segment)) {
        // Only the first segment of a relative path can be a level: "_level1/a" starts on level 1,
        // while "/_level1" looks for a child with that name.
        const bool levelAllowed = first && !absolute;
        first = false;
        // In object mode the special names mean nothing, and "_parent" or "_root" is read like any
        // other variable.
        if (!walk.clip) {
            if (!stepToVariable(*this, walk, segment, flags))
                return nullptr;
            continue;
        }
        if (levelAllowed) {
            const int32_t level = parseLevelName(segment.c_str(), true, !m_names.namesIgnoreCase());
            if (level >= 0) {
                // A refused level ends the whole resolution instead of being tried as a child's
                // name. A level without a movie does the same below.
                if (level >= ScriptPlayer::kFirstPlayerLevel && !isContextTrusted(security().currentContext))
                    return nullptr;
                ScriptPlayer* movie = movieAtLevel(level);
                walk.clip = movie ? movie->displayNode() : nullptr;
                if (!walk.clip)
                    return nullptr;
                continue;
            }
        }
        if (rootAndParentNamed && segment == "_root") {
            walk.clip = rootOf(walk.clip, limit);
        } else if (segment == ".." || (rootAndParentNamed && segment == "_parent")) {
            // Going above the limit or the level's root fails rather than staying put. A lock-root
            // clip stops "_root" but not this step.
            if (walk.clip == limit || !isClip(walk.clip->parent()))
                return nullptr;
            walk.clip = walk.clip->parent();
        } else if (globalNamed && segment == "_global") {
            walk.object = LegacyGlobalObject::current(*this);
            walk.clip = nullptr;
            if (!walk.object)
                return nullptr;
        } else if (SObject* child = childNamed(*this, walk.clip, internAtom(segment.c_str()))) {
            // Children come before variables, so a clip named "ball" hides a variable "ball" of
            // the same timeline.
            walk.clip = child;
        } else {
            // The variable lookup reads the walk's object, so the clip has to be exchanged for its
            // script object first.
            walk.object = objectOfClip(*this, walk.clip);
            walk.clip = nullptr;
            if (!walk.object || !stepToVariable(*this, walk, segment, flags))
                return nullptr;
        }
    }
    // A refused object gives the same null as a path that leads nowhere, so callers cannot tell
    // the two apart.
    ScriptObject* result = walk.clip ? objectOfClip(*this, walk.clip) : walk.object;
    return result && LegacyCalls::canAccessObject(*this, result, 0) ? result : nullptr;
}

ScriptThread* CorePlayer::findTarget(SObject* start, const char* path, uint32_t flags)
{
    if (!path || !*path)
        return nullptr;
    // Without a start the path is taken from the main movie's root.
    if (!start)
        start = rootLimit();
    ScriptObject* base = objectOfClip(*this, start);
    if (!base)
        return nullptr;
    // Under the legacy rules "a:b" is one segment, a name that contains a colon.
    if (LegacyCalls::legacyRulesRun(*this))
        flags |= kPathColonIsOrdinary;
    ScriptObject* found = resolveTargetPath(base, path, flags);
    ScriptThread* thread = found ? found->scriptThread() : nullptr;
    ScriptPlayer* movie = thread ? thread->movie() : nullptr;
    return movie && !movie->timelineDestroyed() ? thread : nullptr;
}

// The last "." or ":"; under the legacy rules only a ":" splits (a
// ".scroll" or ".maxscroll" ending stays with the name).
size_t CorePlayer::splitPathVariable(const char* path)
{
    // Returns where the name starts, or 0 without a separator. "a.b:c" gives 4, so the clip part
    // is the first 3 characters, "a.b", and the name is "c". Under the legacy rules "a.b" gives 0
    // and is all name.
    const char* split = nullptr;
    const bool legacy = LegacyCalls::legacyRulesRun(*this);
    for (const char* p = path; *p; ++p) {
        if (*p == ':' || (!legacy && *p == '.'))
            split = p;
    }
    return split ? size_t(split - path) + 1 : 0;
}

std::string CorePlayer::canonicalVariablePath(ScriptThread* clip, const char* path)
{
    const size_t nameStart = splitPathVariable(path);
    const std::string clipPart(path, nameStart ? nameStart - 1 : 0);
    const std::string name(path + nameStart);
    SObject* node = clip ? clip->displayNode() : nullptr;
    // A path without a clip part belongs to the given clip. The written form below is reached only
    // when no clip with a display node is found.
    ScriptThread* named = clipPart.empty() ? clip : findTarget(node, clipPart.c_str());
    if (named && named->displayNode())
        return canonicalVariablePathText(named, name.c_str());

    // The written form: the clip's names up to its level, then the path's
    // segments applied to them.
    std::vector<std::string> chain;
    int32_t level = 0;
    // The climb runs from the clip upward, so names are inserted at the front. The level's root
    // adds its level but no name, and clips without a name are left out.
    for (SObject* up = node; up; up = up->parent()) {
        if (!isClip(up->parent())) {
            level = up->level();
            break;
        }
        std::string text;
        if (chain.size() < kMaxChain && up->instanceName(text))
            chain.insert(chain.begin(), text);
    }
    const bool legacy = LegacyCalls::legacyRulesRun(*this);
    const int32_t version = LegacyCalls::runningVersion(*this);
    if (!clipPart.empty() && clipPart[0] == '/')
        chain.clear();
    // Colons are ordinary here, so a clip part "a:b" stays one segment, unlike in
    // resolveTargetPath outside the legacy rules.
    SegmentReader reader(clipPart.c_str(), !legacy, true);
    std::string segment;
    for (bool first = true; reader.next(segment); first = false) {
        const int32_t segmentLevel = first ? parseLevelName(segment.c_str(), false, !m_names.namesIgnoreCase()) : -1;
        if (segmentLevel >= 0) {
            level = segmentLevel;
            chain.clear();
        } else if (!legacy && segment == "_root") {
            chain.clear();
        } else if ((version == 0 || version >= kFirstGlobalVersion) && segment == "_global") {
            level = kGlobalLevel;
            chain.clear();
        } else if (segment == ".." || (!legacy && segment == "_parent")) {
            // Going above the level's root is ignored here, where resolveTargetPath would fail.
            if (!chain.empty())
                chain.pop_back();
        } else if (chain.size() < kMaxChain) {
            chain.push_back(segment);
        }
    }
    // For clip b inside a on level 0, "../c:v" with no clip c turns the chain a, b into a, c and
    // gives "_level0/a/c:v".
    std::string out = level == kGlobalLevel ? "_global" : "_level" + std::to_string(level);
    for (const std::string& part : chain)
        out += "/" + part;
    return out + ":" + name;
}

std::string CorePlayer::canonicalVariablePathText(ScriptThread* clip, const char* name)
{
    SObject* node = clip ? clip->displayNode() : nullptr;
    std::string out = node ? targetPathOf(node, '/') : std::string();
    // The builder's "/" becomes "_level0" and "/a/b" becomes "_level0/a/b"; other texts stay as
    // they are. A null clip leaves just ":" and the name.
    if (!out.empty() && out[0] == '/')
        out = "_level0" + (out == "/" ? std::string() : out);
    return out + ":" + name;
}

std::optional<std::string> CorePlayer::normalizeLoadTarget(const std::string& target, SObject* base,
                                                           uint32_t& requestFlags)
{
    // Without request flags the target passes through unresolved. Otherwise the result is an
    // absolute path, or nothing when no clip is found, and kLoadTargetIsClip is cleared for a
    // level.
    if (!requestFlags)
        return target;
    const ScriptThread* baseThread = base ? base->thread() : nullptr;
    const bool placementTest = movieVersionOf(base) >= kFirstPlacementTestVersion && baseThread
                               && baseThread->clipActionBytes().data;
    // An empty target keeps the base clip itself as the destination.
    if (!target.empty()) {
        ScriptObject* resolved = resolveTargetPath(objectOfClip(*this, base), target.c_str(), 0);
        ScriptThread* thread = resolved ? resolved->scriptThread() : nullptr;
        base = thread ? thread->displayNode() : nullptr;
    }
    const bool exactCase = !m_names.namesIgnoreCase();
    // A level name is returned as written even if it resolved to nothing, so a load can name a
    // level that holds no movie.
    if (parseLevelName(target.c_str(), false, exactCase) >= 0) {
        requestFlags &= ~kLoadTargetIsClip;
        return target;
    }
    if (target != "/" || placementTest) {
        if (!base)
            return std::nullopt;
        std::string path = targetPathOf(base, '/');
        if (path == "/") {
            requestFlags &= ~kLoadTargetIsClip;
            return std::string("_level0");
        }
        if (parseLevelName(path.c_str(), false, exactCase) >= 0)
            requestFlags &= ~kLoadTargetIsClip;
        return path;
    }
    requestFlags &= ~kLoadTargetIsClip;
    if (!base || base->depth() <= 0)
        return std::string("_level0");
    return targetPathOf(base, '/');
}

} // namespace coreplayer

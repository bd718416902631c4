#include "player/core/player/CorePlayer.h"

#include <string>

#include "player/core/player/DisplayNode.h"

namespace coreplayer {

namespace {

constexpr int32_t kGlobalLevel = 15999;
constexpr int32_t kMaxPathDepth = 256;
// The character of a level's main timeline, which no path names.
constexpr int32_t kMainTimelineKind = 98;
constexpr int32_t kRebuild = 1;

std::string levelName(int32_t level)
{
    return level == kGlobalLevel ? "_global" : "_level" + std::to_string(level);
}

// Where the walk up from an object stops: nothing left to name.
bool endsPath(const DisplayNode& node, int32_t flags)
{
    if (!node.parent() || !node.hasCharacter() || node.characterKind() == kMainTimelineKind)
        return true;
    return flags != 0 && node.excludedFromPaths();
}

} // namespace

// The older engine's path of the timeline: "/a/b" or "_level0.a.b".
// Flag bit 0 rebuilds without caching; any flag leaves out marked
// objects. False for an empty path.
// The root limit of older-engine targets joins with the target paths' resolution.
bool CorePlayer::buildTargetPath(std::string& out, PathTimeline* timeline, char separator, int32_t flags)
{
    out.clear();
    if (!timeline)
        return false;
    const bool dots = separator == '.';
    DisplayNode* node = timeline->displayObject();
    if (!node) {
        out = !dots && timeline->level() == 0 ? "/" : levelName(timeline->level());
        return true;
    }
    PathTimeline::Cache& cache = timeline->pathCache();
    bool& cached = dots ? cache.hasDotPath : cache.hasSlashPath;
    std::string& cachedText = dots ? cache.dotPath : cache.slashPath;
    if (cached && !(flags & kRebuild)) {
        out = cachedText;
        return !out.empty();
    }
    DisplayNode* collected[kMaxPathDepth];
    int32_t count = 0;
    while (count < kMaxPathDepth && !endsPath(*node, flags)) {
        collected[count++] = node;
        node = node->parent();
    }
    const bool levelRoot = node->parent() && !node->parent()->parent();
    if (levelRoot && (dots || node->level() != 0))
        out = levelName(node->level());
    if (count > 0 && dots && out.empty())
        out = "_root";
    for (int32_t i = count - 1; i >= 0; --i) {
        std::string name;
        out += separator;
        out += collected[i]->instanceName(name) ? name : "?";
    }
    if (out.empty())
        out = dots ? "_root" : "/";
    if (!(flags & kRebuild)) {
        cached = true;
        cachedText = out;
    }
    return !out.empty();
}

} // namespace coreplayer

/*
 * Publishes a movie's characters under export names and starts imports from other movies. handle
 * filters by script engine and version, yet reports a known tag as handled even when it skips its
 * body. An import passes the nesting limit and the URL check, finds or opens the exporter's level,
 * and is then left pending on the movie until its exporter is ready.
 */
#include "player/swf/ImportTags.h"

#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// The last version whose movies read ImportAssets; later ones read only
// ImportAssets2.
constexpr int32_t kLastImportAssetsVersion = 7;

// The import handlers running on this thread now: an import that leads to
// another (a loader's movie run to its end) stops at a depth.
thread_local int32_t t_importNesting = 0;

// Counts one running handler for as long as it lives, so every early return of importAssets gives
// its place back. m_outer is the count before this one: the handler that finds 32 already running
// is the first to be too deep.
class ImportNesting {
public:
    ImportNesting() : m_outer(t_importNesting++) {}
    ~ImportNesting() { --t_importNesting; }
    bool tooDeep() const { return m_outer >= ImportTags::kMaxNesting; }

private:
    int32_t m_outer;
};

} // namespace

bool ImportTags::handle(ScriptThread& thread, int32_t code)
{
    switch (code) {
    case kExportAssets:
        if (!thread.movie()->runsScript3())
            exportAssets(thread);
        return true;
    case kImportAssets:
        if (thread.movie()->swfVersion() <= kLastImportAssetsVersion)
            importAssets(thread, code);
        return true;
    case kImportAssets2:
        importAssets(thread, code);
        return true;
    default:
        return false;
    }
}

void ImportTags::exportAssets(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    ScriptPlayer* movie = thread.movie();
    const uint16_t count = stream.readU16();
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t id = stream.readU16();
        const char* name = stream.readString();
        // Names added before the error stay exported.
        if (stream.error())
            return;
        if (SCharacter* record = movie->findCharacter(id))
            movie->addExport(name, record);
    }
}

void ImportTags::importAssets(ScriptThread& thread, int32_t code)
{
    const ImportNesting nesting;
    ScriptPlayer* movie = thread.movie();
    CorePlayer* player = movie->player();
    if (nesting.tooDeep() || !player)
        return;
    SwfStream& stream = thread.stream();
    ScriptPlayer::PendingImport pending;
    // Saved before the URL is read, so the position is that of the URL and not of the names after
    // it.
    pending.position = stream.position();
    pending.limit = thread.bytesLoaded();
    pending.tagCode = uint16_t(code);
    const char* text = stream.readString();
    if (!text || !*text)
        return;
    const std::string url = text;
    SecurityContext* context = movie->securityContext();
    if (player->checkUrlAccess(url.c_str(), context, CorePlayer::kAccessMovie, false) != CorePlayer::kUrlAccessAllowed)
        return;

    PlayerMovie* found = player->findMovieByUrl(url.c_str(), context);
    ScriptPlayer* exporter = found ? found->loadedMovie() : nullptr;
    if (found) {
        pending.level = found->level;
    } else if (code == kImportAssets) {
        pending.level = player->openUrlInNewLevel(url.c_str(), context);
    } else if (stream.readU8() != 0) {
        stream.skip(1);
        pending.level = player->openUrlInNewLevel(url.c_str(), context);
    }
    // A level of -1 stands for no exporter, so no import is begun.
    if (pending.level == -1)
        return;
    // The import must be registered before checkImport looks at it. An exporter that is already
    // complete can settle it at once; only an import still pending afterwards holds the thread's
    // queued actions.
    movie->beginImport(thread, pending);
    if (exporter && exporter->loadedComplete() && !exporter->deliveryStopped() && exporter->importsReady())
        movie->checkImport(exporter);
    if (movie->pendingImport().level != -1)
        thread.holdQueuedActions();
}

} // namespace coreplayer

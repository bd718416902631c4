#include "player/swf/ScriptPlayer.h"

#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/display/SCharacter.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ActionList.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineScriptObject.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

constexpr uint16_t kImportAssets2 = 71;
constexpr uint16_t kDoInitAction = 59;
// The version from which movies check imports through the policy files and
// keep a table of the movies they imported from.
constexpr int32_t kFirstCheckedImportVersion = 6;

// The sandbox a movie's timeline code runs in: its older-engine object's
// when it has one, else the movie's own.
const SecurityContext* timelineContext(const ScriptPlayer& movie)
{
    if (const TimelineScriptObject* object = movie.scriptObject())
        return object->securityContext();
    return movie.securityContext();
}

const char* urlText(const SecurityContext& context)
{
    const char* text = context.url().url().text();
    return text ? text : "";
}

// What the policy check of an import holds: both movies, as long as the
// check waits, and the level the importer waits for.
class ImportCheck : public PolicyCheckRequest::Payload {
public:
    ImportCheck(ScriptPlayer& importer, ScriptPlayer& exporter, int32_t level)
        : m_importer(importer.getHandle()), m_exporter(exporter.getHandle()), m_level(level)
    {
        m_importer->addRef();
        m_exporter->addRef();
    }
    ~ImportCheck() override
    {
        m_importer->release();
        m_exporter->release();
    }
    ScriptPlayer* importer() const { return m_importer->movie(); }
    ScriptPlayer* exporter() const { return m_exporter->movie(); }
    int32_t level() const { return m_level; }

private:
    ScriptPlayerHandle* m_importer;
    ScriptPlayerHandle* m_exporter;
    int32_t m_level;
};

} // namespace

void ScriptPlayer::beginImport(ScriptThread& thread, const PendingImport& pending)
{
    m_pendingImport = pending;
    m_importCheckPending = false;
    TVgc::GC::writeBarrier(collector(), this, &m_importThread, &thread);
}

bool ScriptPlayer::importsReady()
{
    return importsReadyAt(0);
}

// Each movie on the way waits for its own exporter first; a ring of movies
// importing from each other ends after kMaxImportSteps of them.
bool ScriptPlayer::importsReadyAt(int32_t depth)
{
    if (m_pendingImport.level == -1)
        return true;
    if (m_importCheckPending || !m_player || depth > kMaxImportSteps)
        return false;
    ScriptPlayer* exporter = m_player->movieAtLevel(m_pendingImport.level);
    if (!exporter || !exporter->m_loadedComplete)
        return false;
    if (exporter != this && (exporter->m_deliveryStopped || !exporter->importsReadyAt(depth + 1)))
        return false;
    checkImport(exporter);
    if (m_playToEndOnComplete)
        runToFrame(frameCount());
    return m_pendingImport.level == -1;
}

void ScriptPlayer::checkImport(ScriptPlayer* exporter)
{
    const SecurityContext* importerContext = timelineContext(*this);
    const SecurityContext* exporterContext = timelineContext(*exporter);
    if (!importerContext || !exporterContext) {
        completeImport(exporter, false);
        return;
    }
    if (importerContext->swfVersion() < kFirstCheckedImportVersion) {
        completeImport(exporter, exporterContext->swfVersion() < kFirstCheckedImportVersion);
        return;
    }
    const bool exact = importerContext->usesExactDomain() || exporterContext->usesExactDomain();
    const int32_t mode = exact ? PolicyCheckRequest::kModeExactDomains : PolicyCheckRequest::kModeSuperdomains;
    PolicyCheckRequest* check = PolicyCheckRequest::create(
        m_player, importerContext, importCheckAnswered, urlText(*importerContext), urlText(*exporterContext),
        urlText(*importerContext), urlText(*exporterContext), PolicyCheckRequest::flags(mode, true, false));
    check->setPayload(new ImportCheck(*this, *exporter, m_pendingImport.level));
    m_importCheckPending = true;
    m_player->authorizeStreamRequest(check);
}

void ScriptPlayer::importCheckAnswered(PolicyCheckRequest& request, bool allowed)
{
    const auto* check = static_cast<const ImportCheck*>(request.payload());
    ScriptPlayer* importer = check->importer();
    if (!importer || !importer->m_importCheckPending || importer->m_pendingImport.level != check->level())
        return;
    importer->m_importCheckPending = false;
    ScriptPlayer* exporter = check->exporter();
    importer->completeImport(exporter, exporter && allowed);
}

// A movie of script 3 code on either side takes no part. The importer then
// stops waiting: left pending, the import would be checked again at every
// tag step and, with a script Loader, reported again each time.
void ScriptPlayer::completeImport(ScriptPlayer* exporter, bool doImport)
{
    if (exporter && m_runsScript3 != exporter->m_runsScript3) {
        if (m_loaderLink && m_loaderLink->hasLoader())
            m_loaderLink->dispatchImportRefused(m_url ? m_url : "", exporter->url() ? exporter->url() : "");
        endImportWait();
        return;
    }
    if (m_importThread)
        m_importThread->releaseHeldActions();
    if (exporter && doImport && !m_runsScript3)
        enterImports(exporter);
    endImportWait();
}

void ScriptPlayer::endImportWait()
{
    m_pendingImport = PendingImport();
    m_importCheckPending = false;
    // A movie that never waited may not be the collector's (a reader on the
    // stack): only a held thread has a slot to clear through the barrier.
    if (!m_importThread)
        return;
    m_importThread->releaseHeldActions();
    TVgc::GC::writeBarrier(collector(), this, &m_importThread, nullptr);
}

// The import tag's body read again: placeholders for the names the exporter
// gives, under ids the importer has not defined.
void ScriptPlayer::enterImports(ScriptPlayer* exporter)
{
    const int32_t length = m_pendingImport.limit - m_pendingImport.position;
    if (!image() || length <= 0)
        return;
    SwfStream body;
    body.attachRaw(image() + m_pendingImport.position, 0, length);
    body.skipString();
    // Only ImportAssets2 has the reserved bytes, whatever the version.
    if (m_pendingImport.tagCode == kImportAssets2)
        body.skip(2);
    const uint16_t count = body.readU16();
    const uint16_t lastTagCode = m_stream.tagCode();
    for (uint32_t i = 0; i < count && !body.error(); ++i) {
        const uint16_t id = body.readU16();
        const char* name = body.readString();
        if (body.error())
            break;
        if (findCharacter(id))
            continue;
        SCharacter* exported = exporter->findExport(name);
        if (!exported || !exported->movie)
            continue;
        SCharacter* placeholder = createCharacter(id);
        if (!placeholder)
            continue;
        placeholder->kind = SCharacter::kImportPlaceholder;
        placeholder->importTarget = exported;
        placeholder->tagCode = lastTagCode;
        if (swfVersion() < kFirstCheckedImportVersion)
            continue;
        void* known = nullptr;
        if (!m_importedMovies.lookup(exported->movie, &known)) {
            queueInitActionsOf(exported->movie);
            addImportedMovie(exported->movie);
        }
        addExport(name, placeholder);
    }
    if (body.error() && m_player)
        m_player->setAborting(true);
}

void ScriptPlayer::queueInitActionsOf(ScriptPlayer* exporter)
{
    TagDispatchHost* host = m_tagHost;
    if (!host || !m_player || !exporter->dataBlock())
        return;
    SwfStream tags;
    tags.attachBlock(exporter->dataBlock(), exporter->firstTagPosition(), exporter->bytesLoaded());
    for (;;) {
        const int code = tags.readTagHeader(exporter->bytesLoaded(), nullptr);
        if (code == SwfStream::kTagBad)
            m_player->setAborting(true);
        if (code <= 0)
            return;
        if (code == kDoInitAction) {
            tags.readU16();
            ActionList::Queued body;
            body.actions = tags.data() + tags.position();
            body.filePosition = tags.position() + exporter->fileOffset();
            body.target = m_importThread;
            body.length = tags.tagEnd() - tags.position();
            body.data = exporter->image();
            m_player->actionLists().init->queueActions(*host, body);
        }
        tags.setPosition(tags.tagEnd());
    }
}

} // namespace coreplayer

#include "api/loading/LoaderMovie.h"

#include "api/loading/LoaderInfoObject.h"
#include "api/loading/LoaderObject.h"
#include "api/loading/LoadingSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/SObject.h"
#include "player/net/security/SandboxPolicy.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/PlaceInfo.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

bool isImageKind(int32_t kind)
{
    return kind == ScriptPlayer::kDataJpeg || kind == ScriptPlayer::kDataPng || kind == ScriptPlayer::kDataGif
           || kind == ScriptPlayer::kDataJpegXr || kind == ScriptPlayer::kDataAtf;
}

} // namespace

LoaderMovie::LoaderMovie(CorePlayer* player, LoaderObject* loader) : ScriptPlayer(player), m_loader(loader)
{
    setLoaderLink(this);
    markStartedByLoaderOrWorker();
}

LoaderMovie::~LoaderMovie() { setLoaderLink(nullptr); }

void LoaderMovie::dropLoader() { m_loader = nullptr; }

razuvez::VmObject* LoaderMovie::loaderInfo() const
{
    return m_loader ? m_loader->contentLoaderInfo() : nullptr;
}

int32_t LoaderMovie::accessQuery(const SObject&, LoadRecord& record) const
{
    if (!m_loader)
        return 0;
    record.context = securityContext();
    record.url = url() && *url() ? url() : nullptr;
    record.contentAccessGranted = m_loader->contentAccess() == LoaderObject::kContentAccessAllowed;
    return kRecordDecides;
}

void LoaderMovie::chooseDomainEnv(razuvez::DomainEnv* env)
{
    TVgc::GC::writeBarrier(collector(), this, &m_chosenDomainEnv, env);
}

void LoaderMovie::dispatchSecurityError(int32_t errorId, const char*)
{
    if (m_loader && errorId == kAttachmentErrorId)
        m_loader->attachmentRefused(url() ? url() : "");
}

void LoaderMovie::dispatchImportRefused(const char* importerUrl, const char* exporterUrl)
{
    if (m_loader)
        m_loader->importRefused(importerUrl, exporterUrl);
}

void LoaderMovie::dispatchOpen()
{
    if (m_loader)
        m_loader->dispatchOpenEvent();
}

void LoaderMovie::dispatchProgress(int32_t bytesLoaded, int32_t)
{
    if (m_loader)
        m_loader->addBytesLoaded(bytesLoaded);
}

void LoaderMovie::setLoaderBytesTotal(int32_t bytesTotal)
{
    if (m_loader)
        m_loader->setBytesTotal(bytesTotal);
}

bool LoaderMovie::checkCodeImport()
{
    if (m_codeImportRefused)
        return false;
    if (!m_loader || m_loader->allowCodeImport())
        return true;
    m_codeImportRefused = true;
    LoaderObject* loader = m_loader;
    m_loader = nullptr;
    loader->refuseCodeImport();
    return false;
}

// A movie fetched by URL takes its own sandbox as soon as its first tag is
// in, and is refused when that sandbox may not meet the tree's root.
bool LoaderMovie::examineFirstTag(bool* stopOut)
{
    if (!m_loader || payloadKind() != kDataMovie)
        return false;
    // The flags its LoaderInfo reports and its content's kind follow.
    setFileAttributes(leadingFileAttributes());
    if (m_loader->fromBytes())
        return false;
    takeOwnSandbox();
    SecurityContext* loaded = securityContext();
    SecurityContext* requesting = requestingContext();
    if (!loaded || !requesting)
        return false;
    const int32_t refusal = SandboxPolicy::refusalOfMovieLoad(*requesting, *loaded);
    if (!refusal)
        return false;
    LoaderObject* loader = m_loader;
    m_loader = nullptr;
    loader->refuseAdmission(refusal, loading::urlText(requesting), loading::urlText(loaded));
    if (stopOut)
        *stopOut = true;
    return true;
}

SecurityContext* LoaderMovie::requestingContext() const
{
    ScriptPlayer* root = player()->rootScriptMovie();
    SecurityContext* rootContext = root && root != this ? root->securityContext() : nullptr;
    return rootContext ? rootContext : m_loader->creatorContext();
}

bool LoaderMovie::olderEngineContent() const { return !(fileAttributes() & kScript3Attribute); }

void LoaderMovie::takeOwnSandbox()
{
    constexpr uint32_t kUsesNetwork = 0x1;
    SecurityContext* current = securityContext();
    if (!current || !current->provisional())
        return;
    const uint32_t attributes = leadingFileAttributes();
    const UrlResolution& url = current->url();
    const int32_t localKind = url.kind() == kUrlLocal && (attributes & kUsesNetwork)
                                  ? SecurityContextTable::kLocalWithNetwork
                                  : SecurityContextTable::kLocalWithFile;
    SecurityContext* own = player()->securityContexts().contextForMovie(url, swfVersion(), (attributes & kScript3Attribute) != 0,
                                                                       localKind, false);
    if (own)
        setSecurityContext(own);
}

void LoaderMovie::takeDataSandbox()
{
    SecurityContext* current = securityContext();
    if (current && current->provisional())
        current->markUrlOnly();
}

SObject* LoaderMovie::placeRoot(DisplayList* list)
{
    if (SObject* placed = displayNode())
        return placed;
    PlaceInfo info;
    MATRIX::setIdentity(info.matrix, player());
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix;
    info.character = timelineRootCharacter();
    SObject* node = CharacterPlacer::placeCharacter(player(), nullptr, info);
    if (!node)
        return nullptr;
    node->setFlags(SObject::kMovieRootOfScriptMovie);
    node->setThread(this);
    setDisplayNode(node);
    setDisplayList(list);
    node->createDefaultPerspective();
    return node;
}

void LoaderMovie::endOfStream()
{
    if (isImageKind(payloadKind()) && sniffBuffer())
        m_imageBytes.assign(sniffBuffer(), sniffBuffer() + sniffLength());
    ScriptPlayer::endOfStream();
}

void LoaderMovie::loadComplete(bool success, int32_t version)
{
    ScriptPlayer::loadComplete(success, version);
    if (!m_loader || completionDeferred())
        return;
    if (!success) {
        m_loader->failWithIOError(opened() ? LoaderObject::kErrNeverCompleted : LoaderObject::kErrUrlNotFound);
        return;
    }
    if (isImageKind(payloadKind())) {
        m_loader->imageArrived(*this);
        return;
    }
    if (payloadKind() == kDataMovie && headerParsed()) {
        m_loader->movieArrived(*this);
        return;
    }
    m_loader->failWithIOError(LoaderObject::kErrUnknownType);
}

} // namespace coreplayer::api

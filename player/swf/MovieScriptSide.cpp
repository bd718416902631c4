#include "player/swf/MovieScriptSide.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"

namespace coreplayer {

namespace {

// Shape records of no fill or line style and no edge: the two style counts,
// the index sizes, then the end record. Shared by every movie's script
// shape, which never owns it.
constexpr uint8_t kEmptyShapeRecords[] = {0, 0, 0, 0};
constexpr int32_t kTwipsPerPixel = 20;

} // namespace

const char* MovieScriptSide::url() const { return m_movie->url(); }

bool MovieScriptSide::isLoaded() const { return m_movie->headerParsed(); }

void MovieScriptSide::unload() { m_movie->reset(); }

void MovieScriptSide::release() { m_movie->release(); }

int32_t MovieScriptSide::apiVersion() const { return m_movie->player()->versions().apiVersion; }

int32_t MovieScriptSide::swfVersion() const { return m_movie->swfVersion(); }

bool MovieScriptSide::isRootMovie() const
{
    const TagDispatchHost* host = m_movie->tagHost();
    return host && host->rootMovie() == m_movie;
}

DisplayList* MovieScriptSide::displayList() { return m_movie->displayList(); }

SCharacter* MovieScriptSide::findCharacter(uint16_t id) { return id == 0 ? nullptr : m_movie->findCharacter(id); }

SCharacter* MovieScriptSide::rootCharacter() { return m_movie->timelineRootCharacter(); }

SCharacter* MovieScriptSide::scriptSpriteCharacter()
{
    if (SCharacter* record = m_movie->findCharacter(SCharacter::kScriptSpriteId))
        return record->kind == SCharacter::kSprite ? record : nullptr;
    SCharacter* record = m_movie->createCharacter(SCharacter::kScriptSpriteId);
    record->kind = SCharacter::kSprite;
    return record;
}

SCharacter* MovieScriptSide::scriptShapeCharacter()
{
    if (SCharacter* record = m_movie->findCharacter(SCharacter::kScriptShapeId))
        return record->kind == SCharacter::kShape ? record : nullptr;
    SCharacter* record = m_movie->createCharacter(SCharacter::kScriptShapeId);
    record->kind = SCharacter::kShape;
    record->data = kEmptyShapeRecords;
    record->dataLength = int32_t(sizeof(kEmptyShapeRecords));
    return record;
}

SCharacter* MovieScriptSide::scriptTextCharacter()
{
    if (SCharacter* record = m_movie->findCharacter(SCharacter::kScriptTextId))
        return record->kind == SCharacter::kEditText ? record : nullptr;
    SCharacter* record = m_movie->createCharacter(SCharacter::kScriptTextId);
    record->kind = SCharacter::kEditText;
    return record;
}

SCharacter* MovieScriptSide::scriptButtonCharacter()
{
    if (SCharacter* record = m_movie->findCharacter(SCharacter::kScriptButtonId))
        return record->kind == SCharacter::kButton ? record : nullptr;
    SCharacter* record = m_movie->createCharacter(SCharacter::kScriptButtonId);
    record->kind = SCharacter::kButton;
    return record;
}

SCharacter* MovieScriptSide::scriptVideoCharacter(int32_t width, int32_t height)
{
    constexpr int32_t kFirstVersionWithOwnVideos = 10;
    const bool shared = m_movie->swfVersion() < kFirstVersionWithOwnVideos;
    if (SCharacter* record = shared ? m_movie->findCharacter(SCharacter::kScriptVideoId) : nullptr)
        return record;
    SCharacter* record = m_movie->createCharacter(SCharacter::kScriptVideoId);
    if (!record)
        return nullptr;
    record->kind = SCharacter::kVideo;
    record->bounds = SRECT{0, width * kTwipsPerPixel, 0, height * kTwipsPerPixel};
    record->edgeBounds = record->bounds;
    // Out of the dictionary, the record stays the movie's to free.
    if (!shared)
        m_movie->removeCharacter(SCharacter::kScriptVideoId, false);
    return record;
}

SCharacter* MovieScriptSide::scriptTextLineCharacter()
{
    if (SCharacter* record = m_movie->findCharacter(SCharacter::kScriptTextLineId))
        return record->kind == SCharacter::kTextObject ? record : nullptr;
    SCharacter* record = m_movie->createCharacter(SCharacter::kScriptTextLineId);
    record->kind = SCharacter::kTextObject;
    return record;
}

SCharacter* MovieScriptSide::newScriptBitmapRecord()
{
    SCharacter* record = SCharacter::createRuntimeRecord(m_movie, SCharacter::kScriptBitmapId, SCharacter::kBitmapWrapper,
                                                         SCharacter::kRuntimeTagCode);
    record->charFlags |= SCharacter::kOwnedByNode;
    return record;
}

SecurityContext* MovieScriptSide::securityContext() const { return m_movie->securityContext(); }

const char* MovieScriptSide::sandboxType() const
{
    const SecurityContext* context = m_movie->securityContext();
    const char* name = context ? context->sandboxTypeName() : nullptr;
    return name ? name : "remote";
}

ScriptDomainSlots* MovieScriptSide::scriptDomain()
{
    SecurityContext* context = m_movie->securityContext();
    SecurityDomainRecord* record = context ? context->domainFor(SecurityContext::kExactRecord) : nullptr;
    return record ? record->scriptSlots() : nullptr;
}

razuvez::DomainEnv* MovieScriptSide::chosenDomainEnv()
{
    LoaderLink* link = m_movie->loaderLink();
    return link ? link->chosenDomainEnv() : nullptr;
}

} // namespace coreplayer

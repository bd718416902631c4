/*
 * Creates display nodes, stores their links and properties, and records that they changed. A new
 * node points at an auxiliary record shared through the player; reads go through aux(), and a
 * setter that has something to store calls ensureOwnAux, which gives the node a record of its own.
 * A change enters at setDirty, which informs the text field, render target and display list, then
 * leaves a trail of kDescendantChanged marks on the ancestors. Links to other nodes go through the
 * collector's write barrier, while the drawing helpers in the auxiliary record are owned by hand
 * and deleted when replaced.
 */
#include "player/display/SObject.h"

#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/NodeVideo.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/RenderTarget.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/TextLineDrawing.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

// The flags count as well: two transforms with equal multipliers and offsets but different flags
// are stored as a change.
bool sameColorTransform(const ColorTransform& a, const ColorTransform& b)
{
    auto samePair = [](const ColorTransform::Pair& x, const ColorTransform::Pair& y) {
        return x.multiplier == y.multiplier && x.offset == y.offset;
    };
    return a.flags == b.flags && samePair(a.alpha, b.alpha) && samePair(a.red, b.red) && samePair(a.green, b.green)
        && samePair(a.blue, b.blue);
}

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

} // namespace

SObject* SObject::create(CorePlayer* player)
{
    return new (player->gc(), kAllocFlags) SObject(player);
}

SObject::SObject(CorePlayer* player) : m_player(player)
{
    // The low bit tags the record as shared, so a record at 0x1000 is kept as 0x1001 and
    // ownsAuxiliaryRecord answers false. This relies on records sitting at even addresses.
    m_aux = reinterpret_cast<uintptr_t>(SObjectAuxiliaryData::sharedDefault(player)) | 1;
}

// The slot must be a field of this node, because the barrier is told that this node contains it. A
// pointer inside the auxiliary record needs that record as its container; see storeMaskField.
void SObject::storePointer(void* slot, const void* value)
{
    TVgc::GC::writeBarrier(collector(), this, slot, value);
}

// ---- Change marks ---------------------------------------------------------------

void SObject::setDirty(uint32_t changeFlags, bool* textChanged)
{
    if (textChanged)
        *textChanged = false;
    // Before version 7 a node already marked has told its field.
    constexpr int32_t kFirstVersionTellingEveryChange = 7;
    RichEdit* field = aux().textField;
    // This test must run before the new marks are set below, since it asks whether the node was
    // marked already. A node without a thread counts as version 38 and so tells its field each
    // time; a thread without a movie gives 0 and takes the older path.
    if (field && !((m_flags & (kChanged | kChangeMark20)) && getSwfVersion() < kFirstVersionTellingEveryChange)) {
        field->checkScrollChanged(changeFlags, textChanged);
        field->updateGlyphfield();
    }
    if (m_renderTarget) {
        m_renderTarget->setRedraw(true);
        if (DisplayList* list = m_renderTarget->displayList())
            list->setNeedsCalc();
    }
    m_flags |= changeFlags;
    propagateDirty();
    m_flags |= changeFlags;
}

void SObject::propagateDirty()
{
    for (SObject* node = this; node; node = node->m_parent) {
        // Stopping here is enough because whoever set this mark also marked the ancestors above.
        // With A over B over C over D, a change in C marks B and A; a later change in D marks C
        // and stops at B.
        if (node->m_flags & kDescendantChanged)
            return;
        if (node != this)
            node->m_flags |= kDescendantChanged;
        if (!(node->m_flags & kIsMask))
            continue;
        // A masked node drawn into a surface, its own or one around it, is
        // drawn again with the mask.
        SObject* masked = node->aux().mask;
        // On a node flagged kIsMask the mask field points the other way, to the node it masks.
        // That node may sit in another branch, so it needs its own walk up to the root.
        if (masked && (masked->needsBitmapCache() || masked->insideActiveCache())) {
            masked->m_flags |= kChanged;
            masked->propagateDirty();
        }
    }
}

// ---- Links and fields ---------------------------------------------------------------

void SObject::setCharacter(SCharacter* character)
{
    // A plain store: the record comes from the system allocator, not the collector. The previous
    // record is not freed and kOwnsCharacter is left as it was, so the caller settles ownership.
    m_character = character;
    m_kind = character ? character->kind : -1;
}

void SObject::setParent(SObject* parent)
{
    storePointer(&m_parent, parent);
}

void SObject::setNextSibling(SObject* sibling)
{
    storePointer(&m_nextSibling, sibling);
}

void SObject::setFirstChild(SObject* child)
{
    storePointer(&m_firstChild, child);
}

void SObject::setName(ScriptAtom name)
{
    // The low three bits of an atom are its tag; clearing them gives the address of the boxed
    // atom. One level is unwrapped.
    if (name.kind() == ScriptAtom::kReference)
        std::memcpy(&name, reinterpret_cast<const void*>(name.bits & ~uint64_t(7)), sizeof name);
    // Returning here also keeps kGeneratedName: giving a node the automatic name it already has
    // does not turn it into a chosen one.
    if (name.bits == m_name.bits)
        return;
    storePointer(&m_name, reinterpret_cast<const void*>(name.bits));
    m_flags &= ~kGeneratedName;
}

void SObject::setThread(ScriptThread* thread)
{
    storePointer(&m_thread, thread);
    // The flag is a snapshot taken at this call. A null thread, or a thread without a movie,
    // clears it.
    const ScriptPlayer* movie = thread ? thread->movie() : nullptr;
    if (movie && movie->runsScript3())
        m_flags |= kThreadRunsScriptVm;
    else
        m_flags &= ~kThreadRunsScriptVm;
}

int32_t SObject::getSwfVersion() const
{
    if (!m_thread)
        return kNoMovieVersion;
    const ScriptPlayer* movie = m_thread->movie();
    return movie ? movie->swfVersion() : 0;
}

void SObject::setRenderTarget(RenderTarget* target)
{
    RenderTarget::assign(m_renderTarget, target);
}

DisplayList* SObject::getTargetDisplayList() const
{
    return m_renderTarget ? m_renderTarget->displayList() : nullptr;
}

bool SObject::needsBitmapCache() const
{
    const RenderTarget* cache = aux().cacheTarget;
    return cache && cache->asksForCaching();
}

// ---- Script object ---------------------------------------------------------------------

TVgc::RCObject* SObject::getScriptObject() const
{
    if (!(m_flags & kWeakScriptObject))
        return static_cast<TVgc::RCObject*>(m_scriptObject);
    const auto* ref = static_cast<const TVgc::GCWeakRef*>(m_scriptObject);
    return ref ? static_cast<TVgc::RCObject*>(ref->get()) : nullptr;
}

void SObject::setScriptObject(TVgc::RCObject* object)
{
    // In weak mode the slot holds a GCWeakRef that was stored without counting. Emptying it first
    // keeps the counted barrier from treating it as a counted object to let go.
    if (m_flags & kWeakScriptObject)
        m_scriptObject = nullptr;
    TVgc::GC::writeBarrierRC(collector(), this, &m_scriptObject, object);
}

void SObject::setWeakScriptObject(TVgc::RCObject* object)
{
    // The old value has to go while the flag still tells which kind of reference the slot holds;
    // setting kWeakScriptObject first would make a counted object look like a weak one.
    setScriptObject(nullptr);
    m_flags |= kWeakScriptObject;
    storePointer(&m_scriptObject, object ? collector()->weakRefFor(object) : nullptr);
}

// ---- Auxiliary record ------------------------------------------------------------------

const AuxiliaryFields& SObject::aux() const
{
    // 0 and 1 are both a null record, without and with the shared tag. The reference returned may
    // name the shared record, so it does not follow a later ensureOwnAux; setters write through
    // the reference that call returns.
    if (m_aux < 2)
        return SObjectAuxiliaryData::defaults();
    return reinterpret_cast<const SObjectAuxiliaryData*>(m_aux & ~uintptr_t(1))->fields;
}

void SObject::setAuxWord(uintptr_t word)
{
    storePointer(&m_aux, reinterpret_cast<const void*>(word));
}

AuxiliaryFields& SObject::ensureOwnAux()
{
    if (!ownsAuxiliaryRecord())
        setAuxWord(reinterpret_cast<uintptr_t>(new (collector(), SObjectAuxiliaryData::kAllocFlags) SObjectAuxiliaryData));
    // No tag to strip: either the node had its own record or an untagged word was just stored.
    return reinterpret_cast<SObjectAuxiliaryData*>(m_aux)->fields;
}

void SObject::storeMaskField(SObject* partner)
{
    AuxiliaryFields& fields = ensureOwnAux();
    // The slot lies in the auxiliary record, so the barrier gets that record as container.
    // ensureOwnAux has to come first, as it leaves m_aux an untagged address.
    TVgc::GC::writeBarrier(collector(), reinterpret_cast<const void*>(m_aux), &fields.mask, partner);
}

void SObject::setTextField(RichEdit* field)
{
    RichEdit* old = aux().textField;
    // Setting the same field again leaves its ownership unchanged, which lets adoptTextField take
    // over a field the node already shows.
    if (old == field)
        return;
    AuxiliaryFields& fields = ensureOwnAux();
    const bool owned = fields.ownsTextField;
    // The record names the new field before the old one is deleted, so the node never points at a
    // freed field. A field that was only lent is left alone.
    fields.textField = field;
    fields.ownsTextField = false;
    if (owned)
        delete old;
}

void SObject::adoptTextField(RichEdit* field)
{
    setTextField(field);
    if (field)
        ensureOwnAux().ownsTextField = true;
}

void SObject::adoptTextLineDrawing(TextLineDrawing* drawing)
{
    TextLineDrawing* old = aux().textLine;
    if (old == drawing)
        return;
    ensureOwnAux().textLine = drawing;
    delete old;
}

void SObject::adoptVideo(NodeVideo* video)
{
    NodeVideo* old = aux().video;
    if (old == video)
        return;
    ensureOwnAux().video = video;
    delete old;
}

void SObject::showVideoFrame()
{
    NodeVideo* video = aux().video;
    if (!video || !video->showFrame(aux().morphRatio))
        return;
    // The kept fill read the pixels the picture had before.
    releaseRenderData();
    setDirty(kChanged);
}

void SObject::setPerspective(PerspectiveProjection* projection)
{
    PerspectiveProjection* old = aux().perspective;
    if (old == projection)
        return;
    ensureOwnAux().perspective = projection;
    delete old;
}

GraphicsCommandList* SObject::ensureGraphics()
{
    // The list gets the version the node has at the first call, which is 38 while it has no
    // thread.
    if (!aux().graphics)
        ensureOwnAux().graphics = new GraphicsCommandList(getSwfVersion(), collector());
    return aux().graphics;
}

void SObject::setGraphics(GraphicsCommandList* list)
{
    GraphicsCommandList* old = aux().graphics;
    if (old == list)
        return;
    ensureOwnAux().graphics = list;
    delete old;
    // The kept drawing showed the old list.
    setDirty(kChanged);
    releaseRenderData();
}

// The node takes over the block and later returns it with systemFree, so it must come from the
// matching system allocator.
void SObject::setLegacyData(void* block)
{
    if (aux().legacyData == block)
        return;
    AuxiliaryFields& fields = ensureOwnAux();
    TVgc::systemFree(fields.legacyData);
    fields.legacyData = block;
}

void SObject::setCacheTarget(RenderTarget* target)
{
    if (aux().cacheTarget == target)
        return;
    AuxiliaryFields& fields = ensureOwnAux();
    // Counting the new target before releasing the old one keeps it alive even if the old one held
    // its last other reference.
    if (target)
        target->addRef();
    if (fields.cacheTarget)
        fields.cacheTarget->release();
    fields.cacheTarget = target;
}

// The record keeps a float copy; an equal linear part only takes the new
// translation.
void SObject::setCacheAsBitmapMatrix(const MATRIX* matrix)
{
    if (!matrix && !aux().cacheAsBitmapMatrix)
        return;
    AuxiliaryFields& fields = ensureOwnAux();
    if (!matrix) {
        // Only nodes with a script object are noted as scale-sensitive at the end of this method,
        // so only they need removing. Without a target list the player's main list is tried.
        if (getScriptObject()) {
            DisplayList* list = getTargetDisplayList();
            if (!list)
                list = m_player->mainDisplayList();
            if (list)
                list->forgetScaleSensitive(this);
        }
        TVgc::systemFree(fields.cacheAsBitmapMatrix);
        fields.cacheAsBitmapMatrix = nullptr;
    } else {
        MATRIX copy = *matrix;
        MATRIX::toFloat(copy);
        MATRIX* kept = fields.cacheAsBitmapMatrix;
        // A new translation alone changes nothing that is drawn.
        if (kept && MATRIX::getA(*kept) == MATRIX::getA(copy) && MATRIX::getB(*kept) == MATRIX::getB(copy)
            && MATRIX::getC(*kept) == MATRIX::getC(copy) && MATRIX::getD(*kept) == MATRIX::getD(copy)) {
            *kept = copy;
            // Going from a scale of 2 with translation 10 to the same scale with translation 40
            // ends here, with no redraw; a scale of 3 would go on to the marks below.
            return;
        }
        if (!kept)
            fields.cacheAsBitmapMatrix = new (TVgc::systemAlloc(sizeof(MATRIX))) MATRIX(copy);
        else
            *kept = copy;
    }
    if (fields.cacheTarget) {
        setDirty(kChanged);
        fields.cacheTarget->setRedraw(true);
    }
    // The script object lays its cache out in device pixels from now on.
    DisplayList* list = getTargetDisplayList();
    // The check keeps the node from being noted twice when its matrix changes again.
    if (fields.cacheAsBitmapMatrix && getScriptObject() && list && !list->isScaleSensitive(this))
        list->noteScaleSensitive(this);
}

void SObject::setTabIndex(int32_t index)
{
    if (aux().tabIndex != index)
        ensureOwnAux().tabIndex = index;
}

// Stores without marking the node changed, as do the setters below; a caller that wants a redraw
// calls setDirty.
void SObject::setColorTransform(const ColorTransform& transform)
{
    if (!sameColorTransform(aux().colorTransform, transform))
        ensureOwnAux().colorTransform = transform;
}

void SObject::setScale9Grid(const SRECT& grid)
{
    if (!sameRect(aux().scale9Grid, grid))
        ensureOwnAux().scale9Grid = grid;
}

void SObject::setStreamData(VideoPlayback* data)
{
    // Stored without comparing, so even null gives the node its own record. The previous pointer
    // is not freed here.
    ensureOwnAux().streamData = data;
}

void SObject::setClipDepth(uint16_t depth)
{
    if (aux().clipDepth != depth)
        ensureOwnAux().clipDepth = depth;
}

void SObject::setBlendModeCode(uint8_t code)
{
    if (aux().blendMode != code)
        ensureOwnAux().blendMode = code;
}

void SObject::setBlendShader(std::unique_ptr<ShaderRunContext> shader)
{
    if (!shader && !aux().blendShader)
        return;
    AuxiliaryFields& fields = ensureOwnAux();
    delete fields.blendShader;
    fields.blendShader = shader.release();
}

void SObject::setMorphRatio(uint16_t ratio)
{
    if (aux().morphRatio != ratio)
        ensureOwnAux().morphRatio = ratio;
}

void SObject::setFocusRectSetting(int32_t setting)
{
    const uint32_t bits = static_cast<uint32_t>(setting) & AuxiliaryFields::kFocusRectMask;
    // A setting of -1 has every bit set, so the unset bit survives the mask and wanted is -1; a
    // setting of 1 gives 1. Comparing decoded values makes differing bit patterns of "not set"
    // count as equal.
    const int32_t wanted = bits & AuxiliaryFields::kFocusRectUnset ? -1 : static_cast<int32_t>(bits);
    if (focusRectSetting() == wanted)
        return;
    AuxiliaryFields& fields = ensureOwnAux();
    fields.auxFlags = (fields.auxFlags & ~AuxiliaryFields::kFocusRectMask) | bits;
}

int32_t SObject::focusRectSetting() const
{
    const uint32_t bits = aux().auxFlags & AuxiliaryFields::kFocusRectMask;
    return bits & AuxiliaryFields::kFocusRectUnset ? -1 : static_cast<int32_t>(bits & 1);
}

void SObject::setScriptBoolProperty(ScriptBool which, bool value)
{
    const uint8_t bit = uint8_t(1u << static_cast<uint8_t>(which));
    const uint8_t values = value ? aux().scriptBoolValues | bit : aux().scriptBoolValues & ~bit;
    // Equal value bits are not enough to return: the first store of false must still be recorded.
    // For kTrackAsMenu the bit is 4; storing false on a fresh node leaves the values at 0 but sets
    // 4 in scriptBoolsStored, and the getter then answers false even with a fallback of true.
    if ((aux().scriptBoolsStored & bit) && values == aux().scriptBoolValues)
        return;
    AuxiliaryFields& fields = ensureOwnAux();
    fields.scriptBoolsStored |= bit;
    fields.scriptBoolValues = values;
}

bool SObject::getScriptBoolProperty(ScriptBool which, bool fallback) const
{
    const uint8_t bit = uint8_t(1u << static_cast<uint8_t>(which));
    return aux().scriptBoolsStored & bit ? (aux().scriptBoolValues & bit) != 0 : fallback;
}

void SObject::setAuxFlag3(bool on)
{
    // Clearing the flag also gives the node its own record, as nothing is compared first.
    AuxiliaryFields& fields = ensureOwnAux();
    fields.auxFlags = on ? fields.auxFlags | AuxiliaryFields::kLegacyFlag3 : fields.auxFlags & ~AuxiliaryFields::kLegacyFlag3;
}

} // namespace coreplayer

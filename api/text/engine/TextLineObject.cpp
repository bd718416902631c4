/*
 * Turns one laid-out line of a text block into a display object that script can query, and keeps
 * it linked to its neighbours and its block. initLine takes the character range, metrics and
 * engine data, resets a reused line or attaches a display node to a new one, builds the engine's
 * line and then collects the mirror regions; finishLine must follow to place the inline graphics.
 * The state struct m_state is shared with the display node, while the natives read the stored
 * fields and scale raw metrics by kUnit. A line's validity governs what script may still change
 * and whether it can be dumped.
 */
#include "api/text/engine/TextLineObject.h"

#include <cmath>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/GraphicElementObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/ScriptMovie.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/text/FontEngineHost.h"
#include "player/text/engine/TextLineDisplayObject.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNotAccepted = 2008;
constexpr int32_t kErrCannotInstantiate = 2012;
// The engine status of a line the engine cannot show: Error 2161.
constexpr int32_t kInternalEngineStatus = 4;

// setValidity uses this table to turn script names into codes; the way back goes through
// lineValidityName and the interned strings, so a change to the validities touches both.
constexpr EngineName kValidityNames[] = {{"valid", int32_t(LineValidity::kValid)},
                                         {"possiblyInvalid", int32_t(LineValidity::kPossiblyInvalid)},
                                         {"invalid", int32_t(LineValidity::kInvalid)},
                                         {"static", int32_t(LineValidity::kStatic)}};
constexpr EngineNameProperty kValidity{"validity", kValidityNames};
// Six names are offered although a line stores eight values; entries 6 and 7 are the ascent and
// descent, which have their own getters.
constexpr EngineNameProperty kBaseline{"baseline", std::span(kBaselineNames, 6)};

// Raw metrics divided by this give pixels: 3072 becomes 1.5. It is a double so the division keeps
// the fraction.
constexpr double kUnit = 2048.0;

// Script may move a line only towards less validity, and never out of STATIC.
bool acceptsChange(LineValidity from, LineValidity to)
{
    switch (from) {
    case LineValidity::kStatic:
        // Nothing follows STATIC, since the line has given up its text block by then.
        return false;
    case LineValidity::kInvalid:
        return to == LineValidity::kStatic;
    case LineValidity::kPossiblyInvalid:
        // An equal value does not get here from setValidity, so this leaves INVALID and STATIC.
        return to != LineValidity::kValid;
    case LineValidity::kValid:
        // Script can go straight to INVALID or STATIC but cannot choose POSSIBLY_INVALID;
        // setValidityInternal does not apply these rules.
        return to != LineValidity::kPossiblyInvalid;
    }
    return false;
}

} // namespace

razuvez::String* lineValidityName(LineValidity validity, razuvez::VmCore* core)
{
    // The pre-interned texts of the four validities, in this order.
    static constexpr int32_t kFirstValidityString = 185;
    // The enum value is the offset, so a validity numbered 2 gives string 187. Renumbering the
    // enum would return the wrong names.
    return static_cast<PlayerVmCore*>(core)->constantString(kFirstValidityString + int32_t(validity));
}

TextLineObject::TextLineObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : DisplayObjectContainerObject(dispatchTable, delegate), m_graphics(TVgc::GC::collectorOf(dispatchTable), 0)
{
}

// Frees the engine's recording first, then releases each counted reference. The user data is an
// atom, which may hold a plain value instead of an object, so it has its own way of being cleared.
TextLineObject::~TextLineObject()
{
    destroyEngineLine();
    TVgc::GC::clearRCSlot(&m_textBlock);
    TVgc::GC::clearRCSlot(&m_nextLine);
    TVgc::GC::clearRCSlot(&m_previousLine);
    TVgc::GC::clearRCSlot(&m_mirrorRegions);
    TVgc::GC::clearRCSlot(&m_lineText);
    razuvez::clearAtomSlot(&m_userData);
}

razuvez::VmObject* TextLineObject::createInstance(razuvez::ClassClosure* classObject)
{
    classObject->toplevel()->throwArgumentErrorCString(kErrCannotInstantiate, "TextLine");
}

// Gives a bare line without block, text or display node; initLine has to run before it is of use.
TextLineObject* TextLineObject::create(razuvez::MethodEnv* env)
{
    auto* lineClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_engine_TextLine));
    razuvez::DispatchTable* table = lineClass->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextLineObject(table, lineClass->prototype());
}

// The base class traces its own references first. The list of graphics is not a single pointer and
// marks its entries itself.
bool TextLineObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectContainerObject::gcTrace(gc, cursor);
    gc->markReference(m_textBlock);
    gc->markReference(m_nextLine);
    gc->markReference(m_previousLine);
    gc->markReference(m_mirrorRegions);
    gc->markReference(m_lineText);
    gc->markAtom(m_userData);
    m_graphics.gcTrace(gc);
    return false;
}

size_t TextLineObject::approximateSize()
{
    // The display part is null when no node could be attached, in which case it adds nothing.
    return DisplayObjectContainerObject::approximateSize() + size_t(m_display ? m_display->memorySize() : 0);
}

// ---- Links --------------------------------------------------------------------------

void TextLineObject::setTextBlock(ContentOwner* block) { TVgc::GC::writeBarrierRC(gc(), this, &m_textBlock, block); }

void TextLineObject::setNextLine(TextLineObject* line) { TVgc::GC::writeBarrierRC(gc(), this, &m_nextLine, line); }

void TextLineObject::setPreviousLine(TextLineObject* line)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_previousLine, line);
}

// The value can be any script value, hence the atom barrier in place of the one for object
// pointers.
void TextLineObject::setUserData(razuvez::Atom value)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(this), this, &m_userData, value);
}

// Sets the links on both sides, and null stands for the start or end of the block. A neighbour
// this line had earlier is not touched here, so its links stay as they were.
void TextLineObject::linkNeighbours(TextLineObject* previous, TextLineObject* next)
{
    setPreviousLine(previous);
    if (previous)
        previous->setNextLine(this);
    setNextLine(next);
    if (next)
        next->setPreviousLine(this);
}

// ---- Making the line ----------------------------------------------------------------

void TextLineObject::initLine(ContentOwner* block, TextLineObject* previous, TextLineObject* next, int32_t startUnit,
                              int32_t beginChar, int32_t mirrorEndChar, int32_t nextChar, double width,
                              const int32_t baselines[8], const LineCreationRecord& record, bool fitSomething,
                              bool reused, LineSwitches switches, razuvez::MethodEnv* env)
{
    setTextBlock(block);
    // The range is half-open: from 12 to 30 the raw length is 18, and the text is characters 12 to
    // 29.
    m_textBlockBeginIndex = beginChar;
    m_rawTextLength = nextChar - beginChar;
    ContentElementObject* content = block ? block->content() : nullptr;
    razuvez::String* text = nullptr;
    if (content && m_rawTextLength > 0) {
        if (razuvez::String* raw = content->rawText(env))
            text = raw->substring(beginChar, nextChar);
    }
    // Written even when there is no text, so a reused line does not keep the text of its earlier
    // content.
    TVgc::GC::writeBarrierRC(gc(), this, &m_lineText, text);
    m_specifiedWidth = width;
    linkNeighbours(previous, next);

    m_startUnit = startUnit;
    m_fitSomething = fitSomething;
    // Must be cleared before collecting, because the collector appends to a vector it finds.
    TVgc::GC::writeBarrierRC(gc(), this, &m_mirrorRegions, nullptr);
    clearGraphics();
    m_state.advancedRendering = switches.advancedRendering;
    m_state.devicesAsOutlines = switches.devicesAsOutlines;
    m_state.deviceGlyphCount = m_state.outlineGlyphCount = m_atomCount = 0;
    m_usedFonts.clear();

    takeCreationRecord(record);
    for (int32_t i = 0; i < 8; ++i)
        m_baselines[i] = baselines[i];
    m_lineRotation = block ? block->lineRotation() : 0;
    m_state.lineRotation = m_lineRotation;
    m_extraAscent = m_extraDescent = 0;
    // Comes after the creation record, baselines and rotation have been stored, as it reads all
    // three.
    computeLogicalBounds();

    if (reused)
        resetReusedLine(env);
    else
        attachDisplayNode(env);

    fontengine::LayoutBuffer* paragraph = block ? block->paragraph() : nullptr;
    // Without a block or its paragraph there is no layout to build from, so the engine error is
    // raised before the engine line is touched.
    if (!paragraph)
        FontEngineHost::raiseEngineError(kInternalEngineStatus, env->toplevel());
    buildEngineLine(paragraph, env);
    // Comes last because the collector reads the atoms of the line just built. The regions stop at
    // mirrorEndChar, which is passed separately from the end of the raw text.
    if (block && block->hasEventMirrors() && content)
        collectMirrorRegions(beginChar, mirrorEndChar, previous, env);
}

// The second half of making a line, to be called after initLine. A reused line must lose its old
// children before the graphics are placed, or the new ones would be removed with them.
void TextLineObject::finishLine(bool reused, razuvez::MethodEnv* env)
{
    if (reused)
        removeAllChildren(env);
    placeInlineGraphics(this, 0, 0, env);
}

void TextLineObject::takeCreationRecord(const LineCreationRecord& record)
{
    m_unjustifiedTextWidth = record.unjustifiedWidth / kUnit;
    m_textWidth = record.textWidth / kUnit;
    m_nextLineStartUnit = record.nextLineStartUnit;
    m_hasTabs = record.hasTabs;
    m_endUnit = record.endUnit;
    m_carryFlag = record.carryFlag;
    // The cached atom belongs to the earlier content and must not answer for the new one.
    m_atom = AtomData{};
}

// Computes the box in twentieths of a pixel around the baseline origin, then turns it in quarter
// steps.
void TextLineObject::computeLogicalBounds()
{
    const double ascent = m_baselines[6] / kUnit;
    const double descent = -m_baselines[7] / kUnit;
    // The box is rounded outwards so it does not cut into the text. An ascent of 10 gives top =
    // -200, a descent of 2.5 gives bottom = 50, and a width of 100.01 gives right = 2001.
    const int32_t top = int32_t(std::floor(-ascent * 20));
    const int32_t bottom = int32_t(std::ceil(descent * 20));
    const int32_t right = int32_t(std::ceil(m_textWidth * 20));
    // Ordering the ends keeps the box proper even if the width is negative.
    const int32_t low = std::min(0, right);
    const int32_t high = std::max(0, right);
    SRECT& b = m_state.logicalBounds;
    // The mask folds the rotation to 0 to 3. With top -200, bottom 50 and right 2001, case 1 gives
    // x -200 to 50 and y -2001 to 0, case 2 gives x -2001 to 0 and y -50 to 200, and the last
    // gives x -50 to 200 and y 0 to 2001.
    switch (m_lineRotation & 3) {
    case 0:
        b.xmin = low, b.xmax = high, b.ymin = std::min(top, bottom), b.ymax = std::max(top, bottom);
        break;
    case 1:
        b.xmin = std::min(top, bottom), b.xmax = std::max(top, bottom), b.ymin = -high, b.ymax = -low;
        break;
    case 2:
        b.xmin = -high, b.xmax = -low, b.ymin = std::min(-top, -bottom), b.ymax = std::max(-top, -bottom);
        break;
    default:
        b.xmin = std::min(-top, -bottom), b.xmax = std::max(-top, -bottom), b.ymin = low, b.ymax = high;
        break;
    }
}

void TextLineObject::attachDisplayNode(razuvez::MethodEnv* env)
{
    PlayerVmCore* core = PlayerToplevel::from(env->toplevel())->playerCore();
    ScriptMovie* movie = core->callingScriptMovie();
    // Without a calling movie the line stays without a node and m_display stays null, which the
    // other methods allow for.
    if (!movie)
        return;
    SCharacter* record = movie->scriptTextLineCharacter();
    if (!record)
        FontEngineHost::raiseEngineError(kInternalEngineStatus, env->toplevel());
    SObject* node = core->createDisplayObjectForClass(this, record, nullptr);
    if (!node)
        return;
    bindDisplayNode(node);
    // The display part gets the address of m_state, so it works from the struct that initLine
    // fills.
    m_display = TextLineDisplayObject::attach(*node, &m_state);
}

// A reused line starts over as a fresh one; its children go later, in
// finishLine, outside the text-engine lock.
void TextLineObject::resetReusedLine(razuvez::MethodEnv* env)
{
    using Player = CorePlayer;
    // The node can be missing; the property setters below run regardless, and direct work on the
    // node is guarded.
    SObject* node = displayNode();
    if (node) {
        if (m_display)
            m_display->showLine(&m_state);
        node->setDirty(SObject::kChanged);
        node->setCacheTarget(nullptr);
    }
    setAccessibilityProperties(this, nullptr, env);
    setScale<Player::kPropertyAlpha>(this, 1, env);
    // Script reaches neither blend modes nor scale-9 grids yet: the node's own.
    if (node)
        node->setBlendModeCode(AuxiliaryFields::kBlendNormal);
    setMask(this, nullptr, env);
    setNumber<Player::kPropertyRotation>(this, 0, env);
    if (node)
        node->setScale9Grid(SRECT{});
    setScale<Player::kPropertyXScale>(this, 1, env);
    setScale<Player::kPropertyYScale>(this, 1, env);
    if (node) {
        // Rotation and scales are already back to their defaults, but setting the whole matrix
        // also clears anything they do not cover.
        MATRIX identity;
        MATRIX::setIdentity(identity, node->player());
        node->setMatrix(identity);
        node->setColorTransform(ColorTransform{});
    }
    setVisible(this, true, env);
    setNumber<Player::kPropertyX>(this, 0, env);
    setNumber<Player::kPropertyY>(this, 0, env);
    // Assigned directly, so the block is not told and no rule on script changes applies; an
    // invalid line can become valid again this way.
    m_validity = LineValidity::kValid;
    TVgc::GC::writeBarrierRC(gc(), this, &m_mirrorRegions, nullptr);
}

// As many removals as there are children: one that removeChildAt leaves in
// place (a child without a script object of its own) must not spin for ever.
void TextLineObject::removeAllChildren(razuvez::MethodEnv* env)
{
    // The count is taken once, before the loop. Index 0 is right each time because the remaining
    // children move down.
    for (int32_t left = numChildren(this, env); left > 0; --left)
        removeChildAt(this, 0, env);
}

void TextLineObject::clearGraphics() { m_graphics.clear(); }

void TextLineObject::destroyEngineLine()
{
    // The collector may sweep the line after the last player took the
    // host; the lasting client frees the same memory.
    m_state.engineLine = nullptr;
    if (m_engineLine)
        fontengine::freeRecording(FontEngineHost::lastingClient(), m_engineLine);
    m_engineLine = nullptr;
}

// Goes through the script class's constructor; the first entry is the class and is not counted, so
// five entries carry four arguments.
razuvez::VmObject* TextLineObject::newRectangle(razuvez::MethodEnv* env, double x, double y, double width,
                                               double height)
{
    razuvez::VmObject* rectangleClass = PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_geom_Rectangle);
    razuvez::VmCore* core = env->core();
    razuvez::Atom argv[5] = {rectangleClass->toAtom(), core->atomFromDouble(x), core->atomFromDouble(y),
                             core->atomFromDouble(width), core->atomFromDouble(height)};
    return razuvez::atomObject(rectangleClass->construct(4, argv));
}

// ---- Validity -----------------------------------------------------------------------

void TextLineObject::setValidityInternal(LineValidity validity, bool notify, razuvez::MethodEnv* env)
{
    // The new value is in place before graphics are moved or the block is told, so both see it.
    m_validity = validity;
    if (validity == LineValidity::kStatic) {
        setTextBlock(nullptr);
        placeInlineGraphics(this, 0, 0, env);
    }
    // A line that has just become STATIC has no block any more, so in that case there is nobody to
    // tell.
    if (notify && m_textBlock)
        m_textBlock->markFirstInvalidLineStale();
}

razuvez::String* TextLineObject::getValidity(TextLineObject* self, razuvez::MethodEnv* env)
{
    return lineValidityName(self->m_validity, env->core());
}

void TextLineObject::setValidity(TextLineObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    const auto wanted = LineValidity(engineCodeOf(value, kValidity, env));
    // Setting the current value again does nothing, so even STATIC to STATIC passes without an
    // error.
    if (wanted == self->m_validity)
        return;
    // For example, asking an invalid line to become "valid" is refused and throws, leaving the
    // line unchanged.
    if (!acceptsChange(self->m_validity, wanted))
        env->toplevel()->throwArgumentErrorCString(kErrNotAccepted, kValidity.property);
    self->setValidityInternal(wanted, true, env);
}

// ---- Natives: fields and metrics ----------------------------------------------------

razuvez::Atom TextLineObject::getUserData(TextLineObject* self, razuvez::MethodEnv*) { return self->m_userData; }

void TextLineObject::setUserDataNative(TextLineObject* self, razuvez::Atom value, razuvez::MethodEnv*)
{
    self->setUserData(value);
}

razuvez::Atom TextLineObject::getTextBlock(TextLineObject* self, razuvez::MethodEnv*)
{
    // The result is an atom, so a missing block has to be the null object atom; a STATIC line
    // answers this way.
    return self->m_textBlock ? self->m_textBlock->toAtom() : razuvez::nullObjectAtom;
}

razuvez::VmObject* TextLineObject::getNextLine(TextLineObject* self, razuvez::MethodEnv*) { return self->m_nextLine; }

razuvez::VmObject* TextLineObject::getPreviousLine(TextLineObject* self, razuvez::MethodEnv*)
{
    return self->m_previousLine;
}

razuvez::VmObject* TextLineObject::getMirrorRegions(TextLineObject* self, razuvez::MethodEnv*)
{
    // Null, not an empty vector, when no region was made for the line.
    return self->m_mirrorRegions;
}

bool TextLineObject::getHasGraphicElement(TextLineObject* self, razuvez::MethodEnv*)
{
    return !self->m_graphics.isEmpty();
}

bool TextLineObject::getHasTabs(TextLineObject* self, razuvez::MethodEnv*) { return self->m_hasTabs; }

int32_t TextLineObject::getTextBlockBeginIndex(TextLineObject* self, razuvez::MethodEnv*)
{
    return self->m_textBlockBeginIndex;
}

int32_t TextLineObject::getRawTextLength(TextLineObject* self, razuvez::MethodEnv*) { return self->m_rawTextLength; }

double TextLineObject::getSpecifiedWidth(TextLineObject* self, razuvez::MethodEnv*) { return self->m_specifiedWidth; }

double TextLineObject::getUnjustifiedTextWidth(TextLineObject* self, razuvez::MethodEnv*)
{
    return self->m_unjustifiedTextWidth;
}

double TextLineObject::getTextWidth(TextLineObject* self, razuvez::MethodEnv*) { return self->m_textWidth; }

int32_t TextLineObject::getAtomCount(TextLineObject* self, razuvez::MethodEnv*) { return self->m_atomCount; }

double TextLineObject::getAscent(TextLineObject* self, razuvez::MethodEnv*) { return self->m_baselines[6] / kUnit; }

// The raw descent is negative below the baseline, so the sign is turned to give script a positive
// size: -5120 becomes 2.5.
double TextLineObject::getDescent(TextLineObject* self, razuvez::MethodEnv*) { return -self->m_baselines[7] / kUnit; }

double TextLineObject::getTextHeight(TextLineObject* self, razuvez::MethodEnv* env)
{
    return getAscent(self, env) + getDescent(self, env);
}

double TextLineObject::getTotalAscent(TextLineObject* self, razuvez::MethodEnv*)
{
    // The larger of the two counts, not their sum: an ascent of 20480 and an extra of 24576 give
    // 12.
    return std::max(self->m_baselines[6], self->m_extraAscent) / kUnit;
}

double TextLineObject::getTotalDescent(TextLineObject* self, razuvez::MethodEnv*)
{
    // The extra descent has the same downward-negative sign as the baseline value, so both are
    // negated before the larger is taken: -5120 and -8192 give 4.
    return std::max(-self->m_baselines[7], -self->m_extraDescent) / kUnit;
}

double TextLineObject::getTotalHeight(TextLineObject* self, razuvez::MethodEnv* env)
{
    return getTotalAscent(self, env) + getTotalDescent(self, env);
}

double TextLineObject::getBaselinePosition(TextLineObject* self, razuvez::String* baseline, razuvez::MethodEnv* env)
{
    // Raw values grow upwards and script's y grows downwards, hence the sign: a raw 4096 is
    // reported as -2.
    return -self->m_baselines[engineCodeOf(baseline, kBaseline, env)] / kUnit;
}

} // namespace coreplayer::api

namespace coreplayer::api {

// The source borrows the engine line and its callback captures this line and env, so it must be
// used up while all of them are alive; dump does so at once.
TextLineDumpSource TextLineObject::dumpSource(razuvez::MethodEnv* env)
{
    TextLineDumpSource source;
    source.engineLine = m_engineLine;
    source.ascent = m_baselines[6];
    source.descent = m_baselines[7];
    source.rotation = m_lineRotation;
    // Finds a graphic by comparing its holder with each child in turn, and gives -1 when the
    // holder is not a child of this line.
    source.childIndexOfGraphic = [this, env](void* element) {
        auto* holder = static_cast<DisplayObjectObject*>(static_cast<GraphicElementObject*>(element)->holder());
        for (int32_t i = 0; i < numChildren(this, env); ++i) {
            if (childAtIndex(this, i, env) == holder)
                return i;
        }
        return -1;
    };
    return source;
}

razuvez::String* TextLineObject::dump(TextLineObject* self, razuvez::MethodEnv* env)
{
    // A line in any other state, STATIC included, gives script null instead of a document.
    if (self->m_validity != LineValidity::kValid)
        return nullptr;
    const std::string document = TextEngineDumpWriter::lineDocument(self->dumpSource(env));
    return env->core()->newStringFromUtf8(document.data(), int32_t(document.size()));
}

} // namespace coreplayer::api

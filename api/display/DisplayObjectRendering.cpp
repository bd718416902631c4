// How a display object is drawn rather than where: its filters, caching,
// background, scrolling, blending, grid and transform, written into the
// node and its bitmap cache record, from which the renderer draws. Every
// write marks the node so that the next frame draws it again.

#include <cstdint>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "api/display/DisplayObjectObject.h"
#include "api/display/TransformObject.h"
#include "api/filters/BitmapFilterObject.h"
#include "api/filters/ShaderFilterObject.h"
#include "api/filters/shader/ShaderObject.h"
#include "api/geom/MatrixObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/swf/FilterList.h"
#include "player/display/Scale9Mapping.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// 2004 answers a grid or cache matrix that cannot be used, 2005 a list element that is not a
// filter, 2007 a null argument and 2008 a blend mode name outside the table below.
constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrWrongType = 2005;
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrNotAcceptedValue = 2008;

// By code: "opaque" is 0, which reads back as no mode.
constexpr const char* kBlendModeNames[] = {"opaque",     "normal",   "layer",  "multiply", "screen",  "lighten",
                                           "darken",     "difference", "add",  "subtract", "invert",  "alpha",
                                           "erase",      "overlay",  "hardlight", "shader"};

// Null when the node, its cache target or the target's bitmap cache is absent, so callers test
// once. It does not make a cache, which lets a getter ask without giving the node one; setters
// that need one call ensureCacheTarget.
BitmapCacheTarget* bitmapCacheOf(const SObject* node)
{
    RenderTarget* target = node ? node->aux().cacheTarget : nullptr;
    return target ? target->bitmapCache() : nullptr;
}

void setCacheFlag(RenderTarget& cache, uint32_t flag, bool on)
{
    const uint32_t flags = cache.cacheFlags();
    // Touches only the given bit: with flags 5 and flag 4, off gives 1 and on leaves 5.
    // setCacheAsBitmap relies on an unchanged word to spot a repeated assignment.
    cache.setCacheFlags(on ? flags | flag : flags & ~flag);
}

razuvez::VmObject* newRectangle(razuvez::MethodEnv* env, double x, double y, double width, double height)
{
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(RectangleObject::construct(frame, x, y, width, height));
}

[[noreturn]] void throwNullArgument(razuvez::MethodEnv* env, const char* name)
{
    env->toplevel()->throwTypeErrorArg(kErrNullArgument, env->core()->newStringLatin1CString(name));
}

// The grid lays the object out when it lies within the object's content
// under a plain, invertible matrix.
bool scale9LaysOut(const SObject& node)
{
    // The mapping is given no grid of its own and works from the node, so a new grid has to be
    // stored there before this is asked.
    Scale9Mapping mapping;
    MATRIX identity;
    MATRIX::setIdentity(identity, node.player());
    mapping.init(node.player(), identity);
    return mapping.compute(node);
}

} // namespace

// Builds a new array on each call, empty rather than null when there is no cache. Adding to it or
// removing from it leaves the node's list alone until the array is assigned back through
// setFilters.
razuvez::ArrayObject* DisplayObjectObject::getFilters(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* filters = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    BitmapCacheTarget* cache = bitmapCacheOf(self->m_node);
    if (!cache)
        return filters;
    // A placement's list is read the first time it is needed.
    cache->takeFilters();
    for (const BitmapFilter* filter = cache->filterList().head(); filter; filter = filter->nextFilter())
        filters->setByIndex(filters->getLengthProperty(), BitmapFilterObject::mirror(env->toplevel(), *filter));
    return filters;
}

// The list replaces whatever the placement gave, which the cache then no
// longer reads.
void DisplayObjectObject::setFilters(DisplayObjectObject* self, razuvez::ArrayObject* filters,
                                     razuvez::MethodEnv* env)
{
    SObject* node = self->m_node;
    // Null on a node without a cache target has nothing to clear, so no target is made for it. An
    // empty array does not take this exit and does make one.
    if (!node || (!filters && !node->aux().cacheTarget))
        return;
    RenderTarget& target = node->ensureCacheTarget();
    BitmapCacheTarget* cache = target.bitmapCache();
    // The loop below only appends, so the target's list and the cache's own are both emptied
    // first; otherwise old filters would stay ahead of the new ones.
    target.setFilters(FilterList());
    target.clearFiltersChanged();
    if (cache)
        cache->filterList().clear();
    const uint32_t count = filters ? filters->getLengthProperty() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        BitmapFilterObject* filter = BitmapFilterObject::fromAtom(filters->getByIndex(i), env->toplevel());
        if (!filter) {
            razuvez::VmCore* core = env->core();
            env->toplevel()->throwArgumentErrorArgs(kErrWrongType, core->internCString("0"),
                                                    core->internCString("Filter"));
        }
        // Preparing comes before cloning, so that the clone is made from the prepared filter. The
        // cache is given a clone, not the script object's own core, so a later change to the
        // script's filter needs a new assignment to show.
        filter->prepareForUse(env);
        if (cache)
            cache->filterList().append(filter->filterCore().clone());
    }
    node->player()->gpu().cachesInUse = true;
    // The flag follows the list as it now stands: null or an empty array turns it off, one filter
    // or more turns it on.
    setCacheFlag(target, RenderTarget::kFilters, cache && !cache->filterList().empty());
    if (cache)
        cache->setState(BitmapCacheTarget::kForceRedraw, true);
    target.setRedraw(true);
    node->setDirty(SObject::kChanged);
}

bool DisplayObjectObject::getCacheAsBitmap(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    return self->m_node && self->m_node->cacheAsBitmapProperty();
}

void DisplayObjectObject::setCacheAsBitmap(DisplayObjectObject* self, bool on, razuvez::MethodEnv*)
{
    SObject* node = self->m_node;
    if (!node || (!on && !node->aux().cacheTarget))
        return;
    RenderTarget& cache = node->ensureCacheTarget();
    if (on)
        node->player()->gpu().cachesInUse = true;
    // Comparing the flag word before and after lets a repeated assignment pass without marking the
    // node or its cache for another draw.
    const uint32_t before = cache.cacheFlags();
    setCacheFlag(cache, RenderTarget::kCacheAsBitmap, on);
    if (cache.cacheFlags() != before) {
        node->setDirty(SObject::kChanged);
        cache.setRedraw(true);
    }
}

razuvez::Atom DisplayObjectObject::getOpaqueBackground(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    const BitmapCacheTarget* cache = bitmapCacheOf(self->m_node);
    if (!cache || !cache->opaque())
        return razuvez::nullObjectAtom;
    return razuvez::VmCore::atomFromUint32(cache->parameters().backgroundColor & 0xffffff);
}

void DisplayObjectObject::setOpaqueBackground(DisplayObjectObject* self, razuvez::Atom colour, razuvez::MethodEnv* env)
{
    SObject* node = self->m_node;
    if (!node)
        return;
    RenderTarget* cache = node->aux().cacheTarget;
    // Null or undefined only drops the flag and leaves the stored colour, while 0 is a number like
    // any other and sets an opaque black.
    if (razuvez::isNullOrUndefined(colour)) {
        if (cache)
            setCacheFlag(*cache, RenderTarget::kOpaqueBackground, false);
    } else {
        // The conversion comes first, so one that throws leaves the cache and its flag untouched.
        // The top byte is masked off below: 0xFF336699 is stored as 0x336699.
        const uint32_t value = env->core()->convertToUint32(colour);
        cache = &node->ensureCacheTarget();
        setCacheFlag(*cache, RenderTarget::kOpaqueBackground, true);
        node->player()->gpu().cachesInUse = true;
        if (BitmapCacheTarget* bitmapCache = cache->bitmapCache())
            bitmapCache->setBackgroundColor(value & 0xffffff);
    }
    node->setDirty(SObject::kChanged);
    if (cache)
        cache->setRedraw(true);
}

razuvez::VmObject* DisplayObjectObject::getScrollRect(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    const BitmapCacheTarget* cache = bitmapCacheOf(self->m_node);
    if (!cache || !(cache->cacheFlags() & RenderTarget::kScrollRect))
        return nullptr;
    // The area is kept in twentieths of a pixel. setScrollRect stores whole pixels times 20, so
    // its scrollX of 200 divides back to 10 with no remainder.
    const BitmapCacheTarget::CacheParameters area = cache->parameters();
    return newRectangle(env, area.scrollX / 20, area.scrollY / 20, area.scrollWidth / 20, area.scrollHeight / 20);
}

void DisplayObjectObject::setScrollRect(DisplayObjectObject* self, RectangleObject* rect, razuvez::MethodEnv*)
{
    SObject* node = self->m_node;
    if (!node)
        return;
    RenderTarget* cache = node->aux().cacheTarget;
    const bool scrolled = cache && (cache->cacheFlags() & RenderTarget::kScrollRect);
    if (rect) {
        const SRECT pixels = rect->toIntegerRect();
        cache = &node->ensureCacheTarget();
        BitmapCacheTarget* bitmapCache = cache->bitmapCache();
        if (bitmapCache) {
            BitmapCacheTarget::CacheParameters area = bitmapCache->parameters();
            // A rectangle whose far edge lies before its near edge gets size 0, not a negative
            // one: xmin 50 and xmax 30 give (50 - 50) * 20 = 0, while 10 and 110 give 2000.
            const int32_t width = (std::max(pixels.xmax, pixels.xmin) - pixels.xmin) * 20;
            const int32_t height = (std::max(pixels.ymax, pixels.ymin) - pixels.ymin) * 20;
            // A pure scroll asks for no redraw of the cache: moving a 100 by 50 area from y 0 to y
            // 10 leaves its size at 2000 by 1000. The test has to run before the new size
            // overwrites the old one in area.
            if (!scrolled || width != area.scrollWidth || height != area.scrollHeight)
                cache->setRedraw(true);
            area.scrollX = pixels.xmin * 20;
            area.scrollY = pixels.ymin * 20;
            area.scrollWidth = width;
            area.scrollHeight = height;
            bitmapCache->setParameters(area);
        }
        setCacheFlag(*cache, RenderTarget::kScrollRect, true);
        node->player()->gpu().cachesInUse = true;
    } else if (scrolled) {
        setCacheFlag(*cache, RenderTarget::kScrollRect, false);
        cache->setRedraw(true);
    }
    node->setDirty(SObject::kChanged);
}

razuvez::String* DisplayObjectObject::getBlendMode(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_node)
        return nullptr;
    const uint8_t code = self->m_node->aux().blendMode;
    // Code 0 and codes past the table read as null; 1 gives "normal" and 15 gives "shader".
    if (code < 1 || code >= std::size(kBlendModeNames))
        return nullptr;
    return env->core()->internCString(kBlendModeNames[code]);
}

int32_t DisplayObjectObject::blendModeCode(razuvez::VmCore* core, razuvez::String* name)
{
    // Interning gives equal texts one String, so comparing pointers compares the names, case
    // included. The position in the table is the code: "multiply" gives 3, and an unknown name
    // gives -1.
    razuvez::String* interned = core->internStringObject(name);
    const auto* found = std::find_if(std::begin(kBlendModeNames), std::end(kBlendModeNames),
                                     [&](const char* mode) { return interned == core->internCString(mode); });
    return found == std::end(kBlendModeNames) ? -1 : int32_t(found - std::begin(kBlendModeNames));
}

void DisplayObjectObject::setBlendMode(DisplayObjectObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    if (!name)
        throwNullArgument(env, "blendMode");
    const int32_t found = blendModeCode(env->core(), name);
    if (found < 0)
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "blendMode");
    SObject* node = self->m_node;
    if (!node)
        return;
    const auto code = uint8_t(found);
    if (node->aux().blendMode != code) {
        node->setBlendModeCode(code);
        node->setDirty(SObject::kChanged);
    }
}

void DisplayObjectObject::setBlendShader(DisplayObjectObject* self, razuvez::Atom shader, razuvez::MethodEnv* env)
{
    if (razuvez::isNullOrUndefined(shader))
        throwNullArgument(env, "blendShader");
    if (!razuvez::isObjectAtom(shader) || !ShaderFilterObject::hasByteCode(shader, env))
        throwNullArgument(env, "data");
    SObject* node = self->m_node;
    if (!node)
        return;
    // The field is written through the barrier so that the collector and its reference counts
    // learn of the store; a plain assignment would hide it from them.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_blendShader, razuvez::atomObject(shader));
    // The earlier program goes first, so when no new one can be made the node is left without a
    // blend program, and its blend mode stays as it was.
    node->setBlendShader(nullptr);
    // Only a test's supplier gives a program: this player reads no byte code.
    std::unique_ptr<ShaderRunContext> context =
        ShaderRunContext::create(ShaderObject::buildProgramOf(shader, ShaderUse::kBlend, env->toplevel()).program, true);
    if (!context)
        return;
    node->setBlendShader(std::move(context));
    node->setDirty(SObject::kChanged);
    setBlendMode(self, env->core()->internCString("shader"), env);
}

razuvez::Atom DisplayObjectObject::getTransform(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    return TransformObject::construct(env, self);
}

// Takes the matrix and colour transform from the node behind the transform object, as they stand
// at the time of the call. A transform without a node changes nothing. The argument check has to
// come first, since the transform is dereferenced right after it.
void DisplayObjectObject::setTransform(DisplayObjectObject* self, TransformObject* transform, razuvez::MethodEnv* env)
{
    requireArgument(transform, "transform", env);
    SObject* node = self->m_node;
    const SObject* source = transform->displayObjectNode();
    if (!node || !source)
        return;
    node->setMatrix(source->matrix());
    node->setColorTransform(source->aux().colorTransform);
    node->setDirty(SObject::kChanged);
}

razuvez::VmObject* DisplayObjectObject::getScale9Grid(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_node)
        return nullptr;
    const SRECT& grid = self->m_node->aux().scale9Grid;
    if (grid.isEmpty())
        return nullptr;
    return newRectangle(env, grid.xmin / 20, grid.ymin / 20, (grid.xmax - grid.xmin) / 20,
                        (grid.ymax - grid.ymin) / 20);
}

void DisplayObjectObject::setScale9Grid(DisplayObjectObject* self, RectangleObject* grid, razuvez::MethodEnv* env)
{
    SObject* node = self->m_node;
    if (!node)
        return;
    SRECT twips;
    if (grid) {
        // SRECT takes both x edges and then both y edges. A far edge is summed before it is
        // rounded, so two roundings do not add up: x 0.02 and width 0.02 give edges 0 and 1, where
        // rounding the width by itself would give 0.
        twips = SRECT{int32_t(std::lrint(grid->x() * 20)), int32_t(std::lrint((grid->x() + grid->width()) * 20)),
                      int32_t(std::lrint(grid->y() * 20)), int32_t(std::lrint((grid->y() + grid->height()) * 20))};
    }
    node->setScale9Grid(twips);
    node->setDirty(SObject::kChanged);
    // The check reads the node, so the grid is already stored when it runs, and it stays stored
    // when the error is thrown. A null grid skips the check.
    if (grid && !scale9LaysOut(*node))
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

razuvez::VmObject* DisplayObjectObject::getCacheAsBitmapMatrix(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    const MATRIX* matrix = self->m_node ? self->m_node->aux().cacheAsBitmapMatrix : nullptr;
    if (!matrix)
        return nullptr;
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(MatrixObject::construct(frame, MatrixObject::valuesOf(*matrix)));
}

void DisplayObjectObject::setCacheAsBitmapMatrix(DisplayObjectObject* self, MatrixObject* matrix,
                                                 razuvez::MethodEnv* env)
{
    SObject* node = self->m_node;
    if (!node)
        return;
    if (!matrix) {
        node->setCacheAsBitmapMatrix(nullptr);
        return;
    }
    const MATRIX stored = matrix->toNative(node->player());
    MATRIX inverse;
    // The inverse serves only as a test, and its value is not used. A matrix with a 2, b 4, c 1
    // and d 2 has the determinant 2 * 2 - 4 * 1 = 0 and fails it. An earlier matrix is dropped
    // before the throw, because the throw does not come back here.
    if (!MATRIX::invert(stored, inverse, node->player())) {
        node->setCacheAsBitmapMatrix(nullptr);
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
    }
    node->setCacheAsBitmapMatrix(&stored);
}

} // namespace coreplayer::api

#pragma once

// The native object behind a script bitmap data. Its pixels live in a
// 32-bit platform surface locked for the object's whole life, so that pixel
// work runs on a fixed address and stride without lock calls. One made from
// a movie's bitmap character only shares that character's core until it is
// first written or drawn into. While a script object holds it, its surfaces
// are reported to the collector as dependent memory. It lives as long as
// anybody holds it: its creator (the count starts at 1) and every binding
// of a display object or fill that shows it.

#include <cstdint>
#include <unordered_set>

#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"
#include "player/render/bitmap/HardenedField.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

class BitmapFillBinding;
class CorePlayer;
class PlatformBitmap;
class SObject;
class SecurityContext;
class SharedCoreHandle;
struct ColorTransform;
struct MATRIX;
struct SCharacter;

class BitmapDataCore : public SBitmapCore {
public:
    // The collector's dependent-memory kind the surfaces are reported under.
    static constexpr int kDependentMemoryKind = 2;
    // What the surfaces ask of the platform: CPU-addressable pixels
    // (0x100), kept whole (0x10000), and the newer script API's bit.
    static constexpr uint32_t kSurfaceFlags = 0x10100;
    static constexpr uint32_t kCloneSurfaceFlags = 0x100;
    static constexpr uint32_t kNewerApiFlag = 0x1;
    static constexpr uint32_t kGpuCopyFlags = 0x400;
    // Accounting categories of the bitmap cache.
    static constexpr int32_t kSurfaceCategory = 3;
    static constexpr int32_t kScaledSurfaceCategory = 6;
    static constexpr int32_t kCloneCategory = 7;

    // No surface and no holders.
    explicit BitmapDataCore(CorePlayer& player);
    // A surface of the size when the player allows it, filled with
    // fillColour (alpha forced to 255 when opaque, premultiplied by its own
    // alpha when transparent); otherwise no surface, and the script side
    // reports it.
    BitmapDataCore(CorePlayer& player, int32_t width, int32_t height, bool transparent, uint32_t fillColour,
                   bool newerApi);
    // Shares a bitmap character's core until the first write; any other
    // kind of character leaves the object empty.
    BitmapDataCore(CorePlayer& player, SCharacter& character);
    // A copy of the source's pixels in a surface of its own, or a second
    // sharer of the source's character core.
    BitmapDataCore(CorePlayer& player, BitmapDataCore& source, bool newerApi);
    ~BitmapDataCore() override;

    CorePlayer& player() const { return m_player; }

    // From the surface, else from the shared core, else 0.
    int32_t getWidth() const;
    int32_t getHeight() const;
    // True with an own valid surface, or a shared core that can be built.
    bool hasValidSurface() const;
    // Only the platform format of the surface says so once it exists.
    bool transparent() const;
    // Sharing a character's core, with no surface of its own yet.
    bool sharesCharacterCore() const { return m_sharedCore != nullptr; }
    SharedCoreHandle* sharedCore() const { return m_sharedCore; }

    // Gives the object its own surface from the shared core and tells the
    // bindings; every operation that writes pixels calls it first.
    void syncToPlatformBitmap();
    // age: let the shared core's pixels go unless it was used recently
    // (force: at once); then stop sharing it.
    void releaseSharedCore(bool age, bool force);
    // The pixels of rect changed: drops what was derived from them and,
    // unless suppressed, tells the display objects and fills showing them.
    void invalidateRect(const SRECT& rect, bool refreshGpu);
    // Between the script's lock and unlock changes reach nobody.
    void setSuppressInvalidate(bool suppress) { m_suppressInvalidate = suppress; }
    bool suppressInvalidate() const { return m_suppressInvalidate; }
    // Lets go of every pixel; the object stays, empty.
    void dispose();
    void scroll(int32_t dx, int32_t dy);

    // Straight ARGB of a pixel; 0 outside the bitmap or without a surface.
    uint32_t getPixel32(int32_t x, int32_t y) const;
    // Stores straight ARGB (alpha forced to 255 when opaque) and reports the
    // pixel; outside the bitmap nothing happens.
    void setPixel32(int32_t x, int32_t y, uint32_t argb);
    // The same for a colour that keeps the pixel's present alpha.
    void setPixel(int32_t x, int32_t y, uint32_t rgb);

    // Operations with a second 32-bit surface, the rectangles clipped
    // against both; changed gets the destination rectangle they wrote.
    // Pixels of the source whose stored word under the mask compares with
    // the threshold under the mask by the operation (0 <, 1 >, 2 ==, 3 !=,
    // 4 <=, 5 >=, unsigned) get the colour word, the others the source
    // word with copySource; answers how many passed.
    int32_t threshold(PlatformBitmap& source, const SRECT& sourceRect, const SPOINT& destPoint, uint32_t threshold,
                      uint32_t colour, uint32_t mask, int32_t operation, bool copySource, SRECT& changed);
    // From this bitmap into the destination: each straight channel through
    // its table of 256 words (null keeps it), the four looked-up words summed.
    void paletteMap(PlatformBitmap& destination, const SRECT& sourceRect, const SPOINT& destPoint,
                    const uint32_t* red, const uint32_t* green, const uint32_t* blue, const uint32_t* alpha,
                    SRECT& changed);
    // Each straight channel (s x m + d x (256 - m)) / 256, alpha only into
    // a transparent bitmap.
    void merge(PlatformBitmap& source, const SRECT& sourceRect, const SPOINT& destPoint, uint32_t redMultiplier,
               uint32_t greenMultiplier, uint32_t blueMultiplier, uint32_t alphaMultiplier, SRECT& changed);
    // The source rectangle (either corner order) at destPoint, masked by
    // the mask's alpha at maskPoint when there is one, replacing the pixels
    // unless mergeAlpha. A copy within this bitmap that would read pixels it
    // already wrote goes through an untouched copy of the source; false
    // when that copy could not be made.
    bool copyPixelsFrom(BitmapDataCore& source, const SRECT& sourceRect, const SPOINT& destPoint, BitmapDataCore* mask,
                        const SPOINT& maskPoint, bool mergeAlpha, SRECT& changed);
    // One straight channel (1 red, 2 green, 4 blue, 8 alpha; another reads
    // 0) of the source replaces one of this bitmap's (another does nothing).
    void copyChannel(PlatformBitmap& source, const SRECT& sourceRect, const SPOINT& destPoint,
                     uint32_t sourceChannel, uint32_t destChannel, SRECT& changed);

    // ---- Hit tests and comparison (BitmapDataCoreComparison.cpp) -------------------

    // The bitmap placed with its top left at position. A point on its
    // closed rectangle hits an opaque bitmap; on a transparent one the
    // straight pixel under it must be above threshold << 24.
    bool hitTestPoint(uint32_t threshold, const SPOINT& position, const SPOINT& point) const;
    // The rectangle overlaps the bitmap where, on a transparent one, some
    // stored word is at least threshold << 24.
    bool hitTestRect(uint32_t threshold, const SPOINT& position, const SRECT& rect) const;
    // Two transparent bitmaps hit where a pair of overlapping pixels pass
    // both thresholds; two opaque ones where their rectangles overlap or
    // touch; a transparent one against an opaque one's rectangle.
    bool hitTestBitmap(const SPOINT& position, uint32_t threshold, const BitmapDataCore& other,
                       const SPOINT& otherPosition, uint32_t otherThreshold) const;
    // A new transparent core (its creator's count held by the caller) of
    // the differences, pixel by pixel; null when the two are equal or
    // cannot be compared.
    BitmapDataCore* compare(const BitmapDataCore& other) const;

    // ---- Drawing (BitmapDataCoreDrawing.cpp) ---------------------------------------

    // What a refused draw of a display object could not read: the access
    // verdict and the URL of the content, "unknown URL" when none names it
    // (the text lives as long as the content's security context). Nothing
    // in it needs destroying, as the script side raises with it on the stack.
    struct DrawRefusal {
        int32_t code = 0;
        const char* url = nullptr;
    };
    static constexpr int32_t kDrawRefused = -5;
    // More objects than this in a drawn subtree cannot have their state
    // kept (104 bytes each within 32 bits).
    static constexpr int64_t kMaxDrawnObjects = 41297762;

    // The source's pixels through matrix (a to d as they are, the
    // translation in twips) and the colour transform, blended onto this
    // bitmap's within clip (pixels) by the display objects' blend mode
    // code (normal: painted over) at the anti-aliasing factor; answers the
    // rectangle it changed, already reported.
    SRECT drawBitmapData(BitmapDataCore& source, const MATRIX& matrix, const ColorTransform& colour,
                         int32_t blendMode, const SRECT& clip, bool smoothing, int32_t factor);
    // The object and its subtree as the stage would draw them, the object
    // standing where matrix puts it, blended onto this bitmap's pixels as
    // one layer by the blend mode code within clip. quality: the anti-aliasing factor, -1 for the display
    // list's own; smoothing: bit 1 smooths bitmaps, bit 4 averages them
    // when drawn smaller. kDrawRefused, refusal filled, when the requester
    // may not read some object of the subtree; else 0.
    int32_t drawDisplayObject(const SecurityContext* requester, SObject& object, const MATRIX& matrix,
                              const ColorTransform& colour, int32_t blendMode, const SRECT& clip,
                              DrawRefusal& refusal, int32_t quality, uint32_t smoothing, bool linearLight);
    // How many objects the subtree holds when the requester may read each;
    // -1, refusal filled, at the first it may not. A loaded movie's root
    // answers to its Loader's record of the load, any other object to the
    // code that made its script object, else to its movie; an object whose
    // content comes from nowhere the player can name is refused too.
    static int64_t checkDrawAccess(const SecurityContext* requester, const SObject& object, DrawRefusal& refusal);
    // A resampled copy of the pixels at another size, kept while they do
    // not change; null when no surface can be made.
    PlatformBitmap* makeScaledSurface(int32_t width, int32_t height, bool smoothing);

    // A script object holding the core reports its memory; the report
    // follows the surfaces, sent only when the total changes.
    void setReportsMemory(bool reports);
    bool reportsMemory() const { return m_reportsMemory; }
    void updateMemoryReport();
    uint64_t reportedBytes() const { return m_reportedBytes; }

    // Every holder counts: a binding, or null for a holder without one
    // (the script object). The object deletes itself when the last goes.
    void addBinding(BitmapFillBinding* binding);
    void removeBinding(BitmapFillBinding* binding);
    int32_t refCount() const { return m_refCount; }
    const std::unordered_set<BitmapFillBinding*>& bindings() const { return m_bindings; }

    // Pixel (0, 0) of the surface and the row distance in pixels; null and
    // 0 without a surface. Row y starts at pixelWords() + y * stride().
    uint32_t* pixelWords() const { return m_pixels.get(); }
    int32_t stride() const { return m_stride.get(); }
    uint32_t* rowAddress(int32_t y) const { return m_pixels.get() + int64_t(y) * m_stride.get(); }
    PlatformBitmap* surface() const { return m_surface; }

    // A copy for the GPU renderer; null when the platform offers none, and
    // not asked again until the pixels change.
    PlatformBitmap* makeGpuCopy();
    PlatformBitmap* gpuCopy() const { return m_gpuCopy; }
    bool gpuCopyFailed() const { return m_gpuCopyFailed; }

private:
    // A 32-bit surface of the size and format through the platform, or null.
    PlatformBitmap* createSurface(int32_t width, int32_t height, uint32_t format, uint32_t flags);
    // Locks the surface for good, accounts it and takes its address; a
    // surface that is not valid is destroyed and false answered.
    bool adoptSurface(PlatformBitmap* surface, int32_t category);
    void makeSurfaceFromCore(SBitmapCore& core);
    void copyCoreIntoSurface(SBitmapCore& core);
    void shareCharacterCore(SBitmapCore& core);
    void destroySurface();
    void destroyDerivedSurfaces();
    void markBindingsDirty(const SRECT* rect);
    void withdrawMemoryReport();
    void tellTelemetryUpdated();

    CorePlayer& m_player;
    PlatformBitmap* m_surface = nullptr;
    PlatformBitmap* m_scaledSurface = nullptr;
    bool m_scaledSurfaceValid = false;
    bool m_suppressInvalidate = false;
    bool m_reportsMemory = false;
    uint64_t m_reportedBytes = 0;
    std::unordered_set<BitmapFillBinding*> m_bindings;
    int32_t m_refCount = 0;
    SharedCoreHandle* m_sharedCore = nullptr;
    HardenedField<uint32_t*> m_pixels;
    HardenedField<int32_t> m_stride;
    bool m_gpuCopyFailed = false;
    PlatformBitmap* m_gpuCopy = nullptr;
};

} // namespace coreplayer

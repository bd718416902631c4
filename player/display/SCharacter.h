#pragma once

// The dictionary record of a character: its id, kind, the bytes of its
// definition and what its definition tag read beyond them. Records come from
// the system allocator and are freed by their movie, or by the display
// object that owns one.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class BitmapFillBinding;
class CachedGpuResource;
class CharacterFontFace;
class CharacterResourceCache;
class GpuResourceList;
class FontKerning;
class SBitmapCore;
class ScriptPlayer;
struct SoundData;
struct SwfDataBlock;

struct SCharacter {
    enum Kind : uint8_t {
        kShape = 0,
        kBitmap = 1,
        kButton = 2,
        kFont = 3,
        kStaticText = 4,
        kSound = 5,
        kSprite = 6,
        kMorphShape = 7,
        kEditText = 9,
        kVideo = 10,
        kBitmapWrapper = 12,
        kBinaryData = 13,
        kTextObject = 14,
        kImportPlaceholder = 96,
        kMovieRoot = 97,
        kStagePlaceholder = 98,
    };
    // Ids the runtime gives the records it makes itself, at the top of the
    // 16-bit range so that no movie's ids meet them.
    static constexpr uint16_t kRemovedId = 0xfff3;
    // The records of the bitmaps script makes, one for each; they never
    // enter a dictionary, so the button of the same id meets none of them.
    static constexpr uint16_t kScriptBitmapId = 0xfff6;
    // A movie's button of no records, which the buttons script makes
    // without a symbol show.
    static constexpr uint16_t kScriptButtonId = 0xfff6;
    static constexpr uint16_t kImageWrapperId = 0xfff4;
    static constexpr uint16_t kStagePlaceholderId = 0xfff5;
    static constexpr uint16_t kScriptVideoId = 0xfff7;
    // A movie's shape of the shapes script makes, empty until drawn into.
    static constexpr uint16_t kScriptShapeId = 0xfff8;
    // A movie's sprite of the display objects script makes without one.
    static constexpr uint16_t kScriptSpriteId = 0xfffa;
    // The edit text of the text fields script makes.
    static constexpr uint16_t kScriptTextId = 0xfff9;
    // The text object every text line of a movie shows.
    static constexpr uint16_t kScriptTextLineId = 0xfff1;
    static constexpr uint16_t kEmptyClipId = 0xfffc;
    static constexpr uint16_t kLoadedRootId = 0xfffd;
    static constexpr uint16_t kTimelineRootId = 0xfffe;
    static constexpr uint16_t kLegacyWrapperId = 0xffff;
    // The tag code of records that no tag defined.
    static constexpr uint16_t kRuntimeTagCode = 255;
    // charFlags: the display object that shows the record owns it.
    static constexpr uint8_t kOwnedByNode = 0x1;
    // A video stream's flags bit that hides it from newer content's child lists.
    static constexpr uint8_t kVideoHiddenFromChildList = 0x40;

    struct ButtonParts {
        const uint8_t* soundData = nullptr;
        int32_t soundDataLength = 0;
        const uint8_t* colorTransformData = nullptr;
        int32_t colorTransformDataLength = 0;
        uint8_t buttonFlags = 0;
    };
    struct TextParts {
        const uint8_t* textSettings = nullptr;
        int32_t textSettingsLength = 0;
    };
    // What the text code reads of a font beyond its glyph offset table,
    // which is the record's data.
    struct FontParts {
        // The body of its first DefineFontInfo tag after the font id: a copy
        // the record owns, since the tag's bytes need not outlive the movie
        // image. Null when none came.
        uint8_t* infoData = nullptr;
        int32_t infoDataLength = 0;
        // 13 or 62: the form of the last DefineFontInfo tag seen.
        uint16_t infoTagCode = 0;
        // DefineFont2 and 3: the tag's bytes after the font id (flags,
        // language, name); DefineFont4: its flags and name. In the image the
        // record holds.
        const uint8_t* body = nullptr;
        int32_t bodyLength = 0;
        // The layout's kerning pairs; null without any. Owned.
        FontKerning* kerning = nullptr;
        // DefineFont4: the font engine's face of the font data, made by the
        // text code on first use, even through a constant record. Owned.
        mutable CharacterFontFace* engineFace = nullptr;
        // 0 for DefineFont, whose count follows from its offset table.
        uint16_t glyphCount = 0;
        // The flags byte of DefineFont2 and 3, and of DefineFont4 (bold 1,
        // italic 2, font data present 4); 0 for DefineFont.
        uint8_t fontFlags = 0;
        uint8_t languageCode = 0;
    };
    struct SpriteParts {
        int32_t frameCount = 0;
        int32_t bodyLength = 0;
        // Bit 0: its DoInitAction has run.
        uint8_t spriteFlags = 0;
    };
    struct MorphParts {
        SRECT endBounds;
        SRECT endEdgeBounds;
        uint8_t morphFlags = 0;
    };
    // How a bitmap wrapper draws its bitmap.
    struct BitmapHolderParts {
        enum Snapping : uint8_t { kSnapNever = 0, kSnapAlways = 1, kSnapAuto = 2 };
        // Auto snaps a bitmap drawn one bitmap pixel per device pixel.
        uint8_t pixelSnapping = kSnapAuto;
        bool smoothing = false;
        // Fed frame by frame by a live source (a camera): its rectangle
        // keeps to whole device pixels.
        bool liveSource = false;
    };
    struct VideoParts {
        const uint8_t** frameData = nullptr;
        int32_t* frameLengths = nullptr;
        uint16_t frameCount = 0;
        int16_t lastFrame = -1;
        uint8_t codecId = 0;
        uint8_t videoFlags = 0;
    };

    // Releases the renderer resources cached on the record.
    ~SCharacter();

    // Frees what the record's kind allocated (video frame arrays, the
    // bitmap core and binding, a font's info copy); the bytes and the
    // record stay.
    void releaseKindData();
    // The pixels a bitmap record or wrapper draws: the script bitmap data
    // it is bound to, the record's own core, or the wrapped bitmap's.
    SBitmapCore* shownBitmap() const;
    // A sound record's playable record over its bytes, made on first use;
    // null when the bytes are too short. Channels playing it stop when the
    // kind data is released.
    const SoundData* definedSound();
    // Renderer resources shared by the character's instances, by a key of
    // the caller's choosing; each also joins the front of the renderer's
    // list. False when the resource cannot be stored: it stays the caller's
    // when the cache cannot be made, else it is deleted.
    bool cacheResource(GpuResourceList& list, int32_t key, CachedGpuResource* resource);
    // Null when nothing is cached under key; else marked as just used.
    CachedGpuResource* findCachedResource(int32_t key);
    // Deletes every cached resource and the cache, calling nobody back.
    void releaseCachedResources();
    // Records the runtime makes for its own nodes (wrappers, placeholders).
    static SCharacter* createRuntimeRecord(ScriptPlayer* movie, uint16_t id, Kind kind, uint16_t tagCode);
    // The record goes with its kind data, its cached resources and its
    // memory (a movie's record lets go of the movie's bytes first). The
    // same while the player shuts down, so that no teardown leaves a
    // record's bitmap or font face behind; each record is destroyed once,
    // by the movie or the display object that holds it.
    static void destroy(SCharacter* record);
    // A record of the same definition for the one display object that owns
    // it (kOwnedByNode): it shares the source's bytes, but neither its
    // cached resources, the kind data the source owns nor its class binding.
    static SCharacter* createPrivateCopy(const SCharacter& source);

    SCharacter* hashNext = nullptr;
    ScriptPlayer* movie = nullptr;
    uint16_t id = 0;
    uint8_t kind = kShape;
    uint16_t tagCode = 0;
    uint8_t charFlags = 0;
    SRECT bounds;
    SRECT edgeBounds;
    // The definition's bytes: in the movie image while dataBlock is held,
    // else a private copy the record owns (ownsData).
    const uint8_t* data = nullptr;
    int32_t dataLength = 0;
    int32_t filePosition = 0;
    SwfDataBlock* dataBlock = nullptr;
    bool ownsData = false;
    // An import placeholder's record in the exporting movie (null until it arrives).
    SCharacter* importTarget = nullptr;
    // A bitmap wrapper's bitmap record.
    SCharacter* wrappedBitmap = nullptr;
    // A bitmap wrapper's binding to the script bitmap data it shows, which
    // then carries how the pixels are drawn; owned by the record.
    BitmapFillBinding* bitmapBinding = nullptr;
    // The DefineScalingGrid body after the id.
    const uint8_t* scalingGrid = nullptr;
    int32_t scalingGridLength = 0;

    // Null until the first resource is cached.
    CharacterResourceCache* resourceCache = nullptr;

    // Per kind; only the parts of the record's kind mean anything.
    uint8_t shapeFlags = 0;
    SBitmapCore* bitmapCore = nullptr;
    SoundData* soundRecord = nullptr;
    ButtonParts button;
    TextParts text;
    FontParts font;
    SpriteParts sprite;
    MorphParts morph;
    BitmapHolderParts holder;
    VideoParts video;
};

} // namespace coreplayer

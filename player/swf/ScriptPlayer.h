#pragma once

// One loaded movie: the target of a URL stream, the owner of the movie's
// bytes and of its character dictionary, and its own main timeline. Chunks of
// the response arrive through receiveBytes; a movie is decompressed into one
// image that its timelines read while it grows.
//
// Sources: ScriptPlayer.cpp (construction, reset, release, small members),
// ScriptPlayerArrival.cpp (payload kinds and the sniff buffer),
// ScriptPlayerImage.cpp (the container, the header and frame counting),
// ScriptPlayerDictionary.cpp (characters and exports), ScriptPlayerLevels.cpp
// (the level chain and which movies own their code), ScriptPlayerImports.cpp
// (waiting for and completing imports from other movies).
//
// Movies are collector objects that hold other movies (root, host, imported
// movies): the player allocates them scanned, new (gc, kAllocFlags).

#include <cstdint>
#include <memory>

#include "player/core/player/ScriptAtom.h"
#include "player/core/util/ArrayList.h"
#include "player/core/util/HashTable.h"
#include "player/core/util/StringHashTable.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/swf/MovieScriptSide.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/GC.h"

namespace TVgc {
class TelemetryTarget;
}

namespace coreplayer {

class CorePlayer;
class HttpHeaders;
class LoaderLink;
class LocalPlaybackSource;
class MovieRootObject;
class PolicyCheckRequest;
class ScriptPlayerHandle;
class SecurityContext;
class Mp3StreamConverter;
class SoundTarget;
class SwfDecompressor;
class TagDispatchHost;
struct SCharacter;

class ScriptPlayer : public ScriptThread, public BitmapCharacterMovie {
public:
    enum LoadedDataKind : int32_t {
        kDataUnknown = 0,
        kDataMovie = 1,
        kDataJpeg = 2,
        kDataMp3Sound = 4,
        kDataMp3Stream = 8,
        kDataPng = 16,
        kDataGif = 32,
        kDataJpegXr = 64,
        kDataAtf = 256,
    };
    enum MovieLoadError : int16_t {
        kNoLoadError = 0,
        kBadHeader = -1,
        kOutOfMemory = -2,
        kDecompressionFailed = -4,
        kAttachmentRefused = -5,
    };
    enum RequestFlags : uint32_t {
        kRequestRootMovie = 0x8,
        kRequestStreamSound = 0x800,
        kRequestSoundObject = 0x1000,
    };
    static constexpr int32_t kAllFramesLoaded = 16000;
    static constexpr int32_t kDefaultSwfVersion = 38;
    // The reserved levels at the top of the range: movies there are not
    // content loaded into a level.
    static constexpr int32_t kFirstPlayerLevel = 0x7efffffd;
    static constexpr int32_t kLastPlayerLevel = 0x7effffff;
    static constexpr bool isReservedLevel(int32_t level)
    {
        return level >= kFirstPlayerLevel && level <= kLastPlayerLevel;
    }
    static constexpr int32_t kHeldDataMode = 4;
    static constexpr int32_t kBucketCount = 128;
    // Import placeholders followed before a lookup gives up: the nesting
    // limit of imports, so that movies importing from each other end.
    static constexpr int32_t kMaxImportSteps = 32;
    // The largest movie image made unless the player sets another limit.
    static constexpr int32_t kDefaultImageLimit = 256 * 1024 * 1024;
    // The security error a Loader gets for a refused attachment.
    static constexpr int32_t kAttachmentErrorId = 2190;
    static constexpr int32_t kAttachmentWarningId = 100;
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    explicit ScriptPlayer(CorePlayer* player);
    ~ScriptPlayer() override;

    // ---- Operations of the URL stream (ScriptPlayerArrival.cpp, ScriptPlayerImage.cpp)

    virtual bool isStreamDownloadSink() const { return false; }
    virtual void receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork);
    virtual void endOfStream();
    virtual bool isDebugInfoSink() const { return false; }
    virtual void setBytesTotal(int32_t total);
    // stopOut, when given, is set when the first-tag examination refuses or
    // replaces the movie.
    virtual void pushMovieData(const uint8_t* data, int32_t n, bool* stopOut, bool fromNetwork);
    // A successful completion while data is held is deferred until release.
    virtual void loadComplete(bool success, int32_t version);
    // The load ended with success (and was not deferred).
    bool loadedComplete() const { return m_loadedComplete; }

    void streamOpened();
    void beginHeldData(int32_t mode);
    void releaseHeldData(bool replay);
    // Width and height in whole pixels; false before the header or after an error.
    bool getMovieSize(int32_t& width, int32_t& height) const;

    // ---- Loading state --------------------------------------------------------

    CorePlayer* player() const { return m_player; }
    LoadedDataKind payloadKind() const { return m_payloadKind; }
    bool deliveryStopped() const { return m_deliveryStopped; }
    int32_t totalReceived() const { return m_totalReceived; }
    int32_t bytesTotal() const { return m_bytesTotal; }
    int32_t declaredLength() const { return m_declaredLength; }
    const uint8_t* image() const { return m_stream.data(); }
    SwfDataBlock* dataBlock() const { return m_stream.block(); }
    const uint8_t* sniffBuffer() const { return m_sniffBuffer; }
    int32_t sniffLength() const { return m_sniffLength; }
    int32_t sniffCapacity() const { return m_sniffCapacity; }
    bool opened() const { return m_opened; }
    bool completionDeferred() const { return m_completionDeferred; }
    void setRequestFlags(uint32_t flags) { m_requestFlags = flags; }
    uint32_t requestFlags() const { return m_requestFlags; }
    // The older engine's object a variables load goes to; undefined when none.
    ScriptAtom loadTarget() const { return m_loadTarget; }
    void setLoadTarget(ScriptAtom target);
    // A variables load keeps its bytes as they came (in the sniff buffer),
    // whatever they begin with: they are text for its target.
    bool keepsText() const { return !m_loadTarget.isUndefined(); }
    // The older engine's Sound object a sound file's load reports to;
    // undefined when none.
    ScriptAtom soundObject() const { return m_soundObject; }
    void setSoundObject(ScriptAtom sound);
    // A sound movie of a level: kept on the player's list of such movies
    // rather than its chain of loaded levels.
    bool levelBound() const { return m_levelBound; }
    void markLevelBound() { m_levelBound = true; }
    // Takes the headers (the old copy deleted).
    void setResponseHeaders(HttpHeaders* headers);
    const HttpHeaders* responseHeaders() const { return m_responseHeaders; }
    void setUrl(const char* url);
    const char* url() const { return m_url; }
    void setLoaderLink(LoaderLink* link) { m_loaderLink = link; }
    // The older engine's sound object a sound load reports its ID3 data to;
    // borrowed, null when none.
    void setSoundTarget(SoundTarget* target) { m_soundTarget = target; }
    SoundTarget* soundTarget() const { return m_soundTarget; }
    LoaderLink* loaderLink() const { return m_loaderLink; }
    void setTelemetry(TVgc::TelemetryTarget* telemetry) { m_telemetry = telemetry; }
    // Images declared longer than this are refused with kOutOfMemory before
    // anything is allocated; the sniff buffer reserves no more than this.
    void setImageLimit(int32_t limit) { m_imageLimit = limit; }
    int32_t imageLimit() const { return m_imageLimit; }

    bool headerParsed() const { return m_headerParsed; }
    const SRECT& frameRect() const { return m_frameRect; }
    double frameRate() const { return m_frameRate; }
    double frameInterval() const { return m_frameInterval; }
    int32_t firstTagOffset() const { return m_firstTagOffset; }
    int32_t framesLoaded() const { return m_framesLoaded; }
    bool caseSensitive() const { return m_caseSensitive; }
    // A movie that runs script 3 keeps its dictionary across a reset.
    bool runsScript3() const { return m_runsScript3; }
    void setRunsScript3(bool on) { m_runsScript3 = on; }
    // The FileAttributes flags word the loader took.
    uint32_t fileAttributes() const { return m_fileAttributes; }
    // The flags word of the image's first tag when that is a FileAttributes
    // tag with a whole word, else 0: what the loader takes.
    uint32_t leadingFileAttributes() const;
    void setFileAttributes(uint32_t flags) { m_fileAttributes = flags; }
    // A movie whose sounds are disabled starts none of its timelines' sounds.
    bool soundsDisabled() const { return m_soundsDisabled; }
    void setSoundsDisabled(bool on) { m_soundsDisabled = on; }
    // When a stream's pump last found its next tag still on its way (the
    // sound clock); whether that ever happened.
    bool streamStarved() const { return m_streamStarved; }
    int32_t streamStarvedAt() const { return m_streamStarvedAt; }
    void noteStreamStarved(int32_t now)
    {
        m_streamStarvedAt = now;
        m_streamStarved = true;
    }
    // Blocked by the platform's content hook: its tags wait for ever.
    bool contentBlocked() const { return m_contentBlocked; }
    void setContentBlocked(bool on) { m_contentBlocked = on; }
    // A level movie of a script Loader: runs its timeline to the end at
    // completion and decodes its code at SymbolClass.
    bool playToEndOnComplete() const { return m_playToEndOnComplete; }
    void setPlayToEndOnComplete(bool on) { m_playToEndOnComplete = on; }
    // The DebugID tag's identifier; null before one was read.
    const uint8_t* debugId() const { return m_hasDebugId ? m_debugId : nullptr; }
    void setDebugId(const uint8_t* id);
    // The decoder that read the movie's JPEGTables tag; null without one.
    JpegDecoder* jpegTablesDecoder() override { return m_jpegTables; }
    // Takes the decoder; the first one stays.
    void setJpegTablesDecoder(JpegDecoder* decoder) { m_jpegTables = decoder; }
    // The stream the tables decoder read, kept while the decoder names it.
    SwfStream& jpegTablesStream() { return m_jpegTablesStream; }
    // What the tag handlers ask of the player; the movie's timeline joins
    // its registry (the first movie, the player's own, at index 0).
    TagDispatchHost* tagHost() const { return m_tagHost; }
    void setTagHost(TagDispatchHost* host);
    // What the script core binds the movie's code through.
    MovieScriptSide& scriptSide() { return m_scriptSide; }
    // The sandbox of the movie's content, given by whoever loads it; null
    // until then.
    SecurityContext* securityContext() const { return m_securityContext; }
    // A context takes the display list of the first of its movies shown.
    void setSecurityContext(SecurityContext* context);
    void registerDisplayListWithContext();

    // ---- Movie links and versions (ScriptPlayer.cpp) --------------------------

    // The header's version; else the root display object's (below 6 read as
    // 0); else 38.
    int32_t swfVersion() const;
    int32_t headerVersion() const { return m_swfVersion; }
    // The script API version of the older engine's environment for a movie
    // of a SWF version: 0 below 10, one more per version, 29 past 37.
    static int32_t apiVersionForSwf(int32_t swfVersion);
    bool hasVersion8Ancestor() const;
    ScriptPlayer* rootMovie() const { return m_rootMovie; }
    void setRootMovie(ScriptPlayer* root) { m_rootMovie = root; }
    void setRootObject(MovieRootObject* object) { m_rootObject = object; }
    MovieRootObject* rootObject() const { return m_rootObject; }
    ScriptPlayerHandle* getHandle();

    // The microphone this movie plays back itself; the source clears the
    // slot when it lets the movie go.
    LocalPlaybackSource* loopbackSource() const { return static_cast<LocalPlaybackSource*>(m_loopbackSource); }
    void setLoopbackSource(LocalPlaybackSource* source) { m_loopbackSource = source; }
    void** loopbackSlot() { return &m_loopbackSource; }

    // Back to the state of a new movie; records that use the image get
    // private copies of their bytes first.
    void reset();
    // Teardown, once.
    void release();

    // ---- Level movies and code ownership (ScriptPlayerLevels.cpp) --------------

    // The player's chain of level movies starts at its root movie; whoever
    // loads a movie into a level appends it there.
    ScriptPlayer* nextLevelMovie() const { return m_nextLevelMovie; }
    void appendLevelMovie(ScriptPlayer* movie);
    // The player's list of level-bound sound movies uses the same link.
    void setNextLevelMovie(ScriptPlayer* movie);
    // Made by a script Loader or by a worker's start-up, which bind its
    // application domain themselves.
    bool startedByLoaderOrWorker() const { return m_startedByLoaderOrWorker; }
    void markStartedByLoaderOrWorker() { m_startedByLoaderOrWorker = true; }
    // A movie of a native extension: it owns its code wherever it sits.
    bool nativeExtensionMovie() const { return m_nativeExtensionMovie; }
    void markNativeExtensionMovie() { m_nativeExtensionMovie = true; }
    // The player's script core made the movie's domain.
    bool hasApplicationDomain() const;
    // A movie whose code is not its own: its code tags are not looked for
    // and it keeps no scene table. While a root movie is followed by a
    // content level every movie is one.
    bool isSecondaryMovie() const;

    // ---- Dictionary (ScriptPlayerDictionary.cpp) ------------------------------

    // Null when the id is taken.
    SCharacter* createCharacter(uint16_t id);
    // Import placeholders are followed to their record; null past a missing
    // target or after kMaxImportSteps placeholders.
    SCharacter* findCharacter(uint16_t id) const;
    // The record of the movie's own timeline, which its root display object
    // shows and its document class binds; made on first use.
    SCharacter* timelineRootCharacter();
    void removeCharacter(uint16_t id, bool destroy);
    SCharacter* removedCharacters() const { return m_removedCharacters; }
    // The record's bytes are those of the thread's stream from its position
    // to the tag end, and it holds the image for as long as it keeps them.
    void setCharacterData(ScriptThread& thread, SCharacter& record);
    // The same from another stream over the timeline's data.
    void setCharacterData(ScriptThread& thread, SwfStream& stream, SCharacter& record);
    // The name table of ExportAssets; the record stays the dictionary's.
    bool addExport(const char* name, SCharacter* record);
    void addImportedMovie(ScriptPlayer* movie);
    SCharacter* findExport(const char* name) const;

    // ---- Imports from other movies (ScriptPlayerImports.cpp) -------------------

    // An import tag read by the thread leaves the movie waiting for the
    // exporter loaded into the level; the tag's body (from its URL on) is
    // read again up to limit once the exporter is there.
    struct PendingImport {
        int32_t level = -1;
        int32_t position = 0;
        int32_t limit = 0;
        uint16_t tagCode = 0;
    };
    void beginImport(ScriptThread& thread, const PendingImport& pending);
    const PendingImport& pendingImport() const { return m_pendingImport; }
    bool importCheckPending() const { return m_importCheckPending; }
    // Whether the movie's tag steps may go on: no import is pending, or the
    // pending one could be completed now.
    bool importsReady();
    // The exporter has loaded: the import completes at once or once the
    // policy check between the two movies answers.
    void checkImport(ScriptPlayer* exporter);
    // Enters the imported records (doImport) or not, lets the held actions
    // go and ends the wait.
    void completeImport(ScriptPlayer* exporter, bool doImport);

    // ---- Fonts by name (ScriptPlayerFonts.cpp) --------------------------------

    // Style bits: 0x1 bold, 0x2 italic, 0x40 the third flag (a DefineFont2 or
    // 3 font's shift-JIS bit, a DefineFontInfo font's small-text bit).
    enum FontStyle : uint8_t { kFontBold = 0x1, kFontItalic = 0x2, kFontThirdFlag = 0x40 };
    // The first font under a name and style keeps it: false for a later one.
    bool registerFontName(const char* name, uint8_t style, SCharacter* font);
    // From version 9, a font missing in the style asked for is looked for in
    // the other styles (when allowed) and then in the movies imported from;
    // last, in a movie of script 3 code, among the fonts its script
    // registered, in the same order of styles.
    SCharacter* findFont(const char* name, uint8_t style, bool allowFallback) const;
    // DefineFont4 fonts, which classic text fields cannot show, have a table
    // of their own; only script's Font looks there.
    bool registerCffFontName(const char* name, uint8_t style, SCharacter* font);
    SCharacter* findCffFont(const char* name, uint8_t style) const;
    // The fonts of one table, in table order.
    using FontVisitor = void (*)(SCharacter* font, void* user);
    void forEachFont(bool cff, FontVisitor visit, void* user) const;
    // The movies this one imported from, in table order.
    using MovieVisitor = void (*)(ScriptPlayer* movie, void* user);
    void forEachImportedMovie(MovieVisitor visit, void* user) const;

    // What script's TextRenderer sets on the movie, made by the text code on
    // first use; the movie cannot name its type.
    class TextOptions {
    public:
        virtual ~TextOptions() = default;
    };
    std::unique_ptr<TextOptions>& textOptions() { return m_textOptions; }

protected:
    // Hooks of admission and completion: the first-tag examination may refuse
    // or replace the movie (answer true to stop); the code-import check may
    // refuse it; processLoadedData follows every chunk the movie takes.
    virtual bool examineFirstTag(bool* stopOut) { return false; }
    virtual bool checkCodeImport() { return true; }
    virtual void processLoadedData() {}

    // Appends to the sniff buffer; false (and the chunk dropped) when memory is short.
    bool bufferSniffBytes(const uint8_t* data, int32_t n);
    void freeSniffBuffer();
    void reportProgress(int32_t count);
    void addReceived(int32_t length);

    int32_t m_totalReceived = 0;
    int32_t m_bytesTotal = -1;
    uint8_t* m_sniffBuffer = nullptr;
    int32_t m_sniffLength = 0;
    int32_t m_sniffCapacity = 0;

private:
    // Arrival (ScriptPlayerArrival.cpp).
    bool isAttachment() const;
    void refuseAttachment();
    void examineSniffBuffer();
    bool isMp3Stream() const { return m_payloadKind == kDataMp3Stream; }
    bool isSoundRequest() const { return m_requestFlags & (kRequestStreamSound | kRequestSoundObject); }
    bool hasScriptLoader() const;
    void pushSniffedMovie(int32_t chunkLength);
    void receiveMovieChunk(const uint8_t* data, int32_t length);
    void pushEventSoundMovie();
    // The buffered bytes of a streamed MP3 become the next frames of its
    // movie at once.
    void convertMp3Stream();
    void holdChunk(const uint8_t* data, int32_t length);

    // The image (ScriptPlayerImage.cpp).
    // Bytes of a movie that no container header sizes (the MP3 stream
    // conversion's), appended as they come to an image that grows.
    void appendMovieBytes(const uint8_t* data, int32_t n);
    bool growImage(int32_t n);
    int32_t collectHeader(const uint8_t* data, int32_t n);
    bool acceptHeader();
    bool allocateImage();
    // False when the call must end (the player was told to abort).
    bool takeBody(const uint8_t* data, int32_t n);
    bool takeZlibBody(const uint8_t* data, int32_t n);
    void takeLzmaBody(const uint8_t* data, int32_t n);
    // Judges the compressed bytes a chunk consumed; true when they made the
    // player abort.
    bool sniffCwsText(const uint8_t* input, int32_t consumed);
    void parseMovieHeader();
    void readFrameHeader();
    void countArrivedFrames();
    void scanForDebugInfo();
    void requestDebugInfo();
    void freeDecompressor();

    // Dictionary (ScriptPlayerDictionary.cpp).
    void destroyCharacter(SCharacter* record);
    void clearDictionary();
    void giveByteUsersCopies();
    SCharacter* findExportIn(const char* name, int32_t depth) const;

    // Imports (ScriptPlayerImports.cpp).
    bool importsReadyAt(int32_t depth);
    void enterImports(ScriptPlayer* exporter);
    // The exporter's DoInitAction bodies, queued once per importer.
    void queueInitActionsOf(ScriptPlayer* exporter);
    void endImportWait();
    static void importCheckAnswered(PolicyCheckRequest& request, bool allowed);
    SCharacter* findFontIn(const char* name, uint8_t style, bool allowFallback, int32_t depth) const;
    SCharacter* findRegisteredFont(const char* name, uint8_t style, bool allowFallback) const;

    void clearLoadingState();
    void freeJpegTables();
    void clearHeaderState();

    CorePlayer* m_player;
    ScriptPlayer* m_rootMovie;
    MovieRootObject* m_rootObject = nullptr;
    LoaderLink* m_loaderLink = nullptr;
    SoundTarget* m_soundTarget = nullptr;
    std::unique_ptr<Mp3StreamConverter> m_streamConverter;
    TVgc::TelemetryTarget* m_telemetry = nullptr;
    ScriptPlayerHandle* m_handle = nullptr;
    // A LocalPlaybackSource, or null.
    void* m_loopbackSource = nullptr;
    char* m_url = nullptr;
    HttpHeaders* m_responseHeaders = nullptr;

    LoadedDataKind m_payloadKind = kDataUnknown;
    bool m_deliveryStopped = false;
    bool m_opened = false;
    uint32_t m_requestFlags = 0;
    ScriptAtom m_loadTarget = ScriptAtom::undefined();
    ScriptAtom m_soundObject = ScriptAtom::undefined();
    bool m_levelBound = false;
    uint8_t m_headerBytes[8] = {};
    int32_t m_headerCount = 0;
    int32_t m_declaredLength = -1;
    SwfDecompressor* m_decompressor = nullptr;
    bool m_cwsSniffPending = false;
    bool m_cwsHeaderChecked = false;
    int32_t m_cwsSniffedBytes = 0;
    int32_t m_utf8State = 0;
    int32_t m_imageLimit = kDefaultImageLimit;

    bool m_headerParsed = false;
    SRECT m_frameRect;
    double m_frameRate = 0;
    double m_frameInterval = 0;
    int32_t m_firstTagOffset = 0;
    int32_t m_scanOffset = 0;
    int32_t m_framesLoaded = -1;
    bool m_firstTagExamined = false;
    int32_t m_swfVersion = 0;
    bool m_caseSensitive = false;

    int32_t m_heldDataMode = 0;
    uint8_t* m_heldData = nullptr;
    int32_t m_heldLength = 0;
    bool m_completionDeferred = false;
    bool m_completionNotified = false;
    bool m_loadedComplete = false;
    PendingImport m_pendingImport;
    bool m_importCheckPending = false;
    // The timeline that read the pending import: its actions are held.
    ScriptThread* m_importThread = nullptr;

    SCharacter* m_dictionary[kBucketCount] = {};
    SCharacter* m_removedCharacters = nullptr;
    StringHashTable m_exportTable;
    HashTable m_importedMovies;
    StringHashTable m_fontTable;
    StringHashTable m_cffFontTable;
    std::unique_ptr<TextOptions> m_textOptions;
    // Records that hold the image for their bytes.
    ArrayList m_byteUsers;
    int32_t m_progressBytes = 0;
    bool m_runsScript3 = false;
    bool m_released = false;
    uint32_t m_fileAttributes = 0;
    bool m_contentBlocked = false;
    bool m_soundsDisabled = false;
    bool m_streamStarved = false;
    int32_t m_streamStarvedAt = 0;
    bool m_playToEndOnComplete = false;
    bool m_hasDebugId = false;
    // The first frame's tags are still to be looked at for a debugger's tag.
    bool m_debugScanPending = true;
    uint8_t m_debugId[16] = {};
    TagDispatchHost* m_tagHost = nullptr;
    ScriptPlayer* m_nextLevelMovie = nullptr;
    bool m_startedByLoaderOrWorker = false;
    bool m_nativeExtensionMovie = false;
    MovieScriptSide m_scriptSide{this};
    SecurityContext* m_securityContext = nullptr;
    JpegDecoder* m_jpegTables = nullptr;
    SwfStream m_jpegTablesStream;
};

} // namespace coreplayer

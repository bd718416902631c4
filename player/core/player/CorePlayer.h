#pragma once

// The hub object of one player: one for the application's main movie and one
// for each script worker. Its subsystems reach their neighbours through it.
// It is a root of its collector covering the whole object, so every
// collector pointer it holds is found by the conservative scan; the
// platform player derives from it and is allocated from FixedMalloc.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"
#include "player/core/util/ArrayList.h"
#include "player/core/util/HashTable.h"
#include "player/core/util/StringHashTable.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/TMutex.h"

namespace razuvez {
class String;
}

namespace coreplayer {

class ComponentFactory;
class DragManager;
class PlatformGlobals;
class RootMovieInfo;
class StringRep16;

class CorePlayer : public TVgc::GCRoot {
public:
    static constexpr int32_t kNameAtomCount = 34;
    static constexpr int32_t kEventHandlerCount = 26;
    static constexpr int32_t kPropertyNameCount = 22;
    static constexpr uint32_t kNoEventHandler = 0xffffffff;

    // Indices of the fixed name atoms.
    enum NameAtom : int32_t {
        kEmptyName = 0,
        kNullName = 1,
        kUndefinedName = 2,
        kVersionName = 25,
    };

    // rootPlayer: the main player when this one belongs to a worker, else null.
    CorePlayer(PlatformGlobals* globals, TVgc::GC* gc, CorePlayer* rootPlayer);
    ~CorePlayer() override;

    PlatformGlobals* globals() const { return m_globals; }
    TVgc::GC* gc() const { return m_gc; }
    CorePlayer* rootPlayer() const { return m_rootPlayer; }
    bool isWorkerPlayer() const { return m_rootPlayer != this; }
    // False when the page heap refused the guarded construction steps.
    bool isConstructed() const { return m_constructed; }

    // ---- Members and their small operations ----------------------------------

    int32_t quality() const { return m_quality; }
    void setQuality(int32_t quality) { m_quality = quality; }
    bool bestQuality() const { return m_bestQuality; }
    void setBestQuality(bool on) { m_bestQuality = on; }
    // "LOW", "MEDIUM", "HIGH" ("BEST" while bestQuality), "8X8", "16X16".
    const char* qualityName() const;
    int32_t autoQualityFrames() const { return m_autoQualityFrames; }
    int32_t soundBufferTime() const { return m_soundBufferTime; }
    double startTime() const { return m_startTime; }

    int32_t apiVersion() const { return m_apiVersion; }
    void setApiVersion(int32_t version) { m_apiVersion = version; }
    int32_t descriptorApiVersion() const { return m_descriptorApiVersion; }
    void setDescriptorApiVersion(int32_t version) { m_descriptorApiVersion = version; }
    uint16_t maxCallDepth() const { return m_maxCallDepth; }
    bool updateCheckDone() const { return m_updateCheckDone; }
    bool timerFlag() const { return m_timerFlag; }

    // Raised when release is false, lowered (never below 0) when it is true.
    void setHold(bool release);
    int32_t holdCount() const { return m_holdCount; }

    bool paused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    int32_t keepAwakeCount() const { return m_keepAwakeCount; }
    int32_t idleBlockCount() const { return m_idleBlockCount; }

    bool tearingDown() const { return m_tearingDown; }
    void setTearingDown(bool on) { m_tearingDown = on; }
    bool aborting() const { return m_aborting; }
    void setAborting(bool on) { m_aborting = on; }

    // Deletes the current factory; a null one is allowed.
    void setComponentFactory(ComponentFactory* factory);
    // Made once through the factory; null while tearing down or aborting.
    DragManager* dragManager();

    bool capabilityBit0() const { return m_capabilityFlags & 1; }
    bool capabilityBit1() const { return m_capabilityFlags & 2; }
    bool capabilityBit2() const { return m_capabilityFlags & 4; }
    void setCapabilityBit0(bool on) { setCapabilityBit(1, on); }
    void setCapabilityBit1(bool on) { setCapabilityBit(2, on); }
    void setCapabilityBit2(bool on) { setCapabilityBit(4, on); }
    bool hasCapabilityFlags() const { return m_capabilityFlags != 0; }

    EditTextTable& editTextTable() { return m_editTextTable; }
    ArrayList& deferredActions() { return m_deferredActions; }
    HashTable* nativeFunctionNames() const { return m_nativeFunctionNames; }
    TVgc::TMutex& soundLock() { return m_soundLock; }
    TVgc::TMutex& wakeLock() { return m_wakeLock; }
    TVgc::TMutex& messageLock() { return m_messageLock; }
    uint32_t collectionCount() const { return m_collectionCount; }

    void setRootMovie(RootMovieInfo* movie) { m_rootMovie = movie; }
    RootMovieInfo* rootMovie() const { return m_rootMovie; }
    // The root movie's version; 0 while tearing down or without a root movie.
    int32_t swfVersion() const;

    // ---- Name tables (CorePlayerNames.cpp) ------------------------------------

    StringRep16* emptyString() const { return m_emptyString; }
    ScriptAtom nameAtom(int32_t index) const { return m_nameAtoms[index]; }
    ScriptAtom booleanName(bool b) const { return m_booleanNames[b ? 1 : 0]; }
    ScriptAtom eventHandlerName(int32_t index) const { return m_eventHandlerNames[index]; }

    ScriptAtom internAtom(const char* text);
    ScriptAtom internName16(const char16_t* units);
    ScriptAtom internRep16(StringRep16* body);
    // The interned body equal to body's text; body itself when none was.
    StringRep16* internRep16Body(StringRep16* body);
    ScriptAtom internString(razuvez::String* s);
    ScriptAtom indexName(int32_t n);
    ScriptAtom numberName(double x);
    ScriptAtom nameAtomOf(ScriptAtom value);
    ScriptAtom numberAtom(double x);
    uint32_t eventHandlerIndex(ScriptAtom name) const;
    // The movie-clip property number plus one, or 0.
    int32_t propertyNumber(ScriptAtom name) const;
    // Drops the names the marking left unmarked; the before-sweep hook.
    void sweepNames();

    uint32_t internCapacity() const { return m_internCapacity; }
    uint32_t internCount() const { return m_internCount; }
    uint32_t internDeleted() const { return m_internDeleted; }
    // The raw word of an intern slot: 0 never used, 1 deleted, else the record.
    uintptr_t internWord(uint32_t slot) const { return m_internTable[slot]; }
    int32_t indexNameCapacity() const { return m_indexNameCapacity; }
    StringRep16* cachedIndexName(int32_t n) const { return m_indexNames[n]; }

private:
    // Hooks of the player around its collector's sweeps.
    class CollectorHooks : public TVgc::GCEventListener {
    public:
        CollectorHooks(TVgc::GC* gc, CorePlayer& player) : GCEventListener(gc), m_player(player) {}
        void presweep() override { m_player.sweepNames(); }
        void postsweep() override { ++m_player.m_collectionCount; }

    private:
        CorePlayer& m_player;
    };

    void constructGuardedSteps();
    void createNameTables();
    void fillNameAtoms();
    void setCapabilityBit(uint32_t bit, bool on) { m_capabilityFlags = on ? m_capabilityFlags | bit : m_capabilityFlags & ~bit; }

    // Name table internals (CorePlayerNames.cpp).
    bool namesIgnoreCase() const { return swfVersion() < 6; }
    uint32_t findSlot(const char16_t* units, uint32_t length, bool ignoreCase);
    void growInternTableIfFull();
    void rebuildInternTable(uint32_t capacity);
    void insertAt(uint32_t slot, StringRep16* body);
    ScriptAtom internUnits(const char16_t* units, uint32_t length);
    ScriptAtom internDecimal(int64_t n);

    PlatformGlobals* m_globals;
    TVgc::GC* m_gc;
    CorePlayer* m_rootPlayer;
    ComponentFactory* m_componentFactory = nullptr;
    DragManager* m_dragManager = nullptr;
    RootMovieInfo* m_rootMovie = nullptr;
    CollectorHooks* m_collectorHooks = nullptr;
    HashTable* m_nativeFunctionNames = nullptr;
    EditTextTable m_editTextTable;
    ArrayList m_deferredActions;
    TVgc::TMutex m_soundLock;
    TVgc::TMutex m_wakeLock;
    TVgc::TMutex m_messageLock;

    int32_t m_quality = 1;
    int32_t m_autoQualityFrames = 1000;
    int32_t m_soundBufferTime = 5;
    double m_startTime = 0;
    int32_t m_apiVersion = 66;
    int32_t m_descriptorApiVersion = 0;
    uint16_t m_maxCallDepth = 256;
    int32_t m_holdCount = 0;
    int32_t m_keepAwakeCount = 0;
    int32_t m_idleBlockCount = 0;
    uint32_t m_capabilityFlags = 0;
    uint32_t m_collectionCount = 0;
    bool m_bestQuality = false;
    bool m_paused = false;
    bool m_tearingDown = false;
    bool m_aborting = false;
    bool m_updateCheckDone = false;
    bool m_timerFlag = false;
    bool m_constructed = false;

    // The name tables: collector pointers kept in this scanned object.
    StringRep16* m_emptyString = nullptr;
    ScriptAtom m_nameAtoms[kNameAtomCount];
    ScriptAtom m_booleanNames[2];
    ScriptAtom m_eventHandlerNames[kEventHandlerCount];
    ScriptAtom m_propertyNames[kPropertyNameCount];
    // Not scanned: sweepNames clears what the marking left unmarked.
    StringRep16** m_indexNames = nullptr;
    int32_t m_indexNameCapacity = 0;
    uintptr_t* m_internTable = nullptr;
    uint32_t m_internCapacity = 0;
    uint32_t m_internCount = 0;
    uint32_t m_internDeleted = 0;
};

} // namespace coreplayer

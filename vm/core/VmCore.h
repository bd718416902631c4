#pragma once

// The VM core: one per player and one per worker. It is a root of its
// collector (scanned conservatively, so it must be allocated with `new`, which
// takes FixedMalloc memory), the collector's attached core, the owner of the
// console writer, the bounded caches, the regular-expression cache and the
// interrupt and stack-limit words, and the set of hooks through which the
// player's subclass supplies what only the player knows.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "vm/core/Atom.h"
#include "vm/core/CoreNamespaces.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/MethodRecogniser.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceInternTable.h"
#include "vm/core/RegExpCache.h"
#include "vm/core/StringInternTable.h"
#include "vm/core/TextWriter.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/core/VmConfig.h"
#include "vm/gc/AttachedCore.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/WeakRefList.h"

namespace TVgc {
class GC;
class RCObject;
}

namespace razuvez {

class AbcByteSource;
class AbcEnv;
class AotFrameLink;
enum class BuiltinType : uint8_t;
class DispatchTable;
class Domain;
class DomainEnv;
class NativeAbcLoader;
class PoolObject;
class ScriptEnv;
class BoundedCache;
class CallStackEntry;
class StackTrace;
class CodeContext;
class CompatibilityFlags;
struct ExceptionHandler;
class ExceptionRecord;
class MethodInfo;
class Multiname;
class NamespaceSet;
class Telemetry;
class TryFrame;
class VmDebugger;
class VmObject;
class ExecutionManager;
class Isolate;
class LivePoolRecord;
class MemorySampler;
class Sampler;
class String;
class TextSink;
class Toplevel;
class Traits;
class XmlNode;
struct CacheSizes;

class VmCore : public TVgc::GCRoot, public TVgc::AttachedCore {
public:
    // Verbose flag bits (the "AS3Verbose" setting, parseVerboseFlags).
    enum VerboseFlags : uint32_t {
        kVerboseBuiltins = 0x80000000,
        kVerboseParse = 0x40000000,
        kVerboseVerify = 0x20000000,
        kVerboseInterp = 0x10000000,
        kVerboseTraits = 0x04000000,
        kVerboseExecPolicy = 0x02000000,
        kVerboseAll = 0xFFFFFFFF,
    };

    // Interrupt reasons: 0 none; the script-timeout watchdog raises 1, the
    // worker controller others; 3 is the safepoint manager's request.
    static constexpr int32_t kNoInterrupt = 0;
    static constexpr int32_t kScriptTimeout = 1;
    static constexpr int32_t kSafepointRequest = 3;

    // apiSeries: 0 or 1.
    VmCore(TVgc::GC* gc, int32_t apiSeries);
    ~VmCore() override;
    VmCore(const VmCore&) = delete;
    VmCore& operator=(const VmCore&) = delete;

    // ---- Hooks of the player's core ------------------------------------------

    // Run by the first try frame the core opens; the player takes its stack
    // base and limit from the calling thread there.
    void onFirstTryFrame() override {}
    void* stackBase() const override { return nullptr; }
    void setStackBase(void* base) override {}
    // Collector work as a pseudo frame while a sampler is attached
    // (VmCoreSampling.cpp).
    bool openWorkFrame(void* storage, const char* name) override;
    void closeWorkFrame(void* storage) override;
    void takeDueSamples() override;
    // Run when a try frame resumes in its catch (frameKind: the frame's kind).
    virtual void onCatch(int32_t frameKind) {}
    // The sampler initSampler makes: the base makes a plain one; the
    // player's core makes its own, configured.
    virtual std::unique_ptr<Sampler> createSampler();
    // Before and after each sweep of the core's collector.
    virtual void presweep();
    virtual void postsweep() {}
    // The language block of the error texts; -1 until first asked.
    virtual int32_t errorMessageLanguage();
    // Takes an interrupt noticed by code of the toplevel; the player's hook
    // raises a script error and does not return.
    virtual void interrupt(Toplevel* toplevel, int32_t reason) = 0;
    // A failed stack check without an interrupt; the player's hook raises a
    // script error and does not return.
    virtual void stackOverflow(Toplevel* toplevel) = 0;

    // ---- Identity ------------------------------------------------------------

    TVgc::GC* gc() const { return m_gc; }
    int32_t apiVersionSeries() const { return m_apiSeries; }
    uint32_t apiVersionSeriesMask() const { return m_apiSeriesMask; }

    // ---- Configuration, verbose switches and caches --------------------------

    VmConfig& config() { return m_config; }
    const VmConfig& config() const { return m_config; }

    struct VerboseWords {
        uint32_t flags = 0;
        // The last word that named nothing; it sets no bit.
        std::string_view unrecognised;
        // "memstats": the collector's statistics; "occupancy": the page heap's verbose flag.
        bool memoryStatistics = false;
        bool heapOccupancy = false;
    };
    // The verbose bits of a comma-separated list of words, each matched by
    // its leading letters ("parse,verify" and "parser,verifying" alike).
    static VerboseWords parseVerboseFlags(std::string_view text);
    // Whether any bit of the mask is switched on.
    bool isVerbose(uint32_t mask) const { return (m_config.verboseFlags & mask) != 0; }
    // As above, and for a method also whether the "verbose only" rules of the
    // configuration (parsed on first use) recognise it; null asks for no method.
    bool isVerbose(uint32_t mask, MethodInfo* method);

    // Resizes (and so empties) the bindings, metadata and method-signature caches.
    void setCacheSize(const CacheSizes& sizes);
    void flushCaches();
    BoundedCache* bindingsCache() const { return m_bindingsCache; }
    BoundedCache* metadataCache() const { return m_metadataCache; }
    BoundedCache* signatureCache() const { return m_signatureCache; }

    // ---- Console -------------------------------------------------------------

    // Drops its output until the player installs its sink.
    TextWriter& console() { return m_console; }
    void setConsoleStream(TextSink* sink);

    // ---- Stack checks and interrupts -----------------------------------------

    // Compares the stack pointer with the effective limit; on failure the
    // toplevel of the running code hears of the interrupt or the overflow.
    void checkStack(Toplevel* toplevel)
    {
        char here;
        if (reinterpret_cast<uintptr_t>(&here) + 8 < m_stackLimit)
            onStackCheckFailed(toplevel);
    }
    void onStackCheckFailed(Toplevel* toplevel);
    // The toplevel of the regular expression the calling thread is compiling
    // or matching (null when none), for the pattern engine's stack guard.
    static void setThreadToplevel(Toplevel* toplevel);
    static Toplevel* threadToplevel();
    // Nothing without a thread toplevel; else the check of its core.
    static void checkStackForCurrentThread();
    void setStackLimit(uintptr_t limit);
    uintptr_t stackLimit() const { return m_stackLimit; }
    uintptr_t requestedStackLimit() const { return m_requestedStackLimit; }

    // Any thread: asks the core's thread to stop at its next check.
    void raiseInterrupt(int32_t reason);
    void clearInterrupt();
    bool interruptPending() const
    {
        return m_interruptReason.load(std::memory_order_acquire) != kNoInterrupt
            || m_pendingInterruptReason.load(std::memory_order_acquire) != kNoInterrupt;
    }
    int32_t interruptReason() const { return m_interruptReason.load(std::memory_order_acquire); }
    int32_t pendingInterruptReason() const { return m_pendingInterruptReason.load(std::memory_order_acquire); }
    // The safepoint manager's compare-and-swap works on this word.
    std::atomic<int32_t>* interruptWord() { return &m_interruptReason; }
    // now: false in code exempt from interrupts (the builtin methods), whose
    // interrupts wait as pending reasons.
    void handleInterrupt(Toplevel* toplevel, bool now);

    // ---- Regular-expression cache --------------------------------------------

    // The entry of the (source, flags) pair, compared by identity; on a miss a
    // cleared entry for the caller to fill, or null when the cache is off.
    RegExpCacheEntry* regExpCacheLookup(String* source, String* flags, bool& found)
    {
        return m_regExpCache.lookup(source, flags, found);
    }
    bool regExpCacheContains(String* source, String* flags) const { return m_regExpCache.contains(source, flags); }
    RegExpCache& regExpCache() { return m_regExpCache; }

    // ---- Loaded code ---------------------------------------------------------

    ExecutionManager* execMgr() const { return m_execMgr; }
    // Numbers the methods of a new pool after those of every pool before it;
    // answers the first number.
    int32_t takeMethodIds(int32_t count)
    {
        const int32_t first = m_methodCount;
        m_methodCount += count;
        return first;
    }
    // The builtin Object instance traits (the first class without a base the
    // core loads) and the traits of class objects; null until loaded.
    Traits* objectTraits() const { return m_objectTraits; }
    void setObjectTraits(Traits* traits) { m_objectTraits = traits; }
    Traits* classObjectTraits() const { return m_classObjectTraits; }
    void setClassObjectTraits(Traits* traits) { m_classObjectTraits = traits; }

    // ==== Start-up and loading of blocks (VmCoreStartup.cpp) ==================

    // The builtin block's pool and domain (loadBuiltinAbc); null before.
    PoolObject* builtinPool() const { return m_builtinPool; }
    Domain* builtinDomain() const { return m_builtinDomain; }
    void setBuiltinPool(PoolObject* pool, Domain* domain);
    // The builtin toplevel over the builtin pool: Object and Class made by
    // hand, the global object and the scripts' environments, the class table;
    // the entry script runs unless the verify-all or verify-only setting is
    // on (verify-all runs it after the execution manager's onAbcReady).
    // The factory gives the builtin block its code context, made over the
    // builtin domain's environment with the default compatibility record;
    // without one the block has none, as in a core without a player.
    using CodeContextFactory = std::function<CodeContext*(DomainEnv* domainEnv, CompatibilityFlags* flags)>;
    Toplevel* initBuiltinToplevel(const CodeContextFactory& makeCodeContext = {});
    // The player makes its own kind of toplevel.
    virtual Toplevel* createToplevel(AbcEnv* abcEnv);
    // The reader's entry: a movie's block (loader null: a DoABC stub) or a
    // library block bound by its loader.
    PoolObject* parseAbc(AbcByteSource* source, Toplevel* toplevel, Domain* domain, NativeAbcLoader* loader,
                         int32_t apiVersion);
    // Parses a movie's block into the domain environment's domain and
    // prepares its scripts; the caller runs the answered entry script's
    // initialiser. VerifyError 1047 for a block without scripts.
    ScriptEnv* loadAbcAndInitEntryScript(AbcByteSource* source, Toplevel* toplevel, DomainEnv* domainEnv,
                                         int32_t apiVersion);
    // One environment per script of the block, the entry script's first, all
    // registered with the domain environment; answers the entry script's.
    ScriptEnv* prepareScripts(Toplevel* toplevel, AbcEnv* abcEnv);
    ScriptEnv* newScriptEnv(Toplevel* toplevel, AbcEnv* abcEnv, Traits* script);
    DispatchTable* newDispatchTable(Traits* traits, DispatchTable* base, Toplevel* toplevel);
    // Completes the resolution of the method's activation traits.
    void prepareActivation(Toplevel* toplevel, MethodInfo* method);

    // ---- Live pools (VmCoreLivePools.cpp) --------------------------------------

    // Every pool notes itself here when it is made; the note does not keep
    // it alive, and the presweep pass drops the notes of dying pools.
    void trackPool(PoolObject* pool);
    int32_t trackedPoolCount() const;
    bool isPoolTracked(const PoolObject* pool) const;

    // ---- Worker isolate --------------------------------------------------------

    // The isolate the core runs for; null for a core outside any worker.
    Isolate* isolate() const { return m_isolate.get(); }
    // Holds a counted reference until the core ends or another is set.
    void setIsolate(Isolate* isolate);
    // Every domain environment of the core, held weakly, so that a worker
    // that moves shared domain memory can tell each of them.
    void addDomainEnv(DomainEnv* env) { m_domainEnvs.add(env); }
    template <typename Visit>
    void forEachDomainEnv(Visit visit)
    {
        for (uint32_t i = 0; i < m_domainEnvs.length();) {
            DomainEnv* env = m_domainEnvs.get(i);
            if (!env) {
                m_domainEnvs.removeAt(i);
                continue;
            }
            visit(env);
            ++i;
        }
    }

    // ==== End of start-up =====================================================
    // The builtin types' Traits, filled while the builtin block is parsed.
    BuiltinTraits& builtinTraits() { return m_builtinTraits; }
    const BuiltinTraits& builtinTraits() const { return m_builtinTraits; }

    // ==== Strings and atoms: string makers, interning and conversions =========
    // ==== (declared and defined by the string and atom layer)
    // ==== Defined in VmCoreStrings.cpp and VmCoreConversions.cpp.

    // ---- String makers: never intern -----------------------------------------

    // A static string over the text, which must outlive it.
    String* newStringLatin1CString(const char* text);
    String* newStringLatin1(const char* bytes, int32_t length);
    // length -1: up to the NUL. Strict: null for malformed text.
    String* newStringFromUtf8(const char* bytes, int32_t length, bool strict = false);
    // Lenient; a null pointer gives the empty string.
    String* newStringFromUtf8CString(const char* text);
    String* newStringFromUtf16(const char16_t* units, int32_t length, bool strict = false);
    // count -1: up to a 0 unit. Without nativeOrder each unit is byte-swapped first.
    String* newStringFromUtf16Ordered(bool nativeOrder, const char16_t* units, int32_t count, bool strict = false);
    String* stringFromInt(int32_t value);
    String* stringFromUint(uint32_t value);
    // A null side counts as "null".
    String* concatStrings(String* a, String* b);

    // ---- Interning -----------------------------------------------------------

    StringInternTable& stringTable() { return m_stringTable; }
    String* internStringObject(String* s) { return m_stringTable.intern(s); }
    // The interned string of a NUL-ended Latin-1 text, copied.
    String* internCString(const char* text);
    // length -1: up to the NUL.
    String* internLatin1(const char* bytes, int32_t length = -1) { return m_stringTable.internLatin1(bytes, length); }
    // Null when strict decoding refuses the text.
    String* internUtf8(const char* bytes, int32_t length, bool staticRequest = false, bool strict = false);
    // length -1: up to a 0 unit.
    String* internUtf16(const char16_t* units, int32_t length = -1) { return m_stringTable.internUtf16(units, length); }
    String* internSubstring(String* s, int32_t start, int32_t end) { return m_stringTable.internSubstring(s, start, end); }
    String* internInt(int32_t value) { return m_stringTable.internInt(value); }
    String* internUint(uint32_t value);
    String* internDouble(double value);
    String* internStringAtom(Atom a);
    // Whether the decimal text is interned, without making it.
    bool findInternedUint(uint32_t value, String*& out);
    String* findInternedUtf8(const char* bytes, int32_t length);

    // The constant names, interned at construction.
    const CoreStrings& coreStrings() const { return m_coreStrings; }
    String* emptyString() const { return m_coreStrings.empty(); }
    // Null for units of 128 and above.
    String* oneCharString(char16_t unit) const { return m_coreStrings.oneChar(unit); }

    // ---- Atoms and conversions -----------------------------------------------
    // Objects convert through their own operations (VmObject), which may run
    // script code; namespaces convert as their URI.

    static constexpr Atom atomFromInt32(int32_t value) { return intAtom(value); }
    static constexpr Atom atomFromUint32(uint32_t value) { return intAtom(int64_t(value)); }
    // An integer atom only for int32 values other than -0; a new box otherwise.
    Atom atomFromDouble(double value);
    // The one boxed NaN, shared.
    Atom nanAtom() const { return m_nanAtom; }

    // Never null.
    String* convertToString(Atom a);
    // Null for null and undefined.
    String* stringOrNull(Atom a);
    String* doubleToString(double value);
    double convertToNumber(Atom a);
    // An integer atom or a boxed double.
    Atom numberAtom(Atom a);
    static bool convertToBoolean(Atom a);
    static Atom convertToBooleanAtom(Atom a) { return booleanAtom(convertToBoolean(a)); }
    // The 32 bits of ToInt32: read as int32 it is ToInt32, as uint32 ToUint32.
    uint32_t convertToUint32(Atom a);
    static int32_t doubleToInt32(double value);
    // The same result, truncation first.
    static int32_t doubleToInt32Fast(double value);
    // The interned string that names a dynamic property.
    String* internAtom(Atom a);
    // An object's number-hint primitive; any other atom as it is.
    Atom toPrimitive(Atom a);
    // One of "object", "xml", "function", "string", "undefined", "boolean"
    // and "number", interned.
    String* typeOf(Atom a);
    // Integer atoms stay integers within 54 bits.
    Atom offsetNumberAtom(Atom a, int32_t delta);
    Atom offsetIntAtom(Atom a, int32_t delta);
    // E4X escapes: element values trimmed on request, "&", "<", ">" and NUL
    // escaped; attribute values also tab, line feed, carriage return and the
    // double quote, but not ">".
    String* escapeElementValue(String* s, bool trim);
    String* escapeAttributeValue(Atom a);
    // Whether the string form is an XML name (XML 1.0 character classes);
    // null, undefined and the empty text are not.
    bool isXMLName(Atom a);
    // E4X ToXMLString: null and undefined by name, XML and XMLList values as
    // their markup, booleans and numbers as their string forms, anything
    // else as its string form escaped as element text, trimmed.
    String* toXMLString(Atom a);

    // ==== End of strings and atoms ============================================

    // ==== Exceptions and error texts ==========================================
    // ==== Defined in VmCoreExceptions.cpp, VmCoreErrorTexts.cpp and
    // ==== VmCoreCompatibility.cpp.

    // ---- Raising: none of these returns --------------------------------------

    // Wraps the value in a record and raises it; an Error object's record
    // carries the trace the object took when it was made.
    [[noreturn]] void throwValue(Atom value);
    // Throws a new instance of the error class, constructed with the message
    // of the id ("%1" to "%3" filled from the arguments) and the id.
    [[noreturn]] void throwErrorWithClass(VmObject* errorClass, int32_t id, String* arg1 = nullptr,
                                          String* arg2 = nullptr, String* arg3 = nullptr);
    // Tells the debugger and the telemetry channel, then jumps to the
    // innermost try frame. Every entry into script code opens one; raising
    // without one stops the process.
    [[noreturn]] void raiseException(ExceptionRecord* record);

    // ---- Catching ------------------------------------------------------------

    TryFrame* tryFrame() const { return m_tryFrame; }
    // Written by the raise, read by the catcher after the jump.
    ExceptionRecord* currentException() const { return m_currentException; }
    // What the debugger is told: decided by the kinds of the open try frames
    // and, for script frames, by the handlers of the methods on the call stack.
    bool willExceptionBeCaught(ExceptionRecord* record);
    // The first handler of an interpreted method whose range holds the code
    // position and whose type accepts the value, and its number; null and -1
    // when none does and always for a record that is not catchable.
    const ExceptionHandler* findExceptionHandler(MethodInfo* method, int32_t position, ExceptionRecord* record,
                                                 int32_t& handlerNumber);
    // The handler, or the record raised again to the next outer frame.
    const ExceptionHandler* findExceptionHandlerOrRethrow(MethodInfo* method, int32_t position,
                                                          ExceptionRecord* record);

    // ---- Chains of the running code ------------------------------------------
    // Method and pseudo frames push call-stack entries; compiled code, the
    // interpreter and the player's entry points push frame links. A catch cuts
    // both back to where its try frame found them.

    CallStackEntry* callStackTop() const { return m_callStackTop; }
    void setCallStackTop(CallStackEntry* entry) { m_callStackTop = entry; }
    AotFrameLink* frameLinkHead() const { return m_frameLinkHead; }
    void setFrameLinkHead(AotFrameLink* link) { m_frameLinkHead = link; }
    // From the call-stack entries while a debugger or sampler keeps them,
    // else the methods of the frame links when the running content takes
    // stack traces; null otherwise.
    StackTrace* captureStackTrace();
    // A line with the qualified name of each method of the frame links,
    // innermost first.
    void writeMethodFrames(TextWriter& writer);
    // The core's call-stack sampler, owned by whoever made it; null when
    // sampling is not possible.
    Sampler* sampler() const { return m_sampler; }
    void setSampler(Sampler* sampler) { m_sampler = sampler; }
    // Start-up of a core whose content may be profiled, once the core is
    // built (a hook cannot run from its constructor): the core makes its own
    // sampler through createSampler, keeps it until it goes, and starts it
    // when it is configured to start at once. A sampler observes every
    // allocation and makes pseudo frames cost, so other cores make none.
    void initSampler();
    // Questions about the running code, answered from the frame links
    // (VmCoreFrameLinks.cpp). The innermost code context: an explicit one, or
    // that of a method's block unless natives were bound in it; null when none.
    CodeContext* findCodeContext() const;
    // The default XML namespace in force; null when no link answers.
    Namespace* defaultXmlNamespace() const;
    // The base public namespace while no script frame runs, else the above.
    Namespace* dxnsOrPublic() const;

    // ---- Telemetry sampler questions (VmCoreSampling.cpp) ---------------------

    // Null detaches; either way sampling stops.
    void attachMemorySampler(MemorySampler* sampler);
    MemorySampler* memorySampler() const { return m_memorySampler; }
    bool hasMemorySampler() const { return m_memorySamplerAttached; }
    void startSampling() { m_samplingState = 1; }
    void stopSampling() { m_samplingState = 0; }
    bool isSampling() const { return m_samplingState != 0; }
    // No frame link runs a script method.
    bool isOnlyNativeCodeRunning() const;
    // The methods of the running script frames, innermost first, at most
    // capacity of them; capacity + 1 when more were left out.
    int32_t collectMethodsOnStack(MethodInfo** methods, int32_t capacity) const;
    static String* methodDisplayName(MethodInfo* method);

    // ---- Observers of raised exceptions --------------------------------------

    // Start-up stores what the createDebugger hook made; null without one.
    VmDebugger* debugger() const { return m_debugger; }
    void setDebugger(VmDebugger* debugger) { m_debugger = debugger; }
    // Also tell the debugger of exceptions that will be caught.
    void setDebuggerHearsEveryException(bool on) { m_debuggerHearsEveryException = on; }
    // Set by the player; null when no telemetry session runs.
    Telemetry* telemetry() const { return m_telemetry; }
    void setTelemetry(Telemetry* telemetry) { m_telemetry = telemetry; }

    // ---- Error texts ---------------------------------------------------------

    struct ErrorTableRow {
        int32_t id;
        int32_t textIndex;
    };
    // Rows sorted by id; the texts hold `count` entries per language.
    struct ErrorTable {
        const ErrorTableRow* rows;
        const char* const* texts;
        int32_t count;
        int32_t languages;
    };
    static constexpr int32_t kCoreErrorCount = 166;
    static const ErrorTable& coreErrorTable();

    // "Error #" and the id; with a debugger attached, ": " and the id's text
    // follow when the table has one. The player looks in its table first.
    virtual String* getErrorMessage(int32_t id);
    // The id's text in the errorMessageLanguage hook's language; null when absent.
    String* lookupErrorText(int32_t id, const ErrorTable& table);
    // getErrorMessage with "%1" to "%3" replaced by the arguments (a null one by nothing).
    String* formatErrorMessage(int32_t id, String* arg1 = nullptr, String* arg2 = nullptr, String* arg3 = nullptr);

    // ---- Display strings of error arguments (VmCoreDisplayStrings.cpp) --------

    // The atom as the text writer prints values: objects by their debugFormat,
    // strings between double quotes.
    String* describeAtom(Atom a);
    // The short form; the empty string for none.
    String* formatMultiname(const Multiname* name);
    // "*" for none; "class " before the instance name of a class object's
    // traits; a URI that is not empty and "." before the name.
    String* formatTraitsName(const Traits* traits);

    // ---- Compatibility of the running code -----------------------------------

    // The record for a content version; the player makes its own.
    virtual CompatibilityFlags* createCompatibilityFlags(int32_t version);
    // The record of the innermost code context, or the core's default record.
    CompatibilityFlags* currentContextFlags();
    // The record of the newest content version, made on first use.
    CompatibilityFlags* defaultCompatibilityFlags();

    // ==== End of exceptions and error texts ===================================

    // ==== Namespaces: making, interning and API versions ======================
    // ==== (declared and defined by the naming layer)
    // ==== Defined in VmCoreNamespaces.cpp.

    // ---- Making namespaces ---------------------------------------------------

    // Not interned. The prefix is undefined for a URI that is not empty, else
    // the empty string; the version is that of the API index in the core's
    // series. uri: interned.
    Namespace* newNamespace(String* uri, Namespace::Kind kind, int32_t apiIndex);
    // At the current API version. A namespace atom gives its prefix and URI;
    // any other value its interned string form.
    Namespace* newNamespaceFromUri(Atom uri, Namespace::Kind kind);
    // With a prefix: undefined, or a prefix that is neither empty nor an XML
    // name, leaves a namespace with a URI without one; null when a prefix
    // that is not empty is given with the empty URI.
    Namespace* newNamespaceFromAtoms(Atom prefix, Atom uri, Namespace::Kind kind);
    // For native code: the public kind at the highest version, other kinds at 0.
    Namespace* newPlainNamespace(String* uri, Namespace::Kind kind);

    // ---- Interning -----------------------------------------------------------

    // The canonical equal namespace.
    Namespace* internNamespace(Namespace* ns) { return m_namespaceTable.intern(ns); }
    Namespace* findNamespace(uintptr_t uriAndKind, int32_t apiVersion) const
    {
        return m_namespaceTable.find(uriAndKind, apiVersion);
    }
    NamespaceInternTable& namespaceTable() { return m_namespaceTable; }

    // ---- API versions --------------------------------------------------------

    // The interned public namespace of ns's URI for another API index; ns
    // itself unless it is public and its URI versioned.
    Namespace* getVersionedNamespace(Namespace* ns, int32_t apiIndex);
    bool isVersionedUri(const String* uri) const { return m_coreNamespaces.isVersionedUri(uri); }
    // A null-terminated list; each URI is interned.
    void addVersionedUris(const char* const* uris);
    // Removes a trailing API version mark, giving its index; s stays as it is
    // when there is none.
    bool stripApiVersionMark(String*& s, int32_t& apiIndex);
    // Namespaces hold version values, which differ from the index for some
    // indices of series 0: the running code's index is mapped before comparing.
    bool isApiVisible(const Namespace* ns) { return currentApiVersionValue() >= ns->apiVersion(); }
    // The API version index of the innermost running code outside the
    // builtin and API blocks; the default one when there is none.
    int32_t currentApiVersion();
    // The version value a namespace made for the running code's index holds.
    int32_t currentApiVersionValue() { return apiVersionForIndex(currentApiVersion(), m_apiSeries); }
    // The player answers its configured version.
    virtual int32_t defaultApiVersion() { return 0; }
    // The API version index of the code behind a native entry point's
    // context; the player answers its movie's. The core makes no contexts
    // of its own, so it answers its default version.
    virtual int32_t codeContextApiVersion(CodeContext* context);

    // ---- The core's public namespaces and namespace sets ---------------------

    // The public namespace of the base API.
    Namespace* publicNamespace() const { return m_coreNamespaces.publicNamespace(); }
    // Member i is the public namespace of API index i.
    NamespaceSet* publicNamespaces() const { return m_coreNamespaces.publicNamespaces(); }
    Namespace* publicNamespaceForCurrentApi();
    // count empty members, for the caller to fill.
    NamespaceSet* newNamespaceSet(int32_t count);
    NamespaceSet* singleNamespaceSet(Namespace* ns);

    // ---- Printing ------------------------------------------------------------

    // "@" (attribute only), the URI and "::" before the name unless ns is
    // public, or hidden while its kind is not public; a null name is "(null)".
    static void writeQualifiedName(TextWriter& writer, const Namespace* ns, const String* name, bool attribute,
                                   bool hide);
    // The URI and "::" only for a public-kind namespace with a URI.
    static void writeTraitsQualifiedName(TextWriter& writer, const Namespace* ns, const String* name);

    // ==== End of namespaces ===================================================

    // ==== Equality, comparison and type tests =================================
    // ==== Defined in VmCoreEquality.cpp.

    // `==`: the true or false atom.
    Atom equals(Atom a, Atom b);
    // `===`: the true or false atom.
    Atom strictEquals(Atom a, Atom b);
    // `<`: the true or false atom, undefined when either side is NaN.
    Atom compareLessThan(Atom a, Atom b);
    // `is`: whether the value belongs to the type (null: any type).
    bool atomIsOfType(Atom a, Traits* type);
    // Whether the value is an object whose Traits' builtin kind has its bit
    // in the mask (bit 0 for an object without Traits).
    static bool atomBuiltinKindIn(Atom a, uint32_t kindMask);
    // Whether the value is an object that keeps its dynamic table out of
    // line, so that names that are objects are keys as they are.
    static bool isAtomIndexedObject(Atom a);
    // The object when it is of that builtin kind, else null.
    static VmObject* atomToXMLList(Atom a);
    static VmObject* atomToXML(Atom a);
    static VmObject* atomToQName(Atom a);
    // The node of an XML object, else null.
    static XmlNode* atomToXMLNode(Atom a);

    // ==== End of equality, comparison and type tests ==========================

private:
    // Runs the core's sweep hooks from its collector.
    class SweepListener : public TVgc::GCEventListener {
    public:
        SweepListener(TVgc::GC* gc, VmCore* core) : TVgc::GCEventListener(gc), m_core(core) {}
        void presweep() override { m_core->presweep(); }
        void postsweep() override { m_core->postsweep(); }

    private:
        VmCore* m_core;
    };

    void waitAtSafepoint();
    void dropDeadPoolRecords();
    void destroyPoolRecords();

    TVgc::GC* const m_gc;
    const int32_t m_apiSeries;
    const uint32_t m_apiSeriesMask;

    // The stack check compares with the effective limit; the requested one is
    // what the player asked for.
    uintptr_t m_stackLimit = 0;
    uintptr_t m_requestedStackLimit = 0;
    // Written by other threads (raiseInterrupt, the safepoint manager).
    std::atomic<int32_t> m_interruptReason{kNoInterrupt};
    std::atomic<int32_t> m_pendingInterruptReason{kNoInterrupt};

    TextWriter m_console;
    int32_t m_errorMessageLanguage = -1;
    VmConfig m_config;

    SweepListener m_sweepListener;
    BoundedCache* m_bindingsCache = nullptr;
    BoundedCache* m_metadataCache = nullptr;
    BoundedCache* m_signatureCache = nullptr;
    RegExpCache m_regExpCache;
    MethodRecogniser m_methodRecogniser{m_gc};
    ExecutionManager* m_execMgr;
    int32_t m_methodCount = 0;
    Traits* m_objectTraits = nullptr;
    BuiltinTraits m_builtinTraits;
    Traits* m_classObjectTraits = nullptr;
    PoolObject* m_builtinPool = nullptr;
    Domain* m_builtinDomain = nullptr;
    LivePoolRecord* m_livePools = nullptr;
    FixedHeapRef<Isolate> m_isolate;
    TVgc::WeakRefList<DomainEnv> m_domainEnvs{m_gc, 0};
    Sampler* m_sampler = nullptr;
    std::unique_ptr<Sampler> m_ownSampler;
    MemorySampler* m_memorySampler = nullptr;
    bool m_memorySamplerAttached = false;
    int32_t m_samplingState = 0;

    // ==== Strings and atoms: fields of the string and atom layer ==============

    static Atom boxNaN(TVgc::GC* gc);

    StringInternTable m_stringTable{m_gc};
    CoreStrings m_coreStrings{m_gc, m_stringTable};
    Atom m_nanAtom = boxNaN(m_gc);

    // ==== End of strings and atoms ============================================

    // ==== Exceptions and error texts: fields ==================================

    friend class TryFrame;

    void notifyDebugger(ExceptionRecord* record);
    void reportToTelemetry(ExceptionRecord* record);
    // Whether a method frame on the call stack has a handler for the record
    // at the position it runs.
    bool callStackCatches(ExceptionRecord* record);

    TryFrame* m_tryFrame = nullptr;
    ExceptionRecord* m_currentException = nullptr;
    CallStackEntry* m_callStackTop = nullptr;
    AotFrameLink* m_frameLinkHead = nullptr;
    VmDebugger* m_debugger = nullptr;
    Telemetry* m_telemetry = nullptr;
    bool m_debuggerHearsEveryException = false;
    // Made on first use, so that the player's hook makes it.
    CompatibilityFlags* m_defaultCompatibilityFlags = nullptr;

    // ==== End of exceptions and error texts ===================================

    // ==== Namespaces: fields of the naming layer ==============================
    // After the string table: the core's namespaces are made from its strings.

    NamespaceInternTable m_namespaceTable{m_gc};
    CoreNamespaces m_coreNamespaces{*this};

    // ==== End of namespaces ===================================================
};

// Whether the value is an object whose Traits have the builtin kind.
bool atomIsBuiltinKind(Atom a, BuiltinType kind);

// The core attached to the active collector of the calling thread's heap
// entry frame (on the player thread, the player's core); null without one.
VmCore* currentPlayerVmCore();

} // namespace razuvez

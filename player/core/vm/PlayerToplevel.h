#pragma once

// The player's toplevel: the builtin toplevel with the API library's class
// table beside it, the code context of the movie it serves, and the ways a
// native finds the movie whose code is calling it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/core/vm/PlayerAmf3CustomTypes.h"
#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/WeakRefList.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class DispatchTable;
class DomainEnv;
class MethodEnv;
}

namespace coreplayer {

class MovieScriptEnv;
class PlayerCodeContext;
class PlayerHostServices;
class PlayerMovie;
struct ColorTransform;
struct MATRIX;
class PlayerVmCore;
class ScriptPlayer;
class SecurityContext;
struct SCharacter;

class PlayerToplevel : public razuvez::Toplevel {
public:
    // Builtin class id of SecurityError.
    static constexpr uint32_t kSecurityErrorClass = 22;

    static PlayerToplevel* create(PlayerVmCore* core);
    // Every toplevel of a player core is one.
    static PlayerToplevel* from(razuvez::Toplevel* toplevel) { return static_cast<PlayerToplevel*>(toplevel); }

    ~PlayerToplevel() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    PlayerVmCore* playerCore() const;

    // The API classes by their ids, made on first use; empty until the API
    // scripts are prepared (PlayerVmCore::initPlayerToplevel).
    razuvez::NativeClassTable* apiClasses() const { return m_apiClasses; }
    razuvez::VmObject* apiClass(uint32_t classId);
    void setApiClasses(razuvez::NativeClassTable* table);
    // Whether the object is an instance of the API class or of a subclass;
    // false while the toplevel has no API classes.
    bool isApiInstance(razuvez::VmObject* object, uint32_t classId);
    // A new XMLDocument parsed from the text, as one that travelled as
    // AMF is read back; undefined while the toplevel has no API classes.
    razuvez::Atom newXmlDocument(razuvez::String* text);

    // The IME object script sees: the one constructed last.
    razuvez::VmObject* imeObject() const { return m_imeObject; }
    void registerImeObject(razuvez::VmObject* ime);

    // Class aliases belong to the domain of the calling movie's code, never
    // to the API library's; outside script, to the toplevel's own block.
    razuvez::DomainEnv* runningDomainEnv() override;

    // The toplevel's own host services, else the player's default ones.
    PlayerHostServices* hostServices();
    void setHostServices(PlayerHostServices* services) { m_hostServices = services; }

    // Only code of a trusted sandbox (local trusted, runtime, application)
    // may read the sampler; outside script nobody is trusted.
    bool isSamplerTrusted() override;
    // The table every member-name iterator of the sampler shares; null until
    // the first iterator is made.
    razuvez::DispatchTable* memberNameIteratorTable() const { return m_memberNameIteratorTable; }
    void setMemberNameIteratorTable(razuvez::DispatchTable* table);

    // The classes the VM makes workers and worker domains of.
    razuvez::VmObject* workerClass();
    razuvez::VmObject* workerDomainClass();

    // The code context of the movie the toplevel was made for.
    PlayerCodeContext* codeContext() const { return m_codeContext; }
    void setCodeContext(PlayerCodeContext* context);
    PlayerMovie* ownerMovie() const { return m_ownerMovie; }
    void setOwnerMovie(PlayerMovie* movie) { m_ownerMovie = movie; }

    // Of the innermost code context on the core's frame links; SecurityError
    // 2000 when no movie's code is running.
    PlayerCodeContext* currentCodeContext();
    PlayerMovie* currentMovie();
    razuvez::DomainEnv* currentDomainEnv();
    // The sandbox and the loaded movie of the calling code. Code whose movie
    // has neither yet is refused like code of no movie (SecurityError 2000),
    // so no native acts for a caller it cannot name.
    SecurityContext* currentSecurityContext();
    ScriptPlayer* currentScriptPlayer();

    // A refused access (CorePlayer::checkUrlAccess's codes 2 to 11) as the
    // SecurityError script sees, naming what its message names of the
    // operation, the caller's URL and the target's; codes 0 and 1, and any
    // other, throw nothing and return.
    void throwSecurityError(int32_t verdict, const char* operation, const char* callerUrl, const char* targetUrl);

    // ---- Argument checks (PlayerToplevelChecks.cpp) ----------------------------

    // TypeError 2007 naming the parameter when the value is null.
    void checkNotNull(const void* value, const char* name);
    // RangeError 2027 naming the parameter and the value when it is negative.
    void checkNonNegative(int32_t value, const char* name);
    // ArgumentError 2001 with the count and the minimum when too few came.
    void checkArgumentCount(int32_t count, int32_t minimum);
    // The value when it is an Array, else null.
    static razuvez::ArrayObject* asArray(razuvez::Atom value);
    // The first count elements as single-precision numbers, 0 past the
    // array's end; ArgumentError 2005 ("0", "Array") for anything but an Array.
    void numberArrayToFloats(razuvez::Atom value, float* out, int32_t count);
    // XML and XMLList as their markup, anything else as its string.
    razuvez::String* toRequestString(razuvez::Atom value);

    // ---- Enumerations: option names of the API and their numbers -------------

    struct EnumName {
        const char* name;
        int32_t value;
    };
    // The name is an index into the core's constant strings.
    struct EnumConstant {
        int32_t stringIndex;
        int32_t value;
    };
    // The value of the name that equals the text exactly (case counts):
    // TypeError 2007 for null, then ArgumentError 2008 naming the parameter
    // when no name matches.
    int32_t lookupEnumString(std::span<const EnumName> table, const char* name, razuvez::String* text);
    // The first name of the value, as a new string; ArgumentError 2008 for none.
    razuvez::String* enumStringForValue(std::span<const EnumName> table, const char* name, int32_t value);
    // As lookupEnumString, comparing interned strings by identity.
    int32_t lookupEnumConstant(std::span<const EnumConstant> table, const char* name, razuvez::String* text);
    // "opaque" 0, "normal" 1 ... "shader" 15; ArgumentError 2008 naming
    // "blendMode" for any other text, null included.
    int32_t blendModeFromString(razuvez::String* text);

    // ---- Geometry objects from the player's records (PlayerToplevelGeometry.cpp)

    razuvez::Atom newRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
    razuvez::Atom newRectangleFromBounds(double xmin, double ymin, double xmax, double ymax);
    razuvez::Atom newPoint(double x, double y);
    // Multipliers over 256, offsets as they stand.
    razuvez::Atom newColorTransform(const ColorTransform& transform);
    // Translation from twips to pixels.
    razuvez::Atom newMatrix(const MATRIX& matrix);

    // ---- Definitions by name (PlayerToplevelDefinitions.cpp) -------------------

    // "a.b::C" and "a.b.C" name C in the public namespace a.b, "C" the
    // public namespace itself; the last "::", else the last ".", splits.
    razuvez::Multiname parseQualifiedName(razuvez::String* name);
    // The class, function, namespace or value a name defines in the
    // context's domain, its script run first when it has not; "Vector.<T>"
    // forms apply the vector class to T. ArgumentError 1507 for a null name,
    // ReferenceError 1065 for an unknown one, 1008 for an ambiguous one, 2131
    // for a context without a domain.
    razuvez::Atom getDefinition(PlayerCodeContext* context, razuvez::String* name);
    // In the calling code's context; null outside script.
    razuvez::Atom getDefinitionByName(razuvez::String* name);
    // As the two above, ReferenceError 1014 for a definition that is no class.
    razuvez::ClassClosure* getClassByName(razuvez::String* name);
    razuvez::ClassClosure* getClassOrThrow(PlayerCodeContext* context, razuvez::String* name);
    // As getDefinition in the environment, ReferenceError 2131 for a name
    // it does not define.
    razuvez::Atom getDomainDefinition(razuvez::DomainEnv* domainEnv, razuvez::String* name);
    // Whether the name resolves in the domain; never raises.
    bool hasDefinition(razuvez::DomainEnv* domainEnv, razuvez::String* name);
    // The names as a new Vector.<String>: "uri::name", or "name" alone in
    // a namespace without a URI.
    razuvez::VmObject* definitionNames(std::span<const razuvez::Multiname> definitions);

    // The wall-clock milliseconds getTimer counts from.
    double startTime() const { return m_startTime; }

    // Multi-byte text in the Windows code pages of the charset registry;
    // an unknown charset name means the system code page (0).
    uint32_t charsetToCodePage(razuvez::String* charSet) override;
    razuvez::String* decodeSystemCodePage(const uint8_t* bytes, uint32_t length) override;
    razuvez::String* readMultiByte(uint32_t codePage, uint32_t length, razuvez::DataInput& input) override;
    void writeMultiByte(uint32_t codePage, razuvez::String* value, razuvez::DataOutput& output) override;

    // ---- Symbol classes of the movies whose bindings the toplevel searches ----

    // Listed once, in the order of their first binding, held weakly: an
    // unloaded movie's table drops out. True when the movie was added.
    bool addSymbolMovie(MovieScriptEnv* movie);
    bool hasLiveSymbolMovie();
    // The character bound to the class of the instance traits or to its
    // nearest base class that has one, in the first listed movie that binds
    // either; null when none does. Bound to a character of another kind than
    // the one wanted (a loaded movie's root counting as a sprite), the player
    // aborts with InvalidSWFError 2136.
    static constexpr int32_t kAnyKind = -1;
    SCharacter* findSymbolForClass(razuvez::Traits* traits, int32_t wantedKind);
    // The class linked to a movie's symbol, by the symbol's own movie; null
    // for none.
    razuvez::ClassClosure* classForSymbol(const SCharacter* symbol) const;

    // The fonts script registered, for the life of the toplevel: a plain
    // object from key to Font, one for DefineFont4 fonts and one for the
    // others, made on first use.
    razuvez::VmObject* registeredFonts(bool cff, razuvez::MethodEnv* env);
    // The same table, null while script has registered none.
    razuvez::VmObject* registeredFontsIfAny(bool cff) const { return m_registeredFonts[cff ? 1 : 0]; }

    // An instance of a class bound to an embedded binary-data character
    // starts with a copy of the character's bytes.
    void byteArrayCreated(razuvez::ByteArrayObject* object) override;

    // Encodings below 3 read and write AMF0 (PlayerAmf0Reader,
    // PlayerAmf0Writer), the others AMF3 as the VM does.
    razuvez::Atom readAmfObject(uint8_t encoding, razuvez::DataInput& input) override;
    void writeAmfObject(uint8_t encoding, razuvez::DataOutput& output, razuvez::Atom value) override;
    razuvez::Amf3CustomTypes* amf3CustomTypes() override { return &m_amf3CustomTypes; }

private:
    explicit PlayerToplevel(PlayerVmCore* core);

    // missingId: the ReferenceError of a name nothing defines.
    razuvez::Atom definitionIn(razuvez::DomainEnv* domainEnv, int32_t apiVersion, razuvez::String* name,
                               int32_t missingId);
    razuvez::Atom vectorDefinitionIn(razuvez::DomainEnv* domainEnv, int32_t apiVersion, razuvez::String* name,
                                     int32_t vectorAt, int32_t missingId);
    razuvez::ClassClosure* classOrThrow(razuvez::Atom definition, razuvez::String* name);

    razuvez::NativeClassTable* m_apiClasses = nullptr;
    PlayerAmf3CustomTypes m_amf3CustomTypes{this};
    razuvez::VmObject* m_imeObject = nullptr;
    razuvez::VmObject* m_registeredFonts[2] = {};
    PlayerCodeContext* m_codeContext = nullptr;
    razuvez::DispatchTable* m_memberNameIteratorTable = nullptr;
    // The movie holds its toplevel's records, so it is not traced from here.
    PlayerMovie* m_ownerMovie = nullptr;
    double m_startTime;
    // Owned by its host, which outlives the toplevel; not a collector object.
    PlayerHostServices* m_hostServices = nullptr;
    TVgc::WeakRefList<MovieScriptEnv> m_symbolMovies;
};

} // namespace coreplayer

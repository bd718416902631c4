// The group specifier: a peer-to-peer group's name, services, password
// digests, IP multicast addresses and bootstrap peers as the groupspec
// text, every byte two lowercase hexadecimal digits. Everything before the
// end marker names the group; what follows it does not change which group
// is meant. The texts are built again from the fields on every call.
//
// The authorizations (options 0x15 and 0x17) hold the passwords themselves:
// toString hands them to scripts, which pass the text on, but nothing of the
// runtime writes a groupspec with them to a log, a trace or an error text.

#include <initializer_list>
#include <string>
#include <string_view>

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/GroupSpecifierClass.h"
#include "api/net/GroupspecAddressText.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayBuffer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/CompiledTry.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::ByteArrayObject;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::Toplevel;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The fields in their declared order.
enum Field : uint32_t {
    // Each value is an offset from the class's first own slot, so this order has to match the
    // order of the class's slots. Moving a name makes it read and write another field.
    kRouting,
    kMulticast,
    kObjectReplication,
    kPosting,
    kPublishAuthHash,
    kPostingAuthHash,
    kIpMulticastAddresses,
    kBootstrapPeers,
    kOpenServerChannel,
    kDisablePeerToPeer,
    kTag,
    kUnique,
    kPublishAuth,
    kPostingAuth,
    kIpMulticastMemberUpdates,
    kMinGroupspecVersion,
    // Stays last: its value, 16, is the number of fields above and gives kGroupSpecifier its size.
    kFieldCount,
};
constexpr EventShape kGroupSpecifier{classes::zephyl_net_GroupSpecifier, "GroupSpecifier", {}, kFieldCount};

// Option types.
constexpr uint32_t kPublishDigestOption = 0x05;
constexpr uint32_t kPostingDigestOption = 0x07;
constexpr uint32_t kMulticastAddressOption = 0x0a;
constexpr uint32_t kBootstrapPeerOption = 0x0b;
// Used twice: for the group's name, set once by the constructor, and for the random tag of
// makeUnique(). The two are kept in separate fields, so making a group unique leaves its name in
// place.
constexpr uint32_t kTagOption = 0x0e;
constexpr uint32_t kPublishAuthorizationOption = 0x15;
constexpr uint32_t kPostingAuthorizationOption = 0x17;
constexpr uint32_t kVersionOption = 0x7f;

constexpr int32_t kMaxSupportedGroupspecVersion = 2;
// Movies after this version start at groupspec version 2.
constexpr int32_t kLastVersionOneSwf = 17;
// Also the most randomText() accepts. A larger number here would make it answer null, and
// makeUnique() would then throw.
constexpr uint32_t kUniqueTagBytes = 32;
constexpr int32_t kNullReference = 1009;
constexpr char kHexDigits[] = "0123456789abcdef";

// ---- Fields and texts ---------------------------------------------------------

String* field(CompiledFrame& frame, VmObject* self, Field which)
{
    return machineValue<String*>(frame, readOwnSlot(frame, self, kGroupSpecifier, which));
}

void store(CompiledFrame& frame, VmObject* self, Field which, Atom value)
{
    // The slot is the class's first own slot plus the field's value: kTag, with value 10, lies ten
    // slots after kRouting.
    self->writeSlot(firstOwnSlot(frame, kGroupSpecifier) + which, value);
}

void storeText(CompiledFrame& frame, VmObject* self, Field which, String* text)
{
    store(frame, self, which, valueAtom(frame, text));
}

String* latin1(CompiledFrame& frame, std::string_view text)
{
    return frame.core()->newStringLatin1(text.data(), int32_t(text.size()));
}

// a + b as script concatenates, null as "null".
String* concat(CompiledFrame& frame, String* a, String* b)
{
    return frame.core()->concatStrings(a ? a : latin1(frame, "null"), b ? b : latin1(frame, "null"));
}

// Joins from left to right, starting from an empty text. The parts go through concat(), so a null
// part is not skipped but written as "null".
String* concatAll(CompiledFrame& frame, std::initializer_list<String*> parts)
{
    String* all = latin1(frame, "");
    for (String* part : parts)
        all = concat(frame, all, part);
    return all;
}

bool isNullOrEmpty(const String* text)
{
    return !text || text->isEmpty();
}

// Looks at the atom itself and converts nothing, so a port of 0 is not nullish and counts as
// given.
bool isNullish(Atom value)
{
    return value == razuvez::nullObjectAtom || value == razuvez::undefinedAtom;
}

// ---- Errors -------------------------------------------------------------------

[[noreturn]] void throwWithMessage(CompiledFrame& frame, int32_t errorClass, const char* message)
{
    const Atom errorType = frame.toplevel()->builtinClass(uint32_t(errorClass))->toAtom();
    // Without a message the error's constructor is called with no argument at all, which is not
    // the same as passing null or an empty text.
    frame.throwValue(message ? frame.construct(errorType, latin1(frame, message)->toAtom()) : frame.construct(errorType));
}

[[noreturn]] void throwRangeError(CompiledFrame& frame)
{
    throwWithMessage(frame, Toplevel::kRangeErrorClass, nullptr);
}

// Throws TypeError 1009, as script does when it uses a null reference. Helpers call it before they
// dereference a string or byte array that came from script.
void requireNonNull(CompiledFrame& frame, const void* value)
{
    if (!value)
        frame.throwError(Toplevel::kTypeErrorClass, kNullReference);
}

// The digest and random helpers answer null when the system's crypto
// fails. A groupspec option built from that would carry the fixed text
// "null" in place of a digest or a uniqueness tag, so the call fails.
String* requireCryptoText(CompiledFrame& frame, String* text, const char* failure)
{
    if (!text)
        throwWithMessage(frame, Toplevel::kErrorClass, failure);
    return text;
}

// ---- The encodings ------------------------------------------------------------

String* hexByte(CompiledFrame& frame, uint32_t n)
{
    // n is unsigned, so a negative script number converted on the way here arrives as a very large
    // one and is refused too.
    if (n > 255)
        throwRangeError(frame);
    // High half first: 171 is 0xab, whose halves 10 and 11 pick "a" and "b".
    const char digits[2] = {kHexDigits[n >> 4], kHexDigits[n & 15]};
    return latin1(frame, std::string_view(digits, 2));
}

// Writes n in groups of seven bits, highest group first, with the top bit set on each byte but the
// last. For 300 the loop collects 0x2c and then 2; written backwards, with 0x80 added to the 2,
// they give "822c".
String* vlu(CompiledFrame& frame, uint32_t n)
{
    // A 32-bit number fills at most five groups of seven bits, so the array cannot overflow.
    char groups[10];
    int32_t count = 0;
    // The test comes after the body so that 0 still yields one group and is written as "00" rather
    // than as nothing.
    do {
        groups[count++] = char(n & 0x7f);
        n >>= 7;
    } while (n);
    std::string text;
    for (int32_t i = count - 1; i >= 0; --i) {
        const uint8_t byte = uint8_t(groups[i] | (i > 0 ? 0x80 : 0));
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return latin1(frame, text);
}

// An option is its length, its type and its value. The length counts bytes of type and value
// together, not digits, hence the division by two, and does not count itself. It is variable in
// size: a value of 200 bytes with a one-byte type has length 201, written "8149". The value has to
// be hexadecimal text already; a null one is written as "null".
String* toOption(CompiledFrame& frame, uint32_t type, String* value)
{
    String* typed = concat(frame, vlu(frame, type), value);
    return concat(frame, vlu(frame, uint32_t(typed->length() / 2)), typed);
}

String* byteArrayToHex(CompiledFrame& frame, ByteArrayObject* bytes)
{
    // A null array throws here, while an empty one gives an empty text.
    requireNonNull(frame, bytes);
    razuvez::ByteArrayBuffer* buffer = bytes->byteArray().buffer();
    const uint32_t length = buffer->length();
    std::string text(size_t(length) * 2, '0');
    // data() is asked for only when there is content; with length 0 the loop does not run and the
    // null pointer is not read.
    const uint8_t* data = length ? buffer->data() : nullptr;
    for (uint32_t i = 0; i < length; ++i) {
        text[2 * i] = kHexDigits[data[i] >> 4];
        text[2 * i + 1] = kHexDigits[data[i] & 15];
    }
    return latin1(frame, text);
}

// Calls the script method writeUTFBytes on a new array, which writes the UTF-8 bytes without a
// length in front. The position is left at the end, and saltedSha256() relies on that to append
// after the salt.
ByteArrayObject* stringToBytes(CompiledFrame& frame, String* text)
{
    ByteArrayObject* bytes = newByteArray(frame.toplevel());
    frame.callProperty(frame.publicName("writeUTFBytes"), bytes->toAtom(), valueAtom(frame, text));
    return bytes;
}

// May answer null when the digest fails. Code that builds an option from it goes through
// requireCryptoText(); the static SHA256 binding hands the null to the script.
String* sha256Text(CompiledFrame& frame, ByteArrayObject* bytes)
{
    return GroupSpecifierClass::digestText(bytes, frame.env());
}

constexpr char kDigestFailed[] = "The digest could not be computed.";

// With a salt the result is the salt's own digits followed by the digest of salt and content
// together, so whoever reads the option has the salt needed to repeat the digest. The salt "ab"
// gives "6162" and then 64 digits. A null or empty salt leaves the 64 digits of the content's
// digest alone.
String* saltedSha256(CompiledFrame& frame, String* salt, ByteArrayObject* bytes)
{
    requireNonNull(frame, bytes);
    if (isNullOrEmpty(salt))
        return requireCryptoText(frame, sha256Text(frame, bytes), kDigestFailed);
    ByteArrayObject* salted = stringToBytes(frame, salt);
    // Has to be taken before the content is appended to the same array; afterwards these digits
    // would contain the password as well as the salt.
    String* saltHex = byteArrayToHex(frame, salted);
    // Appends the whole content, from offset 0, at the position where writing the salt ended.
    frame.callProperty(frame.publicName("writeBytes"), salted->toAtom(), bytes->toAtom(), razuvez::intAtom(0),
                       razuvez::intAtom(int32_t(bytes->byteArray().buffer()->length())));
    frame.setProperty(frame.publicName("position"), salted->toAtom(), razuvez::intAtom(0));
    return concat(frame, saltHex, requireCryptoText(frame, sha256Text(frame, salted), kDigestFailed));
}

// The option whose value is the text's UTF-8 bytes.
String* textOption(CompiledFrame& frame, uint32_t type, String* text)
{
    // For type 0x0e and the text "abc" the value is "616263"; with the type that makes four bytes,
    // so the option reads "040e616263".
    return toOption(frame, type, byteArrayToHex(frame, stringToBytes(frame, text)));
}

// The text's units, for the address readers.
std::u16string unitsOf(const String* text)
{
    // Reads the length at once, so the text must not be null. The address readers call
    // requireNonNull() before they come here.
    std::u16string units(size_t(text->length()), u'\0');
    for (int32_t i = 0; i < text->length(); ++i)
        units[size_t(i)] = text->charCodeAtIndex(i);
    return units;
}

// The bracketed reading has precedence. The plain one is tried only when that finds nothing, and
// the caller has to check found on what comes back.
DottedQuad findQuad(const String* address, bool withPort)
{
    const std::u16string units = unitsOf(address);
    const DottedQuad bracketed = findDottedQuad(units, true, withPort);
    return bracketed.found ? bracketed : findDottedQuad(units, false, withPort);
}

// hexByte(int(p / 256)) and hexByte(p & 0xff).
String* portText(CompiledFrame& frame, double port)
{
    // High byte first: 1935 / 256 is cut to 7 and 1935 & 0xff is 143, so the text is "078f". The
    // result is four digits long, which encodeIPMulticastAddress() relies on. A port of 65536 has
    // a high part of 256, and hexByte() throws a RangeError.
    String* high = hexByte(frame, scriptUint(double(scriptInt(port / 256))));
    return concat(frame, high, hexByte(frame, uint32_t(scriptInt(port) & 0xff)));
}

String* inetPtoHex4(CompiledFrame& frame, String* address, Atom port)
{
    requireNonNull(frame, address);
    // A null or undefined port means the text must carry it, and findQuad() is then told to look
    // for one. Otherwise the argument is used, converted to an integer, and 0 is a valid choice.
    const bool portInText = isNullish(port);
    const double given = portInText ? 0 : double(frame.toInt32(port));
    const DottedQuad quad = findQuad(address, portInText);
    if (!quad.found)
        throwWithMessage(frame, razuvez::Toplevel::kArgumentErrorClass, "Invalid address");
    String* text = latin1(frame, "");
    // The parts are not checked before this point: one above 255 is refused by hexByte() with a
    // RangeError. The parts 224, 0, 0 and 1 with port 1935 give "e0000001078f".
    for (double part : quad.parts)
        text = concat(frame, text, hexByte(frame, scriptUint(part)));
    return concat(frame, text, portText(frame, portInText ? quad.port : given));
}

String* inetPtoHex6(CompiledFrame& frame, String* address, Atom port)
{
    requireNonNull(frame, address);
    // toBoolean() makes a port of 0 look absent to the reader, whereas isNullish() below takes it
    // as given. An address without a port therefore passes when the argument is 0, which is how a
    // source address is read.
    const Ipv6Reading reading = readIpv6(unitsOf(address), frame.toBoolean(port));
    if (reading.error == Ipv6Reading::kRangeError)
        throwRangeError(frame);
    // With no port in the text and a null or undefined argument there is nothing to encode, so
    // this fails like an unreadable address does.
    if (reading.error == Ipv6Reading::kArgumentError || (!reading.hasPortToken && isNullish(port)))
        throwWithMessage(frame, Toplevel::kArgumentErrorClass, nullptr);
    // A port in the text wins over the argument, which is then not converted at all.
    const int32_t portNumber = reading.hasPortToken ? scriptInt(reading.portToken) : frame.toInt32(port);
    // Checked before portText(), which keeps only the low eight bits of its second byte. Ports 0
    // and 65535 are both accepted and become "0000" and "ffff".
    if (portNumber < 0 || portNumber > 65535)
        throwRangeError(frame);
    return concat(frame, latin1(frame, reading.digits), portText(frame, double(portNumber)));
}

// The IPv6 reading first; any Error it raises makes it the IPv4 one.
String* encodeIPMulticastAddress(CompiledFrame& frame, String* address, Atom port, String* source)
{
    static const razuvez::AotHandlerRecord kHandlers[] = {{0, 1, 0, 0, 0}};
    razuvez::Traits* const types[] = {
        static_cast<razuvez::ClassClosure*>(frame.toplevel()->builtinClass(Toplevel::kErrorClass))->instanceTraits()};
    // Both locals change after _setjmp and are read after a possible jump back to it. Without
    // volatile, C leaves their values undefined in that case.
    String* volatile value = nullptr;
    volatile bool is6 = true;
    {
        razuvez::CompiledTry guard(frame, kHandlers, types);
        // Zero on the direct call, nonzero when a throw jumps back here. The call stays in this
        // function because the jump is valid only while the function that called _setjmp is still
        // running.
        if (_setjmp(guard.jmpbuf()) == 0) {
            guard.at(0);
            value = inetPtoHex6(frame, address, port);
            guard.leave();
        } else {
            guard.matchHandler();
            // The guard is left before the IPv4 reading starts, so an error from that reading goes
            // on to the caller instead of being handled here.
            guard.leave();
            is6 = false;
            // When both readings fail, the script sees this one's error. A null address throws
            // 1009 in the first reading, is caught, and throws 1009 again here.
            value = inetPtoHex4(frame, address, port);
        }
    }
    if (!isNullOrEmpty(source)) {
        // The source is read in the same family as the address, with no second attempt, so an IPv4
        // source beside an IPv6 address throws. The port 0 is a filler that lets a source without
        // a port through.
        String* sourceText =
            is6 ? inetPtoHex6(frame, source, razuvez::intAtom(0)) : inetPtoHex4(frame, source, razuvez::intAtom(0));
        // Drops the last four digits, the port, since a source is written as an address alone. An
        // IPv4 source shrinks from twelve digits to eight.
        value = concat(frame, value, sourceText->substring(0, sourceText->length() - 4));
    }
    return toOption(frame, kMulticastAddressOption, value);
}

// ---- Instance members -----------------------------------------------------------

void setPassword(CompiledFrame& frame, VmObject* self, String* password, String* salt, Field authorization,
                 Field digest, uint32_t authorizationType, uint32_t digestType)
{
    // A null or empty password takes the service's password away: both texts become empty and add
    // nothing to the groupspec. The constructor uses this path to give the fields their first
    // values.
    if (isNullOrEmpty(password)) {
        storeText(frame, self, authorization, latin1(frame, ""));
        storeText(frame, self, digest, latin1(frame, ""));
        return;
    }
    ByteArrayObject* bytes = stringToBytes(frame, password);
    frame.setProperty(frame.publicName("position"), bytes->toAtom(), razuvez::intAtom(0));
    // The digest first: when it fails, neither option changes.
    String* digestOption = toOption(frame, digestType, saltedSha256(frame, salt, bytes));
    // bytes still holds just the password here, since saltedSha256() appends to an array of its
    // own and only reads this one.
    storeText(frame, self, authorization, toOption(frame, authorizationType, byteArrayToHex(frame, bytes)));
    storeText(frame, self, digest, digestOption);
}

Atom setPublishPassword(VmObject* self, String* password, String* salt, MethodEnv* env)
{
    CompiledFrame frame(env);
    setPassword(frame, self, password, salt, kPublishAuth, kPublishAuthHash, kPublishAuthorizationOption,
                kPublishDigestOption);
    return razuvez::undefinedAtom;
}

Atom setPostingPassword(VmObject* self, String* password, String* salt, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The same steps as for publishing, with the posting fields and option types 0x17 and 0x07.
    // Field and type have to be changed in pairs, or a password would be written as the other
    // service's.
    setPassword(frame, self, password, salt, kPostingAuth, kPostingAuthHash, kPostingAuthorizationOption,
                kPostingDigestOption);
    return razuvez::undefinedAtom;
}

Atom clearList(CompiledFrame& frame, VmObject* self, Field list)
{
    // An empty text, not null: appendToList() and groupspecExtras() join this field as it is, and
    // a null would show up as "null".
    storeText(frame, self, list, latin1(frame, ""));
    return razuvez::undefinedAtom;
}

Atom clearIPMulticastAddresses(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return clearList(frame, self, kIpMulticastAddresses);
}

Atom clearBootstrapPeers(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return clearList(frame, self, kBootstrapPeers);
}

Atom instanceInit(VmObject* self, String* name, MethodEnv* env)
{
    CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Checked after the base constructor has run but before any field is written.
    if (isNullOrEmpty(name))
        throwWithMessage(frame, Toplevel::kArgumentErrorClass, "Name can not be empty");
    String* none = latin1(frame, "");
    storeText(frame, self, kTag, textOption(frame, kTagOption, name));
    // The text fields all need a value before the first groupspec is built, because concat() would
    // write an unset null one as "null". A text field added to the class has to be set here too.
    for (Field off : {kUnique, kRouting, kMulticast, kObjectReplication, kPosting})
        storeText(frame, self, off, none);
    setPassword(frame, self, nullptr, nullptr, kPublishAuth, kPublishAuthHash, kPublishAuthorizationOption,
                kPublishDigestOption);
    setPassword(frame, self, nullptr, nullptr, kPostingAuth, kPostingAuthHash, kPostingAuthorizationOption,
                kPostingDigestOption);
    clearList(frame, self, kIpMulticastAddresses);
    clearList(frame, self, kBootstrapPeers);
    for (Field off : {kOpenServerChannel, kDisablePeerToPeer, kIpMulticastMemberUpdates})
        storeText(frame, self, off, none);
    // Content of version 18 or later starts at 2, and 17 or earlier at 1. The script can change it
    // afterwards through the setter.
    const int32_t version = GroupSpecifierClass::swfVersion(self, env) > kLastVersionOneSwf ? 2 : 1;
    store(frame, self, kMinGroupspecVersion, razuvez::intAtom(version));
    return razuvez::undefinedAtom;
}

// A service's fixed option text when on, "" when off.
template <Field Which>
bool serviceEnabled(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // There is no separate flag: the stored option text is the state, and any text that is not
    // empty means on.
    return !isNullOrEmpty(field(frame, self, Which));
}

// Stores what toOption() would give for a type without a value: length 1, then the type, so type
// 0x1b is "011b". This holds for types below 0x80, which take one byte. Switching on twice
// replaces the text and does not add a second option.
template <Field Which, uint8_t Type>
Atom setServiceEnabled(VmObject* self, bool enabled, MethodEnv* env)
{
    CompiledFrame frame(env);
    const char option[4] = {'0', '1', kHexDigits[Type >> 4], kHexDigits[Type & 15]};
    // The array has no terminating zero, so its length of 4 has to be given.
    storeText(frame, self, Which, latin1(frame, enabled ? std::string_view(option, 4) : std::string_view()));
    return razuvez::undefinedAtom;
}

void appendToList(CompiledFrame& frame, VmObject* self, Field list, String* option)
{
    // Options keep the order in which they were added, and one added twice stands in the text
    // twice.
    storeText(frame, self, list, concat(frame, field(frame, self, list), option));
}

Atom addIPMulticastAddress(VmObject* self, String* address, Atom port, String* source, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The option is fully built before the list is touched, so an address that throws leaves the
    // earlier ones as they were.
    appendToList(frame, self, kIpMulticastAddresses, encodeIPMulticastAddress(frame, address, port, source));
    return razuvez::undefinedAtom;
}

Atom addBootstrapPeer(VmObject* self, String* peerID, MethodEnv* env)
{
    CompiledFrame frame(env);
    // peerID is put in unchanged and has to be hexadecimal digits already, because the length is
    // taken as half its characters.
    appendToList(frame, self, kBootstrapPeers, toOption(frame, kBootstrapPeerOption, peerID));
    return razuvez::undefinedAtom;
}

Atom makeUnique(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    String* tag = requireCryptoText(frame, GroupSpecifierClass::randomText(kUniqueTagBytes, env),
                                    "The secure random generator failed.");
    // The tag is 32 bytes and its type one more, so the option starts with "210e", followed by 64
    // digits. A second call replaces the tag, and the object then names a different group.
    storeText(frame, self, kUnique, toOption(frame, kTagOption, tag));
    return razuvez::undefinedAtom;
}

int32_t minGroupspecVersion(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.toInt32(readOwnSlot(frame, self, kGroupSpecifier, kMinGroupspecVersion));
}

Atom setMinGroupspecVersion(VmObject* self, int32_t version, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Zero and negative versions are stored as 1, the lowest.
    store(frame, self, kMinGroupspecVersion, razuvez::intAtom(version > 1 ? version : 1));
    return razuvez::undefinedAtom;
}

String* groupspecExtras(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return concat(frame, field(frame, self, kIpMulticastAddresses), field(frame, self, kBootstrapPeers));
}

// Builds the prefix, the options that name the group, the end marker and then the addresses and
// peers. The password texts are left out, but their digests are included.
String* groupspecWithoutAuthorizations(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const int32_t version = minGroupspecVersion(self, env);
    String* text = latin1(frame, "G:");
    // Version 1 is expressed by leaving the option out. Version 2 encodes as "02", and with type
    // 0x7f the text begins "G:027f02".
    if (version > 1)
        text = concat(frame, text, toOption(frame, kVersionOption, vlu(frame, uint32_t(version))));
    // This is the order in the text, not the order of the fields. It is part of the group's name,
    // so moving an entry would make the same settings name another group. Fields that are off are
    // empty and add nothing.
    for (Field part : {kRouting, kMulticast, kObjectReplication, kPosting, kPublishAuthHash, kPostingAuthHash,
                       kOpenServerChannel, kDisablePeerToPeer, kTag, kUnique, kIpMulticastMemberUpdates})
        text = concat(frame, text, field(frame, self, part));
    // "00" can serve as the end marker because it reads as a length of zero, and an option's
    // length is at least 1 for its type.
    return concatAll(frame, {text, latin1(frame, "00"), groupspecExtras(self, env)});
}

String* authorizations(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Publishing first, then posting; empty when neither password is set.
    return concat(frame, field(frame, self, kPublishAuth), field(frame, self, kPostingAuth));
}

String* groupspecWithAuthorizations(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Both halves are called by their public names on the object, not as C++ functions, so a
    // script subclass that overrides one of them is respected.
    const Atom without = frame.callProperty(frame.publicName("groupspecWithoutAuthorizations"), self->toAtom());
    const Atom extra = frame.callProperty(frame.publicName("authorizations"), self->toAtom());
    // The authorizations follow the end marker, after the addresses and peers, so adding them
    // leaves the group the same.
    return concat(frame, frame.coerceToString(without), frame.coerceToString(extra));
}

String* toString(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Also goes through the public name, so an override of groupspecWithAuthorizations changes
    // this text as well.
    return frame.coerceToString(frame.callProperty(frame.publicName("groupspecWithAuthorizations"), self->toAtom()));
}

// ---- Static members -------------------------------------------------------------

int32_t maxSupportedGroupspecVersion(VmObject*, MethodEnv*)
{
    return kMaxSupportedGroupspecVersion;
}

template <uint32_t Type>
String* encodeAuthorization(VmObject*, String* password, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Null throws 1009, unlike in setPassword(), where it clears. An empty password is encoded
    // too, as an option without a value: "0115" for publishing.
    requireNonNull(frame, password);
    return textOption(frame, Type, password);
}

// Returns the option without storing it, and throws for the same addresses as
// addIPMulticastAddress(). It is bound to both the public and the private static method.
String* encodeIPMulticastAddressSpec(VmObject*, String* address, Atom port, String* source, MethodEnv* env)
{
    CompiledFrame frame(env);
    return encodeIPMulticastAddress(frame, address, port, source);
}

String* encodeBootstrapPeerIDSpec(VmObject*, String* peerID, MethodEnv* env)
{
    CompiledFrame frame(env);
    return toOption(frame, kBootstrapPeerOption, peerID);
}

// This and the statics below open a frame of their own and call the helper that the instance
// members share, so a change to a helper reaches both.
String* hexByteStatic(VmObject*, uint32_t n, MethodEnv* env)
{
    CompiledFrame frame(env);
    return hexByte(frame, n);
}

String* vluStatic(VmObject*, uint32_t n, MethodEnv* env)
{
    CompiledFrame frame(env);
    return vlu(frame, n);
}

String* toOptionStatic(VmObject*, uint32_t type, String* value, MethodEnv* env)
{
    CompiledFrame frame(env);
    return toOption(frame, type, value);
}

String* byteArrayToHexStatic(VmObject*, ByteArrayObject* bytes, MethodEnv* env)
{
    CompiledFrame frame(env);
    return byteArrayToHex(frame, bytes);
}

VmObject* stringToBytesStatic(VmObject*, String* text, MethodEnv* env)
{
    CompiledFrame frame(env);
    return stringToBytes(frame, text);
}

String* sha256Static(VmObject*, ByteArrayObject* bytes, MethodEnv* env)
{
    CompiledFrame frame(env);
    return sha256Text(frame, bytes);
}

String* saltedSha256Static(VmObject*, String* salt, ByteArrayObject* bytes, MethodEnv* env)
{
    CompiledFrame frame(env);
    return saltedSha256(frame, salt, bytes);
}

String* inetPtoHex4Static(VmObject*, String* address, Atom port, MethodEnv* env)
{
    CompiledFrame frame(env);
    return inetPtoHex4(frame, address, port);
}

String* inetPtoHex6Static(VmObject*, String* address, Atom port, MethodEnv* env)
{
    CompiledFrame frame(env);
    return inetPtoHex6(frame, address, port);
}

// The first list binds the natives, the second the script bodies by method index. A service's
// getter and setter must name the same field, or the getter would report another service; the
// setter's second argument is the option type written to the groupspec, so changing it changes
// what other readers of the text see.
const ApiBindings kGroupSpecifierBindings{
    {
        native<&GroupSpecifierClass::swfVersion>(methods::zephyl_net_GroupSpecifier_swfVersion_get),
        native<&GroupSpecifierClass::calcSHA256Digest>(methods::zephyl_net_GroupSpecifier_static_calcSHA256Digest),
        native<&GroupSpecifierClass::GetCryptoRandomString>(
            methods::zephyl_net_GroupSpecifier_static_GetCryptoRandomString),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_GroupSpecifier>>(methods::GroupSpecifier_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_GroupSpecifier_cinit),
        compiled<&instanceInit>(methods::zephyl_net_GroupSpecifier_iinit),
        compiled<&serviceEnabled<kRouting>>(methods::zephyl_net_GroupSpecifier_routingEnabled_get),
        compiled<&setServiceEnabled<kRouting, 0x00>>(methods::zephyl_net_GroupSpecifier_routingEnabled_set),
        compiled<&serviceEnabled<kMulticast>>(methods::zephyl_net_GroupSpecifier_multicastEnabled_get),
        compiled<&setServiceEnabled<kMulticast, 0x01>>(methods::zephyl_net_GroupSpecifier_multicastEnabled_set),
        compiled<&serviceEnabled<kObjectReplication>>(methods::zephyl_net_GroupSpecifier_objectReplicationEnabled_get),
        compiled<&setServiceEnabled<kObjectReplication, 0x02>>(
            methods::zephyl_net_GroupSpecifier_objectReplicationEnabled_set),
        compiled<&serviceEnabled<kPosting>>(methods::zephyl_net_GroupSpecifier_postingEnabled_get),
        compiled<&setServiceEnabled<kPosting, 0x03>>(methods::zephyl_net_GroupSpecifier_postingEnabled_set),
        compiled<&serviceEnabled<kOpenServerChannel>>(methods::zephyl_net_GroupSpecifier_serverChannelEnabled_get),
        compiled<&setServiceEnabled<kOpenServerChannel, 0x0c>>(
            methods::zephyl_net_GroupSpecifier_serverChannelEnabled_set),
        compiled<&serviceEnabled<kDisablePeerToPeer>>(methods::zephyl_net_GroupSpecifier_peerToPeerDisabled_get),
        compiled<&setServiceEnabled<kDisablePeerToPeer, 0x0d>>(
            methods::zephyl_net_GroupSpecifier_peerToPeerDisabled_set),
        compiled<&serviceEnabled<kIpMulticastMemberUpdates>>(
            methods::zephyl_net_GroupSpecifier_ipMulticastMemberUpdatesEnabled_get),
        compiled<&setServiceEnabled<kIpMulticastMemberUpdates, 0x1b>>(
            methods::zephyl_net_GroupSpecifier_ipMulticastMemberUpdatesEnabled_set),
        compiled<&setPublishPassword>(methods::zephyl_net_GroupSpecifier_setPublishPassword),
        compiled<&setPostingPassword>(methods::zephyl_net_GroupSpecifier_setPostingPassword),
        compiled<&addIPMulticastAddress>(methods::zephyl_net_GroupSpecifier_addIPMulticastAddress),
        compiled<&addBootstrapPeer>(methods::zephyl_net_GroupSpecifier_addBootstrapPeer),
        compiled<&makeUnique>(methods::zephyl_net_GroupSpecifier_makeUnique),
        compiled<&minGroupspecVersion>(methods::zephyl_net_GroupSpecifier_minGroupspecVersion_get),
        compiled<&setMinGroupspecVersion>(methods::zephyl_net_GroupSpecifier_minGroupspecVersion_set),
        compiled<&groupspecWithoutAuthorizations>(methods::zephyl_net_GroupSpecifier_groupspecWithoutAuthorizations),
        compiled<&groupspecWithAuthorizations>(methods::zephyl_net_GroupSpecifier_groupspecWithAuthorizations),
        compiled<&authorizations>(methods::zephyl_net_GroupSpecifier_authorizations),
        compiled<&toString>(methods::zephyl_net_GroupSpecifier_toString),
        compiled<&clearIPMulticastAddresses>(methods::zephyl_net_GroupSpecifier_private_clearIPMulticastAddresses),
        compiled<&clearBootstrapPeers>(methods::zephyl_net_GroupSpecifier_private_clearBootstrapPeers),
        compiled<&groupspecExtras>(methods::zephyl_net_GroupSpecifier_private_groupspecExtras),
        compiled<&maxSupportedGroupspecVersion>(
            methods::zephyl_net_GroupSpecifier_static_maxSupportedGroupspecVersion_get),
        compiled<&encodeAuthorization<kPostingAuthorizationOption>>(
            methods::zephyl_net_GroupSpecifier_static_encodePostingAuthorization),
        compiled<&encodeAuthorization<kPublishAuthorizationOption>>(
            methods::zephyl_net_GroupSpecifier_static_encodePublishAuthorization),
        compiled<&encodeIPMulticastAddressSpec>(methods::zephyl_net_GroupSpecifier_static_encodeIPMulticastAddressSpec),
        compiled<&encodeBootstrapPeerIDSpec>(methods::zephyl_net_GroupSpecifier_static_encodeBootstrapPeerIDSpec),
        compiled<&hexByteStatic>(methods::zephyl_net_GroupSpecifier_static_private_hexByte),
        compiled<&vluStatic>(methods::zephyl_net_GroupSpecifier_static_private_vlu),
        compiled<&toOptionStatic>(methods::zephyl_net_GroupSpecifier_static_private_toOption),
        compiled<&byteArrayToHexStatic>(methods::zephyl_net_GroupSpecifier_static_private_byteArrayToHex),
        compiled<&stringToBytesStatic>(methods::zephyl_net_GroupSpecifier_static_private_stringToBytes),
        compiled<&sha256Static>(methods::zephyl_net_GroupSpecifier_static_private_SHA256),
        compiled<&saltedSha256Static>(methods::zephyl_net_GroupSpecifier_static_private_SaltedSHA256),
        compiled<&encodeIPMulticastAddressSpec>(
            methods::zephyl_net_GroupSpecifier_static_private_encodeIPMulticastAddress),
        compiled<&inetPtoHex4Static>(methods::zephyl_net_GroupSpecifier_static_private_inet_ptohex4),
        compiled<&inetPtoHex6Static>(methods::zephyl_net_GroupSpecifier_static_private_inet_ptohex6),
    }};

} // namespace

} // namespace coreplayer::api

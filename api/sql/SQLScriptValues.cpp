/*
 * Turns script values into parameters for the SQLite layer and result columns back into script
 * values. captureParameters walks an object's properties and has parameterOf turn each value into
 * a SQLParameterValue. columnValue goes the other way: the storage class of the cell picks the
 * branch, then the type code of the column picks the conversion. Objects with no simpler form
 * travel as blobs in AMF form, and kOwnBlobMarker ties the two directions together: parameterOf
 * writes it and blobValue looks for it. Text that fails to become XML and blobs that do not read
 * as AMF fall back to the raw value through orOnError.
 */
#include "api/sql/SQLScriptValues.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "api/library/ApiScriptSupport.h"
#include "player/storage/sql/SqliteLayer.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/ClassAliasesIgnored.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::Toplevel;
namespace builtins = razuvez::builtin::classes;

// What this runtime's own writes put before a value's AMF form, so that only
// blobs it wrote are read with the application's class aliases. No AMF3
// value starts with 0xFF.
constexpr uint8_t kOwnBlobMarker[] = {0xFF, 'V', 'Y', 'R'};

razuvez::VmObject* builtinClass(Toplevel* toplevel, uint32_t classId) { return toplevel->builtinClass(classId); }

bool isInstance(Toplevel* toplevel, Atom value, uint32_t classId)
{
    return isBuiltinInstance(value, classId, toplevel);
}

// Calls a method looked up by name at run time. Slot 0 of argv holds the receiver and argc does
// not count it, so there is room for three arguments at most.
Atom callMethod(Toplevel* toplevel, Atom receiver, const char* name, std::initializer_list<Atom> arguments)
{
    Atom argv[4] = {receiver};
    int32_t argc = 0;
    for (Atom argument : arguments)
        argv[++argc] = argument;
    const Atom method = toplevel->getPublicProperty(receiver, toplevel->core()->internLatin1(name));
    return razuvez::atomObject(method)->call(argc, argv);
}

// Same layout as callMethod, with the class in slot 0, which leaves room for seven arguments: a
// single one goes to argv[1] and gives argc 1.
Atom construct(Toplevel* toplevel, uint32_t classId, std::initializer_list<Atom> arguments)
{
    Atom argv[8] = {builtinClass(toplevel, classId)->toAtom()};
    int32_t argc = 0;
    for (Atom argument : arguments)
        argv[++argc] = argument;
    return builtinClass(toplevel, classId)->construct(argc, argv);
}

// The body's value, or the fallback's when the body raises.
template <typename Body, typename Fallback>
Atom orOnError(razuvez::VmCore* core, Body body, Fallback fallback)
{
    razuvez::TryFrame frame;
    // The frame is entered before setjmp fills its buffer. A raise inside body comes back as a
    // nonzero return and skips the rest of body, so body should hold no local whose destructor
    // matters.
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        const Atom value = body();
        frame.leave();
        return value;
    }
    // The frame is left before the fallback runs, so an error raised by the fallback goes to the
    // next frame out and not back into this one.
    frame.resumeInCatch();
    frame.leave();
    return fallback();
}

// Tests the types in order, and the last branch takes whatever no earlier test claimed. A new type
// with its own form therefore needs its test above that branch.
SQLParameterValue parameterOf(Toplevel* toplevel, Atom value)
{
    razuvez::VmCore* core = toplevel->core();
    SQLParameterValue parameter;
    if (isInstance(toplevel, value, builtins::Date)) {
        parameter.kind = SQLParameterValue::Date;
        const double time = static_cast<razuvez::DateObject*>(razuvez::atomObject(value))->time();
        std::optional<SqliteLayer::CivilTime> civil;
        // 8.64e15 milliseconds, 100,000,000 days either side of 1970, is the ECMAScript limit for
        // a date. NaN or a time beyond it leaves civil empty while the kind stays Date.
        if (std::isfinite(time) && std::fabs(time) <= 8.64e15) {
            // Fractions of a millisecond are dropped before the split into fields. DateMath counts
            // months from 0 and CivilTime from 1, so January becomes 0 + 1 = 1.
            const double local = razuvez::DateMath::localTime(std::trunc(time));
            civil = SqliteLayer::CivilTime{razuvez::DateMath::yearFromTime(local),
                                           razuvez::DateMath::monthFromTime(local) + 1,
                                           razuvez::DateMath::dateFromTime(local),
                                           razuvez::DateMath::hourFromTime(local),
                                           razuvez::DateMath::minFromTime(local),
                                           razuvez::DateMath::secFromTime(local),
                                           razuvez::DateMath::msFromTime(local)};
        }
        parameter.value = civil;
    } else if (razuvez::isBooleanAtom(value)) {
        parameter.kind = SQLParameterValue::Boolean;
        parameter.value = int32_t(value == razuvez::trueAtom ? 1 : 0);
    } else if (razuvez::isNumberAtom(value)) {
        SQLParameterValue::Kind kind;
        // The call fills kind through its reference argument, so kind can be read only afterwards.
        parameter.value = SQLParameterValue::number(core->convertToNumber(value), kind);
        parameter.kind = kind;
    } else if (razuvez::isNullOrUndefined(value)) {
        parameter.kind = SQLParameterValue::Null;
    } else if (isInstance(toplevel, value, builtins::XML) || isInstance(toplevel, value, builtins::XMLList)) {
        parameter.kind = isInstance(toplevel, value, builtins::XML) ? SQLParameterValue::Xml : SQLParameterValue::XmlList;
        // toXMLString keeps the tags, where toString would reduce an element with simple content
        // to its bare text.
        parameter.value = SQLScriptValues::unitsOf(core->convertToString(callMethod(toplevel, value, "toXMLString", {})));
    } else if (razuvez::isStringAtom(value)) {
        parameter.kind = SQLParameterValue::Text;
        parameter.value = SQLScriptValues::unitsOf(razuvez::atomString(value));
    } else {
        // Any other object is stored as its AMF form, marked as this
        // runtime's own.
        parameter.kind = SQLParameterValue::Object;
        razuvez::ByteArrayObject* bytes = newByteArray(toplevel);
        callMethod(toplevel, bytes->toAtom(), "writeObject", {value});
        // The pointer is taken only after writeObject has filled the array. A form of 10 bytes
        // gives a blob of 14, the 4 marker bytes first.
        const uint8_t* data = bytes->byteArray().dataPointer();
        std::vector<uint8_t> blob(std::begin(kOwnBlobMarker), std::end(kOwnBlobMarker));
        blob.insert(blob.end(), data, data + bytes->byteArray().length());
        parameter.value = std::move(blob);
    }
    return parameter;
}

// Undoes the month shift of parameterOf: Julian day 2440587.5 is 1970-01-01 00:00, month 1 in
// CivilTime and month 0 for composeTime. A day with no civil time gives a Date built from NaN, not
// null.
Atom dateOfJulianDay(Toplevel* toplevel, double julianDay)
{
    const std::optional<SqliteLayer::CivilTime> civil = SqliteLayer::civilTimeOf(julianDay);
    double time = NAN;
    if (civil) {
        time = razuvez::DateMath::composeTime(false, civil->year, civil->month - 1, civil->day, civil->hours,
                                              civil->minutes, civil->seconds, civil->milliseconds);
    }
    razuvez::VmCore* core = toplevel->core();
    return construct(toplevel, builtins::Date, {core->atomFromDouble(time)});
}

razuvez::ByteArrayObject* bytesOf(Toplevel* toplevel, std::span<const uint8_t> blob)
{
    razuvez::ByteArrayObject* bytes = newByteArray(toplevel);
    // The length is set first so that dataPointer has room for the copy. Position 0 lets a
    // following readObject start at the first byte.
    bytes->byteArray().setLength(uint32_t(blob.size()));
    std::copy(blob.begin(), blob.end(), bytes->byteArray().dataPointer());
    bytes->byteArray().setPosition(0);
    return bytes;
}

// A blob holds a value's AMF form. One this runtime wrote reads with the
// application's class aliases; one from elsewhere makes no class of the
// application. Bytes that do not read as AMF come back as a ByteArray of
// themselves.
Atom blobValue(Toplevel* toplevel, std::span<const uint8_t> blob)
{
    // The size test comes first because std::equal reads four bytes of blob whatever its size.
    const bool own = blob.size() >= sizeof kOwnBlobMarker &&
                     std::equal(std::begin(kOwnBlobMarker), std::end(kOwnBlobMarker), blob.begin());
    // Declared at function level so that, once emplaced, it lasts through the readObject call
    // below.
    std::optional<razuvez::ClassAliasesIgnored> noAliases;
    if (!own)
        noAliases.emplace();
    const Atom form = bytesOf(toplevel, own ? blob.subspan(sizeof kOwnBlobMarker) : blob)->toAtom();
    // The fallback builds a second array from the whole blob, since form lacks the marker of an
    // own blob and a failed read may have moved its position.
    return orOnError(
        toplevel->core(), [&] { return callMethod(toplevel, form, "readObject", {}); },
        [&] { return bytesOf(toplevel, blob)->toAtom(); });
}

} // namespace

// Copies by length, not up to a terminator, so a zero unit inside the text is kept and the result
// does not depend on the script String staying alive.
std::u16string SQLScriptValues::unitsOf(razuvez::String* text)
{
    const razuvez::StringUtf16View view(text);
    return std::u16string(view.c_str(), size_t(view.length()));
}

std::vector<SQLParameterValue> SQLScriptValues::captureParameters(Toplevel* toplevel, razuvez::VmObject* parameters)
{
    std::vector<SQLParameterValue> captured;
    if (!parameters)
        return captured;
    razuvez::VmCore* core = toplevel->core();
    // Index 0 both starts the walk and, when returned, ends it.
    for (int32_t index = parameters->nextIndex(0); index != 0; index = parameters->nextIndex(index)) {
        const Atom name = parameters->nameAtIndex(index);
        SQLParameterValue parameter = parameterOf(toplevel, parameters->valueAtIndex(index));
        if (razuvez::isStringAtom(name) || razuvez::isNullOrUndefined(name))
            parameter.name = std::string(razuvez::StringUtf8View(core->convertToString(name)).c_str());
        else
            parameter.index = int32_t(core->convertToUint32(name));
        captured.push_back(std::move(parameter));
    }
    return captured;
}

Atom SQLScriptValues::columnValue(Toplevel* toplevel, const RowValues& row, int column)
{
    razuvez::VmCore* core = toplevel->core();
    const char code = row.columns().typeCode(column);
    switch (row.kind(column)) {
    case RowValues::Integer:
    case RowValues::Float: {
        const double number = row.number(column);
        // The stored number becomes its string form, so 5 reads as "5".
        if (code == 'a')
            return core->convertToString(core->atomFromDouble(number))->toAtom();
        if (code == 'f')
            return dateOfJulianDay(toplevel, number);
        if (code == 'g')
            return razuvez::booleanAtom(number != 0);
        return core->atomFromDouble(number);
    }
    case RowValues::Text: {
        const std::u16string_view units = row.text(column);
        razuvez::String* text = core->newStringFromUtf16(units.data(), int32_t(units.size()));
        if (code == 'A' || code == 'B') {
            const uint32_t classId = code == 'A' ? builtins::XML : builtins::XMLList;
            // Text the class's constructor raises on is returned as the plain string, so one bad
            // cell does not fail the row.
            return orOnError(core, [&] { return construct(toplevel, classId, {text->toAtom()}); },
                             [&] { return text->toAtom(); });
        }
        if (code == 'c') {
            const double number = core->convertToNumber(text->toAtom());
            // NaN marks text that is no number: "12" reads as 12, while "abc" stays a string.
            return std::isnan(number) ? text->toAtom() : core->atomFromDouble(number);
        }
        if (code == 'f')
            return construct(toplevel, builtins::Date, {text->toAtom()});
        // Only the length counts here: empty text is false and any other text is true, whatever it
        // spells.
        if (code == 'g')
            return razuvez::booleanAtom(text->length() != 0);
        return text->toAtom();
    }
    case RowValues::Blob:
        return blobValue(toplevel, row.blob(column));
    default:
        return razuvez::nullObjectAtom;
    }
}

} // namespace coreplayer::api

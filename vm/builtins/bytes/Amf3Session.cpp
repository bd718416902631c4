#include "vm/builtins/bytes/Amf3Session.h"

#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

constexpr uint32_t kDynamicFlag = 1;
constexpr uint32_t kExternalizableFlag = 2;
constexpr uint32_t kFlagBits = 2;

// Traits are keys by identity, not script values: an integer atom of the
// address never counts or traces the traits, which the written object keeps.
Atom traitsKey(const Traits* traits)
{
    return intAtom(int64_t(reinterpret_cast<uintptr_t>(traits) >> 3));
}

} // namespace

Amf3Session::Amf3Session(Toplevel* toplevel) : Amf3Session(toplevel, toplevel->amf3CustomTypes()) {}

Amf3Session::Amf3Session(Toplevel* toplevel, Amf3CustomTypes* customTypes)
    : m_toplevel(toplevel),
      m_customTypes(customTypes),
      m_strings(toplevel->core()->gc(), kTableCapacity),
      m_objects(toplevel->core()->gc(), kTableCapacity),
      m_names(toplevel->core()->gc(), kTableCapacity),
      m_traitsAliases(toplevel->core()->gc(), kTableCapacity),
      m_traitsClasses(toplevel->core()->gc(), kTableCapacity),
      m_traitsShapes(toplevel->core()->gc(), kTableCapacity),
      m_traitsFirstNames(toplevel->core()->gc(), kTableCapacity)
{
    initializeTables();
}

Amf3Session::~Amf3Session()
{
    destroyTables();
}

void Amf3Session::initializeTables()
{
    TVgc::GC* gc = m_toplevel->core()->gc();
    m_stringIndex.initialize(gc, kTableCapacity);
    m_objectIndex.initialize(gc, kTableCapacity);
    m_traitsIndex.initialize(gc, kTableCapacity);
}

void Amf3Session::destroyTables()
{
    m_stringIndex.destroy();
    m_objectIndex.destroy();
    m_traitsIndex.destroy();
}

void Amf3Session::initForReading()
{
    for (AtomList* list : {&m_strings, &m_objects, &m_names, &m_traitsAliases, &m_traitsClasses, &m_traitsShapes,
                           &m_traitsFirstNames})
        list->clear();
    destroyTables();
    initializeTables();
    m_depth = 0;
}

int64_t Amf3Session::findOrAdd(AtomHashTable& table, Atom key)
{
    Atom index;
    if (table.lookup(key, index))
        return atomInt(index);
    table.put(key, intAtom(table.count()));
    return -1;
}

int64_t Amf3Session::findOrAddString(String* interned)
{
    return findOrAdd(m_stringIndex, interned->toAtom());
}

int64_t Amf3Session::findOrAddObject(VmObject* object)
{
    return findOrAdd(m_objectIndex, object->toAtom());
}

int64_t Amf3Session::findTraits(Traits* traits) const
{
    Atom index;
    return m_traitsIndex.lookup(traitsKey(traits), index) ? atomInt(index) : -1;
}

void Amf3Session::addWrittenTraits(Traits* traits, const Amf3TraitsInfo& info)
{
    m_traitsIndex.put(traitsKey(traits), intAtom(traitsCount()));
    addTraits(info);
}

void Amf3Session::addReadString(String* s)
{
    m_strings.add(s->toAtom());
}

String* Amf3Session::readString(uint32_t index) const
{
    return index < m_strings.length() ? atomString(m_strings.get(index)) : nullptr;
}

void Amf3Session::addReadObject(Atom object)
{
    m_objects.add(object);
}

Atom Amf3Session::readObject(uint32_t index) const
{
    return index < m_objects.length() ? m_objects.get(index) : undefinedAtom;
}

void Amf3Session::addTraits(const Amf3TraitsInfo& info)
{
    const uint32_t flags = (info.dynamic ? kDynamicFlag : 0) | (info.externalizable ? kExternalizableFlag : 0);
    m_traitsAliases.add(info.alias->toAtom());
    m_traitsClasses.add(info.classObject ? info.classObject->toAtom() : nullObjectAtom);
    m_traitsShapes.add(intAtom(int64_t(info.nameCount) << kFlagBits | flags));
    m_traitsFirstNames.add(intAtom(info.firstName));
}

Amf3TraitsInfo Amf3Session::traitsAt(uint32_t index) const
{
    Amf3TraitsInfo info;
    const Atom classAtom = m_traitsClasses.get(index);
    info.classObject = isObjectAtom(classAtom) ? atomObject(classAtom) : nullptr;
    info.alias = atomString(m_traitsAliases.get(index));
    const int64_t shape = atomInt(m_traitsShapes.get(index));
    info.dynamic = shape & kDynamicFlag;
    info.externalizable = shape & kExternalizableFlag;
    info.nameCount = uint32_t(shape >> kFlagBits);
    info.firstName = uint32_t(atomInt(m_traitsFirstNames.get(index)));
    return info;
}

uint32_t Amf3Session::addName(String* name)
{
    m_names.add(name->toAtom());
    return m_names.length() - 1;
}

String* Amf3Session::name(uint32_t index) const
{
    return atomString(m_names.get(index));
}

bool Amf3Session::enterNesting()
{
    if (m_depth >= m_maximumDepth)
        return false;
    ++m_depth;
    return true;
}

} // namespace razuvez

/*
 * Raw sampler records become an array of script objects, one for each record and in the same
 * order. make pauses the sampler and walks its buffer with a single cursor; sampleOf picks the
 * script class by the record's kind and fills it with the stack from stackOf and, for typed
 * allocations, the class from typeOf and the object from objectOf. Sampling resumes afterwards
 * only if it was running before. The script classes come from a factory object and are looked up
 * once, in the constructor.
 */
#include "api/system/sampler/SampleMaker.h"

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "api/system/sampler/SampleObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::Sampler;

namespace c = classes;

// StackFrame's slots: name, file, line, scriptID.
constexpr uint32_t kFrameSlots = 4;

// The low bits of a type word that stand for a string's toplevel, or for a
// string made outside any code.
bool isStringType(uintptr_t typeWord)
{
    // The low three bits are a tag. Words with another tag are used by typeOf as a DispatchTable
    // pointer without masking, so they must be plain addresses.
    const uintptr_t tag = typeWord & 7;
    return tag == razuvez::kObjectType || tag == razuvez::kStringType;
}

Atom atomOrNull(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

} // namespace

// The frame and the factory must be initialized before the four classes, because factoryClass
// reads both. The lookups are property reads on the factory, so a missing or throwing property
// surfaces here, before sampling is touched.
SampleMaker::SampleMaker(razuvez::CompiledFrame& frame, Atom factory)
    : m_frame(frame),
      m_factory(factory),
      m_stackFrameClass(factoryClass("StackFrameClass")),
      m_sampleClass(factoryClass("SampleClass")),
      m_newObjectSampleClass(factoryClass("NewObjectSampleClass")),
      m_deleteObjectSampleClass(factoryClass("DeleteObjectSampleClass"))
{
}

Atom SampleMaker::factoryClass(const char* name) { return m_frame.getProperty(m_frame.publicName(name), m_factory); }

razuvez::ArrayObject* SampleMaker::make(Sampler& sampler)
{
    // Remembered so that a sampler that was already paused stays paused afterwards.
    const bool wasActive = sampler.isActive();
    // Paused before the buffer is read, because the arrays and samples made below are allocations
    // themselves and must not be recorded while the cursor walks the records.
    sampler.pauseSampling();
    int32_t count = 0;
    const uint8_t* cursor = sampler.samples(count);
    razuvez::ArrayObject* samples = razuvez::ArrayClass::of(m_frame.toplevel())->newArray(uint32_t(count));
    const auto made = [&] {
        for (int32_t i = 0; i < count; ++i) {
            Sampler::Sample sample;
            // Reading also moves the cursor to the next record, so records must be read in order
            // and none skipped.
            sampler.readSample(cursor, sample);
            samples->setByIndex(uint32_t(i), sampleOf(sample));
        }
        return razuvez::undefinedAtom;
    };
    const auto resume = [&] {
        if (wasActive)
            sampler.resumeSampling();
    };
    // Resuming is passed as the clean-up step because building a sample runs script constructors,
    // which can throw partway through the records.
    runThenCleanUp(m_frame.core(), made, resume);
    return samples;
}

Atom SampleMaker::sampleOf(const Sampler::Sample& sample)
{
    // Taken before anything is allocated, and held on the stack from then on.
    const Atom object = objectOf(sample);
    // Both kinds become a NewObjectSample, but only a typed one can name its type and object; an
    // untyped one gets a null type and an undefined object.
    const bool allocation = sample.kind == Sampler::kAllocation || sample.kind == Sampler::kTypedAllocation;
    // A kind that is neither an allocation nor a deallocation becomes a plain Sample, which has
    // just the time and the stack.
    const Atom classValue = allocation                              ? m_newObjectSampleClass
                            : sample.kind == Sampler::kDeallocation ? m_deleteObjectSampleClass
                                                                    : m_sampleClass;
    const Atom made = m_frame.construct(classValue);
    auto* madeSample = static_cast<SampleObject*>(razuvez::atomObject(made));
    madeSample->setRecord(double(sample.time), stackOf(sample));
    if (allocation) {
        const Atom type = sample.kind == Sampler::kTypedAllocation ? typeOf(sample.typeWord) : razuvez::nullObjectAtom;
        // This cast, like the one for deallocations, holds only because the same kind chose the
        // class constructed above; change the two choices together.
        static_cast<NewObjectSampleObject*>(madeSample)
            ->setAllocation(double(sample.id), razuvez::isNull(type) ? nullptr : razuvez::atomObject(type), object,
                            sample.size);
    } else if (sample.kind == Sampler::kDeallocation) {
        static_cast<DeleteObjectSampleObject*>(madeSample)->setFree(double(sample.id), double(sample.size));
    }
    return made;
}

razuvez::ArrayObject* SampleMaker::stackOf(const Sampler::Sample& sample)
{
    // A record without frames gives null, not an empty array.
    if (sample.depth <= 0)
        return nullptr;
    razuvez::ArrayObject* stack = razuvez::ArrayClass::of(m_frame.toplevel())->newArray(uint32_t(sample.depth));
    for (int32_t i = 0; i < sample.depth; ++i)
        stack->setByIndex(uint32_t(i), frameOf(sample.frames[i]));
    return stack;
}

Atom SampleMaker::frameOf(const razuvez::StackTrace::Frame& frame)
{
    const Atom made = m_frame.construct(m_stackFrameClass);
    razuvez::VmObject* object = razuvez::atomObject(made);
    const ScriptSlots slots(m_frame, c::zephyl_sampler_StackFrame, kFrameSlots);
    razuvez::MethodInfo* method = frame.method();
    // Frames without a method fall back on the name recorded in the frame itself.
    slots.write(object, 0, atomOrNull(method ? method->qualifiedName() : frame.name));
    // Without a source file, both file and line keep what the constructor gave them. Slot 3,
    // scriptID, is not written here in either case.
    if (frame.sourceFile) {
        slots.write(object, 1, atomOrNull(frame.sourceFile->name()));
        // The line is taken as unsigned and passed through a double, so values above the int range
        // stay positive.
        slots.write(object, 2, m_frame.core()->atomFromDouble(double(uint32_t(frame.line))));
    }
    return made;
}

Atom SampleMaker::typeOf(uintptr_t typeWord)
{
    // Tested before the tag is looked at, as this value is a marker and not a pointer.
    if (typeWord == Sampler::kUnknownType)
        return razuvez::nullObjectAtom;
    if (isStringType(typeWord)) {
        // Clearing the tag leaves the string's toplevel, whose own String class is the answer. A
        // word that is only a tag masks to null, and the caller's toplevel stands in.
        auto* toplevel = reinterpret_cast<razuvez::Toplevel*>(typeWord & ~uintptr_t(7));
        return (toplevel ? toplevel : m_frame.toplevel())->coreClass(razuvez::Toplevel::CoreClass::String)->toAtom();
    }
    return classOfInstances(reinterpret_cast<razuvez::DispatchTable*>(typeWord));
}

// The definition of the instances' class name in the caller's domain, when
// it is that class: a class that is not visible there has no answer.
Atom SampleMaker::classOfInstances(razuvez::DispatchTable* table)
{
    razuvez::Traits* traits = table->traits();
    razuvez::VmCore* core = m_frame.core();
    razuvez::String* uri = traits->ns() ? traits->ns()->uri() : nullptr;
    razuvez::String* name = traits->name();
    if (!name)
        return razuvez::nullObjectAtom;
    // Builds the form "flash.utils::ByteArray"; a class with an empty or missing namespace URI
    // keeps its bare name.
    if (uri && !uri->isEmpty())
        name = core->concatStrings(core->concatStrings(uri, core->internCString("::")), name);
    Atom definition = razuvez::undefinedAtom;
    Atom thrown = razuvez::undefinedAtom;
    PlayerToplevel* toplevel = PlayerToplevel::from(m_frame.toplevel());
    // Looking up a name the domain doesn't know can throw. The error is caught and dropped, so one
    // unresolved type gives null instead of ending the whole array.
    if (!runCatching(core, [&] { definition = toplevel->getDefinitionByName(name); }, thrown))
        return razuvez::nullObjectAtom;
    // The name alone is not proof: two domains can each define a class "Main". Only the class
    // whose instances have these very traits is returned. Null is ruled out before its traits are
    // read.
    if (!razuvez::isObjectAtom(definition) || razuvez::isNull(definition) ||
        razuvez::atomObject(definition)->traits()->instanceTraits() != traits)
        return razuvez::nullObjectAtom;
    return definition;
}

// The record's address reads 0 once the object was freed.
Atom SampleMaker::objectOf(const Sampler::Sample& sample)
{
    // Typed allocations alone carry the type word needed below to choose the pointer's tag, so
    // other kinds have no object to give.
    if (sample.kind != Sampler::kTypedAllocation || !sample.address)
        return razuvez::undefinedAtom;
    // The recorded address has no tag, so the atom gets one from the type word: string for either
    // string form, object otherwise.
    return razuvez::atomFromPointer(reinterpret_cast<const void*>(sample.address),
                                    isStringType(sample.typeWord) ? razuvez::kStringType : razuvez::kObjectType);
}

} // namespace coreplayer::api

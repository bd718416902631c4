#pragma once

// The script samples of the sampler's records, made with the four classes
// that a class factory's constants name: a Sample for a stack sample, a
// NewObjectSample for an allocation, a DeleteObjectSample for a free, each
// with its stack as StackFrames. Making samples allocates, and so may
// collect: the records are read from the sampler's own buffer, paused
// meanwhile (so that it neither grows nor ends and frees the buffer), as
// each sample is made, so that an object freed meanwhile reads as gone.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/Sampler.h"
#include "vm/core/StackTrace.h"

namespace razuvez {
class ArrayObject;
class CompiledFrame;
class DispatchTable;
} // namespace razuvez

namespace coreplayer::api {

class SampleMaker {
public:
    SampleMaker(razuvez::CompiledFrame& frame, razuvez::Atom factory);

    // The sampler's records as an Array of samples, oldest first; sampling
    // is paused while they are made.
    razuvez::ArrayObject* make(razuvez::Sampler& sampler);

private:
    razuvez::Atom sampleOf(const razuvez::Sampler::Sample& sample);
    // Null for a record without frames.
    razuvez::ArrayObject* stackOf(const razuvez::Sampler::Sample& sample);
    razuvez::Atom frameOf(const razuvez::StackTrace::Frame& frame);
    // The class of the record's type word; null for none known.
    razuvez::Atom typeOf(uintptr_t typeWord);
    razuvez::Atom classOfInstances(razuvez::DispatchTable* table);
    // The live object or string an allocation record names; undefined for none.
    static razuvez::Atom objectOf(const razuvez::Sampler::Sample& sample);
    razuvez::Atom factoryClass(const char* name);

    razuvez::CompiledFrame& m_frame;
    razuvez::Atom m_factory;
    razuvez::Atom m_stackFrameClass;
    razuvez::Atom m_sampleClass;
    razuvez::Atom m_newObjectSampleClass;
    razuvez::Atom m_deleteObjectSampleClass;
};

} // namespace coreplayer::api

#pragma once

// The script samples of the sampler's records, made with the four classes
// that a class factory's constants name: a Sample for a stack sample, a
// NewObjectSample for an allocation, a DeleteObjectSample for a free, each
// with its stack as StackFrames. The records are copied before the first
// sample is made: making samples allocates, which the sampler records too
// and which may end sampling and free the buffer.

#include <cstdint>
#include <vector>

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

    // The sampler's records as an Array of samples, oldest first.
    razuvez::ArrayObject* make(const razuvez::Sampler& sampler);

private:
    struct Record {
        razuvez::Sampler::Sample sample;
        std::vector<razuvez::StackTrace::Frame> frames;
    };

    static std::vector<Record> copyRecords(const razuvez::Sampler& sampler);
    razuvez::Atom sampleOf(const Record& record);
    // Null for a record without frames.
    razuvez::ArrayObject* stackOf(const Record& record);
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

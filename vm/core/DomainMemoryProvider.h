#pragma once

// What a domain environment needs of the byte array whose buffer serves as
// its domain memory. The byte array keeps its subscribers and tells each of
// them, through DomainEnv::setDomainMemory, whenever its buffer moves or
// changes length.

namespace TVgc {
class RCObject;
}

namespace razuvez {

class DomainEnv;

class DomainMemoryProvider {
public:
    // Refuses a buffer shorter than DomainEnv::kMinimumMemorySize; otherwise
    // subscribes the environment and hands it the buffer at once.
    virtual bool addSubscriber(DomainEnv* env) = 0;
    virtual void removeSubscriber(DomainEnv* env) = 0;
    // Hands every subscriber the buffer again: another worker moved or
    // resized the storage they share.
    virtual void refreshSubscribers() = 0;
    // The counted object that owns the buffer: the environment holds a count
    // on it for as long as it reads the buffer.
    virtual TVgc::RCObject* bufferOwner() = 0;

protected:
    ~DomainMemoryProvider() = default;
};

} // namespace razuvez

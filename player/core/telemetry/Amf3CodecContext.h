#pragma once

// The tables of one stream and the classes its reader may make: a session
// owns one for its two directions, an array a private one whose tables are
// linked. The context owns none of its members.

#include <functional>
#include <string>
#include <unordered_map>

namespace coreplayer {

class Amf3Dictionary;
class Amf3ReadTables;
class Amf3Traits;
class Amf3WriteTables;
class Amf3CodecContext;

// The class names the reader can instantiate, compared with case.
class Amf3ClassRegistry {
public:
    // Replaces an earlier entry of the class name.
    void registerTraits(const Amf3Traits& traits);
    const Amf3Traits* lookup(const char* name) const;

private:
    std::unordered_map<std::string, const Amf3Traits*> m_classes;
};

using Amf3DictionaryFactory = std::function<Amf3Dictionary*(uint32_t entries, bool weakKeys, Amf3CodecContext&)>;

class Amf3CodecContext {
public:
    Amf3CodecContext(Amf3WriteTables* write, Amf3ReadTables* read, Amf3ClassRegistry* registry,
                     Amf3DictionaryFactory dictionaries = {})
        : m_write(write), m_read(read), m_registry(registry), m_dictionaries(std::move(dictionaries))
    {
    }
    virtual ~Amf3CodecContext() = default;

    Amf3WriteTables* writeTables() const { return m_write; }
    Amf3ReadTables* readTables() const { return m_read; }
    Amf3ClassRegistry* registry() const { return m_registry; }
    const Amf3DictionaryFactory& dictionaryFactory() const { return m_dictionaries; }
    void setTables(Amf3WriteTables* write, Amf3ReadTables* read)
    {
        m_write = write;
        m_read = read;
    }

private:
    Amf3WriteTables* m_write;
    Amf3ReadTables* m_read;
    Amf3ClassRegistry* m_registry;
    Amf3DictionaryFactory m_dictionaries;
};

} // namespace coreplayer

/*
 * Finds or builds the linked program for a key and makes it current. A use looks the key up first,
 * and on a miss assembles the source, links it and stores the result before calling use on it. The
 * table owns the programs, so pointers handed out last only until the table is cleared.
 */
#include "player/gpu/renderer/ProgramCache.h"

#include <utility>

namespace coreplayer {

ProgramCache::ProgramCache(uintptr_t rendererWord, ProgramGenerator generator, SourceFactory sources)
    : m_renderer(rendererWord), m_generator(generator), m_sources(std::move(sources)), m_buckets(kInitialBuckets)
{
}

// Long chains are unlinked one node at a time rather than by recursion.
ProgramCache::~ProgramCache()
{
    clear();
}

uint32_t ProgramCache::bucketOf(const ProgramKey& key, size_t bucketCount) const
{
    uint32_t h = key.word0() ^ key.word1() ^ uint32_t(m_renderer);
    h ^= (h >> 16) ^ (h >> 24) ^ (h >> 8);
    // The mask works only for a power of two, which starting at 16 and doubling keeps true.
    return ((h >> 4) ^ h) & uint32_t(bucketCount - 1);
}

GlProgramBase* ProgramCache::lookupProgram(const ProgramKey& key) const
{
    for (const Node* node = m_buckets[bucketOf(key, m_buckets.size())].get(); node; node = node->next.get()) {
        if (node->key == key && node->renderer == m_renderer)
            return node->program.get();
    }
    return nullptr;
}

void ProgramCache::insertProgram(const ProgramKey& key, std::unique_ptr<GlProgramBase> program)
{
    // With 16 buckets the ninth program triggers the move to 32.
    if (m_count >= bucketCount() / 2)
        grow();
    std::unique_ptr<Node>& head = m_buckets[bucketOf(key, m_buckets.size())];
    // The old head becomes the new node's next. Nothing here looks for an equal key; useProgram
    // calls this only after a failed lookup.
    head = std::unique_ptr<Node>(new Node{key, m_renderer, std::move(program), std::move(head)});
    ++m_count;
}

void ProgramCache::grow()
{
    std::vector<std::unique_ptr<Node>> doubled(m_buckets.size() * 2);
    for (std::unique_ptr<Node>& bucket : m_buckets) {
        while (bucket) {
            std::unique_ptr<Node> node = std::move(bucket);
            // The rest of the chain goes back to the bucket before node->next is overwritten.
            bucket = std::move(node->next);
            std::unique_ptr<Node>& head = doubled[bucketOf(node->key, doubled.size())];
            node->next = std::move(head);
            head = std::move(node);
        }
    }
    m_buckets = std::move(doubled);
}

GlProgramBase* ProgramCache::generateProgram(const ProgramKey& key)
{
    // Linking binds samplers through the new program, so no other stays current.
    m_current = nullptr;
    std::unique_ptr<ShaderSourceBase> builder = m_sources();
    if (!builder || !m_generator.assemble(key, *builder))
        return nullptr;
    std::unique_ptr<GlProgramBase> program = builder->link();
    if (!program)
        return nullptr;
    GlProgramBase* linked = program.get();
    insertProgram(key, std::move(program));
    return linked;
}

GlProgramBase* ProgramCache::useProgram(const ProgramKey& key)
{
    GlProgramBase* program = lookupProgram(key);
    if (!program)
        program = generateProgram(key);
    if (program && program != m_current) {
        program->use();
        m_current = program;
    }
    return program;
}

void ProgramCache::clear()
{
    for (std::unique_ptr<Node>& bucket : m_buckets) {
        // The move empties bucket->next before the old node is deleted, so deleting it does not
        // run down the chain.
        while (bucket)
            bucket = std::move(bucket->next);
    }
    m_buckets.clear();
    m_buckets.resize(kInitialBuckets);
    m_count = 0;
    m_current = nullptr;
}

} // namespace coreplayer

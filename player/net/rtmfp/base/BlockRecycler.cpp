/*
 * Each thread has one linked list of free blocks per size class, threaded through the blocks
 * themselves, so no lock is needed. takeBlock pops the head or allocates, and giveBackBlock pushes
 * until the list is full or the thread is ending. Nothing in a block records its class, so the
 * size given back has to lead to the class it was taken from. The first block kept arms the
 * destructor that empties the lists at thread exit.
 */
#include "player/net/rtmfp/base/BlockRecycler.h"

#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RTMFP_POISON_KEPT_BLOCKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RTMFP_POISON_KEPT_BLOCKS 1
#endif
#ifdef RTMFP_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace coreplayer::rtmfp {
namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClasses = 16;
constexpr size_t kKeptPerClass = 512;

struct KeptBlock {
    KeptBlock* next;
};

// Trivially destructible, so that it stays readable while the thread's
// other storage is destroyed; Drain empties it.
struct KeptBlocks {
    KeptBlock* heads[kClasses];
    size_t counts[kClasses];
    bool draining;
    bool drainArmed;
};

// Static storage starts as zeros: empty lists and both flags false.
thread_local KeptBlocks t_kept;

void poison(void* block, size_t size)
{
#ifdef RTMFP_POISON_KEPT_BLOCKS
    ASAN_POISON_MEMORY_REGION(block, size);
#else
    (void)block;
    (void)size;
#endif
}

void unpoison(void* block, size_t size)
{
#ifdef RTMFP_POISON_KEPT_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
    (void)block;
    (void)size;
#endif
}

// Sizes 1 to 16 give class 0, 17 gives (17 + 15) / 16 - 1 = 1, and 256 gives 15, the last class
// kept. A size of 0 would wrap, so callers turn it into 1 first.
size_t classOf(size_t size) { return (size + kGranule - 1) / kGranule - 1; }
size_t classSize(size_t sizeClass) { return (sizeClass + 1) * kGranule; }

// Frees what the thread kept when it ends; blocks given back after that go
// straight to the heap.
struct Drain {
    ~Drain()
    {
        t_kept.draining = true;
        for (size_t sizeClass = 0; sizeClass < kClasses; ++sizeClass) {
            while (KeptBlock* block = t_kept.heads[sizeClass]) {
                // The link lies in the poisoned bytes, so this comes before next is read.
                unpoison(block, classSize(sizeClass));
                t_kept.heads[sizeClass] = block->next;
                ::operator delete(block);
            }
            t_kept.counts[sizeClass] = 0;
        }
    }
};

void armDrain()
{
    thread_local Drain drain;
    (void)drain;
    t_kept.drainArmed = true;
}

} // namespace

void* takeBlock(size_t size)
{
    if (size == 0)
        size = 1;
    const size_t sizeClass = classOf(size);
    if (sizeClass >= kClasses)
        return ::operator new(size);
    KeptBlock* block = t_kept.heads[sizeClass];
    // A new block gets the full class size, since it may later serve a larger request of its
    // class.
    if (!block)
        return ::operator new(classSize(sizeClass));
    unpoison(block, classSize(sizeClass));
    t_kept.heads[sizeClass] = block->next;
    --t_kept.counts[sizeClass];
    return block;
}

void giveBackBlock(void* block, size_t size)
{
    if (!block)
        return;
    if (size == 0)
        size = 1;
    const size_t sizeClass = classOf(size);
    if (sizeClass >= kClasses || t_kept.draining || t_kept.counts[sizeClass] >= kKeptPerClass) {
        ::operator delete(block);
        return;
    }
    if (!t_kept.drainArmed)
        armDrain();
    auto* kept = static_cast<KeptBlock*>(block);
    kept->next = t_kept.heads[sizeClass];
    t_kept.heads[sizeClass] = kept;
    ++t_kept.counts[sizeClass];
    // Comes last because the link just written is inside the block.
    poison(kept, classSize(sizeClass));
}

} // namespace coreplayer::rtmfp

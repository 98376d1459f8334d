#include "start_heap.h"

#include <cstdlib>
#include <malloc.h>

namespace {
constexpr int kStartHeap = 16 << 20;
constexpr int kDefaultTopPad = 128 << 10;  // glibc's own, as is the threshold
constexpr int kDefaultTrimThreshold = 128 << 10;
}  // namespace

void prepareStartHeap()
{
    // Where glibc's own thresholds move once a large block has been freed: blocks up to 32 MiB
    // come from the heap, and the heap keeps its free top until 64 MiB of it lie free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);

    // A block just larger than the free top of the heap makes it grow, by the block and the
    // padding, in one step. (Volatile: a block nothing uses could be left out altogether.)
    mallopt(M_TOP_PAD, kStartHeap);
    void* volatile grow = std::malloc(mallinfo2().keepcost + 64);
    std::free(grow);
    mallopt(M_TOP_PAD, kDefaultTopPad);
}

void settleStartHeap()
{
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
}

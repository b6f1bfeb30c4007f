// Box2D's memory for one world, in chunks the pool owns, so that the world's whole state (the
// b2World itself, its bodies, fixtures, joints, contacts with their warm-start impulses, the
// broadphase tree) can be copied out and back in place: a copy restored into the same pool keeps
// every b2Body* and b2Fixture* that points into it valid. While any pooled world lives, Box2D's
// allocation hook is ours: every block carries a small header naming its pool (none: the heap),
// so a free finds its pool whichever world is current.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ragbrawl {

class Box2DPool {
public:
    static constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;
    static constexpr std::size_t kChunkListRoom = 64;

    // Room for the chunk lists of a big world up front: a world that grows into another chunk
    // mid-fight then takes that chunk and nothing else.
    Box2DPool() {
        chunks_.reserve(kChunkListRoom);
        used_.reserve(kChunkListRoom);
    }
    ~Box2DPool();
    Box2DPool(const Box2DPool&) = delete;
    Box2DPool& operator=(const Box2DPool&) = delete;

    void* allocate(std::size_t size);
    // Frees what `allocate` or the heap path of `box2d_alloc` gave, whichever pool it came from.
    static void release(void* p);

    // The pool Box2D's allocations go to: the world being worked on (null: the heap). The world
    // makes its pool current whenever it is built, stepped or changed.
    static Box2DPool* current();
    static void make_current(Box2DPool* pool);

    // Takes Box2D's allocation hook for a world about to be built, unless another allocator holds
    // it (a test's): then the world's memory is not pooled and false comes back. Every true is
    // matched by one `leave` once that world is gone; the last gives the hook back.
    static bool enter();
    static void leave();

    // Freed large blocks of one size, linked through themselves.
    struct LargeList {
        std::size_t bytes = 0;
        void* head = nullptr;
    };
    // A stretch of one chunk that a copy holds.
    struct Run {
        std::uint32_t chunk = 0, offset = 0, bytes = 0;
    };
    // The pool's contents: its blocks in use, the headers and links of the freed ones (the rest of
    // a freed block is never read), and the allocator's own lists.
    struct Copy {
        std::vector<std::byte> bytes;
        std::vector<Run> runs;
        std::vector<std::size_t> used;
        std::array<void*, 9> free_lists{};
        std::array<LargeList, 24> large_lists{};
        std::size_t heap_bytes() const {
            return bytes.capacity() + runs.capacity() * sizeof(Run) + used.capacity() * sizeof(std::size_t);
        }
    };
    // Copying into the same Copy again reuses its buffers.
    void save(Copy& into) const;
    void restore(const Copy& from);
    // Bytes handed out from the chunks so far, in use or freed.
    std::size_t used_bytes() const;
    // Ranges in the pool whose contents matter only inside a step (Box2D's stack allocator, the
    // broad phase's pair buffer), left out of copies: up to kScratchRanges, each inside one block
    // in use, set again whenever it may have moved.
    static constexpr std::size_t kScratchRanges = 2;
    void set_scratch(std::size_t which, const void* begin, std::size_t bytes);

private:
    struct Chunk {
        std::unique_ptr<std::byte[]> memory;
        std::size_t capacity = 0;
    };
    void* take_from_chunks(std::size_t block);
    void free_large(void* block, std::uint32_t bytes);
    void add_runs(std::size_t chunk, std::vector<Run>& runs) const;
    // Chunks stay where they are for the pool's whole life; `used_` says how much of each is in use.
    std::vector<Chunk> chunks_;
    std::vector<std::size_t> used_;
    // Freed small blocks by size class (16 << class bytes with the header), linked through themselves.
    std::array<void*, 9> free_lists_{};
    std::array<LargeList, 24> large_lists_{};
    struct Scratch {
        std::size_t chunk = 0, offset = 0, bytes = 0;  // none while bytes is 0
    };
    std::array<Scratch, kScratchRanges> scratch_{};
};

}  // namespace ragbrawl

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
    // The pool's contents: the used part of every chunk and the allocator's own lists.
    struct Copy {
        std::vector<std::byte> bytes;
        std::vector<std::size_t> used;
        std::array<void*, 9> free_lists{};
        std::array<LargeList, 24> large_lists{};
    };
    // Copying into the same Copy again reuses its buffer.
    void save(Copy& into) const;
    void restore(const Copy& from);
    std::size_t used_bytes() const;
    // Bytes in the pool whose contents matter only inside a step (Box2D's stack allocator), left
    // out of copies. At most one range, inside one block.
    void set_scratch(const void* begin, std::size_t bytes);
    std::size_t copy_bytes() const { return used_bytes() - scratch_bytes_; }

private:
    struct Chunk {
        std::unique_ptr<std::byte[]> memory;
        std::size_t capacity = 0;
    };
    void* take_from_chunks(std::size_t block);
    void free_large(void* block, std::uint32_t bytes);
    template <class F>
    void each_part(std::size_t chunk, std::size_t used, F&& part) const;
    // Chunks stay where they are for the pool's whole life; `used_` says how much of each is in use.
    std::vector<Chunk> chunks_;
    std::vector<std::size_t> used_;
    // Freed small blocks by size class (16 << class bytes with the header), linked through themselves.
    std::array<void*, 9> free_lists_{};
    std::array<LargeList, 24> large_lists_{};
    const std::byte* scratch_ = nullptr;
    std::size_t scratch_bytes_ = 0;
    std::size_t scratch_chunk_ = 0;
};

}  // namespace ragbrawl

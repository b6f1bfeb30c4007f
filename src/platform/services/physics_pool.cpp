#include "platform/services/physics_pool.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/box2d/box2d_memory.hpp"

namespace ragbrawl {

namespace {
// In front of every block; 16 bytes keep the block aligned as malloc's are.
struct alignas(16) Header {
    Box2DPool* owner;          // while freed, the next block of its free list
    std::uint16_t size_class;  // small blocks; kLarge for the others
    std::uint16_t freed;       // 1 while on a free list: a copy keeps only this header of it
    std::uint32_t bytes;       // of the whole block, header included
};
static_assert(sizeof(Header) == 16);

constexpr std::size_t kMinBlock = 16;
// Box2D asks for few large sizes (its allocator's 16 KB chunks, the world, arrays that double),
// so those get blocks of their exact size and a free list per size; smaller ones a power of two.
constexpr std::size_t kMaxSmallBlock = 4096;
constexpr std::uint16_t kLarge = UINT16_MAX;

std::uint16_t class_of(std::size_t block) {
    const std::size_t rounded = std::bit_ceil(std::max(block, kMinBlock));
    return static_cast<std::uint16_t>(std::countr_zero(rounded) - std::countr_zero(kMinBlock));
}

void* heap_block(std::size_t size) {
    void* raw =
        std::malloc(sizeof(Header) + size);  // NOLINT(cppcoreguidelines-no-malloc): Box2D's memory outside a pool
    if (!raw) throw std::bad_alloc();
    return new (raw) Header{nullptr, 0, 0, 0};
}

// Box2D's hook while pooled worlds live: the current pool, or the heap with a header all the same.
class PoolRouter final : public Box2DMemory {
public:
    void* allocate(std::size_t size) override;
    void release(void* block) override { Box2DPool::release(block); }
};

// Box2D's allocation calls carry no context: the world being worked on is one pointer, and the
// hook is held while any pooled world lives.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the allocation hook's context
Box2DPool* g_current = nullptr;
PoolRouter g_router;
int g_pooled_worlds = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void* PoolRouter::allocate(std::size_t size) {
    if (g_current) return g_current->allocate(size);
    return static_cast<Header*>(heap_block(size)) + 1;
}
}  // namespace

bool Box2DPool::enter() {
    if (box2d_memory() != &g_router) {
        if (box2d_memory()) return false;
        set_box2d_memory(&g_router);
    }
    ++g_pooled_worlds;
    return true;
}

void Box2DPool::leave() {
    if (--g_pooled_worlds == 0 && box2d_memory() == &g_router) set_box2d_memory(nullptr);
}

Box2DPool::~Box2DPool() {
    if (g_current == this) g_current = nullptr;
}

Box2DPool* Box2DPool::current() { return g_current; }
void Box2DPool::make_current(Box2DPool* pool) { g_current = pool; }

void* Box2DPool::take_from_chunks(std::size_t block) {
    for (std::size_t i = 0; i < chunks_.size(); ++i)
        if (chunks_[i].capacity - used_[i] >= block) {
            void* p = chunks_[i].memory.get() + used_[i];
            used_[i] += block;
            return p;
        }
    Chunk chunk;
    chunk.capacity = std::max(kChunkBytes, block);
    chunk.memory.reset(new std::byte[chunk.capacity]);
    void* p = chunk.memory.get();
    chunks_.push_back(std::move(chunk));
    used_.push_back(block);
    return p;
}

void* Box2DPool::allocate(std::size_t size) {
    const std::size_t need = size + sizeof(Header);
    if (need > kMaxSmallBlock) {
        const std::size_t bytes = (need + 63) & ~std::size_t{63};
        if (bytes > UINT32_MAX) throw std::bad_alloc();
        void* block = nullptr;
        for (LargeList& l : large_lists_)
            if (l.bytes == bytes && l.head) {
                block = l.head;
                std::memcpy(&l.head, block, sizeof(void*));
                break;
            }
        if (!block) block = take_from_chunks(bytes);
        auto* h = new (block) Header{this, kLarge, 0, static_cast<std::uint32_t>(bytes)};
        return h + 1;
    }
    const std::uint16_t cls = class_of(need);
    void* block = free_lists_[cls];
    if (block) {
        std::memcpy(&free_lists_[cls], block, sizeof(void*));
    } else {
        block = take_from_chunks(kMinBlock << cls);
    }
    auto* h = new (block) Header{this, cls, 0, static_cast<std::uint32_t>(kMinBlock << cls)};
    return h + 1;
}

void Box2DPool::free_large(void* block, std::uint32_t bytes) {
    LargeList* list = nullptr;
    for (LargeList& l : large_lists_)
        if (l.bytes == bytes) {
            list = &l;
            break;
        }
    if (!list)
        for (LargeList& l : large_lists_)
            if (!l.head) {
                l.bytes = bytes;
                list = &l;
                break;
            }
    // With every list taken by other sizes the block stays unused: the pool goes with its world.
    if (!list) return;
    std::memcpy(block, &list->head, sizeof(void*));
    list->head = block;
}

void Box2DPool::release(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    Box2DPool* pool = h->owner;
    if (!pool) {
        std::free(h);  // NOLINT(cppcoreguidelines-no-malloc): the heap path of box2d_alloc
        return;
    }
    h->freed = 1;
    const std::uint16_t cls = h->size_class;
    if (cls == kLarge) {
        pool->free_large(h, h->bytes);
        return;
    }
    std::memcpy(static_cast<void*>(h), &pool->free_lists_[cls], sizeof(void*));
    pool->free_lists_[cls] = h;
}

void Box2DPool::set_scratch(std::size_t which, const void* begin, std::size_t bytes) {
    const auto* b = static_cast<const std::byte*>(begin);
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const std::byte* c = chunks_[i].memory.get();
        if (b >= c && b + bytes <= c + used_[i]) {
            scratch_.at(which) = {i, static_cast<std::size_t>(b - c), bytes};
            return;
        }
    }
    throw std::logic_error("a pool's scratch lies outside its blocks");
}

// The stretches of chunk `i` a copy keeps: blocks in use whole (the scratch aside), of a freed
// block its header with the link. Neighbouring stretches are one run.
void Box2DPool::add_runs(std::size_t i, std::vector<Run>& runs) const {
    const std::byte* c = chunks_[i].memory.get();
    const std::size_t used = used_[i];
    auto keep = [&](std::size_t from, std::size_t to) {
        if (to <= from) return;
        if (!runs.empty() && runs.back().chunk == i && runs.back().offset + runs.back().bytes == from) {
            runs.back().bytes += static_cast<std::uint32_t>(to - from);
            return;
        }
        runs.push_back(
            {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from)});
    };
    // A block in use, but for the scratch ranges inside it, taken in address order.
    auto keep_block = [&](std::size_t from, std::size_t to) {
        std::array<const Scratch*, kScratchRanges> inside{};
        std::size_t n = 0;
        for (const Scratch& s : scratch_)
            if (s.bytes && s.chunk == i && s.offset >= from && s.offset + s.bytes <= to) inside.at(n++) = &s;
        if (n == 2 && inside[1]->offset < inside[0]->offset) std::swap(inside[0], inside[1]);
        for (std::size_t k = 0; k < n; ++k) {
            if (inside.at(k)->offset < from) continue;  // overlaps the one before
            keep(from, inside.at(k)->offset);
            from = inside.at(k)->offset + inside.at(k)->bytes;
        }
        keep(from, to);
    };
    for (std::size_t at = 0; at < used;) {
        Header h;
        std::memcpy(&h, c + at, sizeof h);
        const std::size_t end = at + h.bytes;
        if (h.freed)
            keep(at, at + sizeof(Header));
        else
            keep_block(at, end);
        at = end;
    }
}

void Box2DPool::save(Copy& into) const {
    into.runs.clear();
    for (std::size_t i = 0; i < chunks_.size(); ++i) add_runs(i, into.runs);
    std::size_t total = 0;
    for (const Run& r : into.runs) total += r.bytes;
    into.bytes.resize(total);
    std::byte* out = into.bytes.data();
    for (const Run& r : into.runs) {
        std::memcpy(out, chunks_[r.chunk].memory.get() + r.offset, r.bytes);
        out += r.bytes;
    }
    into.used = used_;
    into.free_lists = free_lists_;
    into.large_lists = large_lists_;
}

void Box2DPool::restore(const Copy& from) {
    if (from.used.size() > chunks_.size()) throw std::logic_error("a pool's copy restored into another pool");
    // Chunks added since stay, empty: a later restore of a later copy may fill them again.
    const std::byte* in = from.bytes.data();
    for (const Run& r : from.runs) {
        std::memcpy(chunks_[r.chunk].memory.get() + r.offset, in, r.bytes);
        in += r.bytes;
    }
    for (std::size_t i = 0; i < used_.size(); ++i) used_[i] = i < from.used.size() ? from.used[i] : 0;
    free_lists_ = from.free_lists;
    large_lists_ = from.large_lists;
}

std::size_t Box2DPool::used_bytes() const {
    std::size_t total = 0;
    for (std::size_t u : used_) total += u;
    return total;
}

}  // namespace ragbrawl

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
    Box2DPool* owner;
    std::uint32_t size_class;
};
static_assert(sizeof(Header) == 16);

constexpr std::size_t kMinBlock = 16;

std::uint32_t class_of(std::size_t block) {
    const std::size_t rounded = std::bit_ceil(std::max(block, kMinBlock));
    return static_cast<std::uint32_t>(std::countr_zero(rounded) - std::countr_zero(kMinBlock));
}

void* heap_block(std::size_t size) {
    void* raw = std::malloc(sizeof(Header) + size);  // NOLINT(cppcoreguidelines-no-malloc): Box2D's memory outside a pool
    if (!raw) throw std::bad_alloc();
    return new (raw) Header{nullptr, 0};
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
    const std::uint32_t cls = class_of(size + sizeof(Header));
    if (cls >= free_lists_.size()) throw std::bad_alloc();
    void* block = free_lists_[cls];
    if (block) {
        std::memcpy(&free_lists_[cls], block, sizeof(void*));
    } else {
        block = take_from_chunks(kMinBlock << cls);
    }
    auto* h = new (block) Header{this, cls};
    return h + 1;
}

void Box2DPool::release(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    Box2DPool* pool = h->owner;
    if (!pool) {
        std::free(h);  // NOLINT(cppcoreguidelines-no-malloc): the heap path of box2d_alloc
        return;
    }
    const std::uint32_t cls = h->size_class;
    std::memcpy(static_cast<void*>(h), &pool->free_lists_[cls], sizeof(void*));
    pool->free_lists_[cls] = h;
}

void Box2DPool::save(Copy& into) const {
    std::size_t total = 0;
    for (std::size_t u : used_) total += u;
    into.bytes.resize(total);
    std::byte* out = into.bytes.data();
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        std::memcpy(out, chunks_[i].memory.get(), used_[i]);
        out += used_[i];
    }
    into.used = used_;
    into.free_lists = free_lists_;
}

void Box2DPool::restore(const Copy& from) {
    if (from.used.size() > chunks_.size()) throw std::logic_error("a pool's copy restored into another pool");
    // Chunks added since stay, empty: a later restore of a later copy may fill them again.
    const std::byte* in = from.bytes.data();
    for (std::size_t i = 0; i < used_.size(); ++i) {
        const std::size_t n = i < from.used.size() ? from.used[i] : 0;
        std::memcpy(chunks_[i].memory.get(), in, n);
        in += n;
        used_[i] = n;
    }
    free_lists_ = from.free_lists;
}

std::size_t Box2DPool::used_bytes() const {
    std::size_t total = 0;
    for (std::size_t u : used_) total += u;
    return total;
}

}  // namespace ragbrawl

#include "platform/services/physics_pool.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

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

// The world the game is working on; Box2D's hook has no other way to learn it.
thread_local Box2DPool* g_current = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the allocation hook's one context
}  // namespace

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

void* box2d_alloc(std::int32_t size) {
    const auto n = static_cast<std::size_t>(size < 0 ? 0 : size);
    if (Box2DPool* pool = Box2DPool::current()) return pool->allocate(n);
    void* raw = std::malloc(sizeof(Header) + n);  // NOLINT(cppcoreguidelines-no-malloc): Box2D's own allocations
    if (!raw) throw std::bad_alloc();
    auto* h = new (raw) Header{nullptr, 0};
    return h + 1;
}

void box2d_free(void* p) { Box2DPool::release(p); }

}  // namespace ragbrawl

// Box2D's allocation hook: a world's memory goes through the allocator set, all of it, and comes
// back to it when the scene goes.
#include "platform/box2d/box2d_memory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "test_support.hpp"

using namespace ragbrawl;

namespace {

class CountingMemory final : public Box2DMemory {
public:
    void* allocate(std::size_t size) override {
        void* block = std::malloc(size);
        live.insert(block);
        ++allocations;
        return block;
    }
    void release(void* block) override {
        if (live.erase(block) == 0) ++foreign_releases;
        std::free(block);
    }
    std::set<void*> live;
    int allocations = 0;
    int foreign_releases = 0;
};

// Sets an allocator for one scope and puts the previous one back.
struct MemoryScope {
    explicit MemoryScope(Box2DMemory* m) : previous(set_box2d_memory(m)) {}
    ~MemoryScope() { set_box2d_memory(previous); }
    MemoryScope(const MemoryScope&) = delete;
    MemoryScope& operator=(const MemoryScope&) = delete;
    Box2DMemory* previous;
};

}  // namespace

TEST(Box2DMemory, AWorldTakesAllItsMemoryFromTheHookAndGivesItAllBack) {
    CountingMemory memory;
    {
        MemoryScope scope(&memory);
        ASSERT_EQ(box2d_memory(), &memory);
        TestWorld w;
        w.load_game_scene(2);  // the duel: two ragdolls with hinges and contacts
        w.seconds(3);
        EXPECT_GT(memory.allocations, 0) << "the world, its bodies and contacts come from the hook";
        EXPECT_FALSE(memory.live.empty());
    }
    EXPECT_EQ(box2d_memory(), nullptr) << "the scope put malloc and free back";
    EXPECT_TRUE(memory.live.empty()) << memory.live.size() << " blocks still held after the scene went";
    EXPECT_EQ(memory.foreign_releases, 0) << "only blocks the hook handed out come back to it";

    // Back on malloc and free: a new world leaves the counting allocator alone.
    const int before = memory.allocations;
    TestWorld w;
    w.load_game_scene(2);
    w.seconds(0.5f);
    EXPECT_EQ(memory.allocations, before);
}

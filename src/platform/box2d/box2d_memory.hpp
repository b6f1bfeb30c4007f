// Where Box2D takes its memory from. By default malloc and free; a caller that wants a world's
// whole memory in one place (to copy it, say) sets its own allocator while it builds and steps
// that world.
#pragma once

#include <cstddef>

namespace ragbrawl {

class Box2DMemory {
public:
    virtual void* allocate(std::size_t size) = 0;
    // Gets only blocks this allocator handed out.
    virtual void release(void* block) = 0;

protected:
    Box2DMemory() = default;
    Box2DMemory(const Box2DMemory&) = default;
    Box2DMemory& operator=(const Box2DMemory&) = default;
    ~Box2DMemory() = default;
};

// Box2D frees a block through the allocator current at the time, so change it only while no
// Box2D memory from the previous one is live (no world, or none that will be freed before it is
// set back). nullptr goes back to malloc and free. Returns the allocator it replaces (nullptr:
// the default). Not thread-safe: one thread builds and steps worlds.
Box2DMemory* set_box2d_memory(Box2DMemory* memory);
Box2DMemory* box2d_memory();

}  // namespace ragbrawl

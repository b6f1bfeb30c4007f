#include "box2d_memory.hpp"

#include <box2d/b2_settings.h>

namespace ragbrawl {
namespace {
// Box2D's allocation calls carry no context, so the hook is one pointer for the process.
Box2DMemory* g_memory = nullptr;
}  // namespace

Box2DMemory* set_box2d_memory(Box2DMemory* memory) {
    Box2DMemory* previous = g_memory;
    g_memory = memory;
    return previous;
}

Box2DMemory* box2d_memory() { return g_memory; }

}  // namespace ragbrawl

void* b2Alloc(int32 size) {
    if (ragbrawl::g_memory) return ragbrawl::g_memory->allocate(static_cast<std::size_t>(size));
    return b2Alloc_Default(size);
}

void b2Free(void* mem) {
    if (ragbrawl::g_memory) {
        ragbrawl::g_memory->release(mem);
        return;
    }
    b2Free_Default(mem);
}

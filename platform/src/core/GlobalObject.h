#pragma once
// What a global handle points at. Shared by the memory blocks and the
// resource table so that both can be told apart through one registry.

#include "platform/GlobalMemory.h"

#include <cstddef>
#include <memory>

namespace platform {

struct GlobalObject {
    enum class Kind { Block, Resource };
    Kind kind;
    std::unique_ptr<BYTE[]> block;  // Kind::Block: the block's bytes
    const BYTE* resource = nullptr; // Kind::Resource: bytes in the executable
    std::size_t size = 0;
    UINT locks = 0;
};

namespace detail {
// Records a resource object (created once, kept for the whole process) so
// that the memory calls recognise its handle.
void RegisterResourceObject(GlobalObject* object);
} // namespace detail

} // namespace platform

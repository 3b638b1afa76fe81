#include <saverkit/Allocation.h>

#include <cstdint>
#include <cstdlib>

namespace saverkit {

namespace {
std::function<bool(std::size_t)>& failure()
{
    static std::function<bool(std::size_t)> predicate;
    return predicate;
}
}

void* allocZeroed(std::size_t count, std::size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    if (failure() && failure()(count * size))
        return nullptr;
    return std::calloc(count, size);
}

void freeBlock(void* block)
{
    std::free(block);
}

namespace AllocationForTests {
void failWhen(std::function<bool(std::size_t bytes)> predicate)
{
    failure() = std::move(predicate);
}

void reset()
{
    failure() = nullptr;
}
}

}  // namespace saverkit

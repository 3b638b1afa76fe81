/*
 * Zeroed heap blocks with an overflow check, plus a predicate that tests install to make chosen
 * allocations fail.
 */
#include <saverkit/Allocation.h>

#include <saverkit/testing/TestHooks.h>

#include <cstdint>
#include <cstdlib>

namespace saverkit {

namespace {
std::function<bool(std::size_t)>& failure()
{
    static std::function<bool(std::size_t)> predicate;
    return predicate;
}
}  // namespace

void* allocZeroed(std::size_t count, std::size_t size)
{
    // Dividing avoids the overflow being tested for, and makes count * size below exact for the
    // predicate.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    // An empty std::function throws when called, so it is tested first.
    if (failure() && failure()(count * size))
        return nullptr;
    return std::calloc(count, size);
}

void freeBlock(void* block)
{
    std::free(block);
}

void TestHooks::failAllocationWhen(std::function<bool(std::size_t bytes)> predicate)
{
    failure() = std::move(predicate);
}

void TestHooks::resetAllocationFailure()
{
    failure() = nullptr;
}

}  // namespace saverkit

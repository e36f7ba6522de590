// Argument preparation when an allocation fails. A program of its own, since it
// replaces the global operator new.
#include "args/args.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

// The thread sanitizer's runtime defines operator new itself, so there it cannot be replaced.
#if defined(__SANITIZE_THREAD__)
#define CRC24_NEW_REPLACEABLE 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CRC24_NEW_REPLACEABLE 0
#endif
#endif
#ifndef CRC24_NEW_REPLACEABLE
#define CRC24_NEW_REPLACEABLE 1
#endif

namespace {

// While armed, the allocation that comes after allocations_left more have succeeded fails.
bool armed = false;
long allocations_left = 0;

#if CRC24_NEW_REPLACEABLE
void* allocate(std::size_t size)
{
    for (;;) {
        const bool fails = armed && allocations_left-- <= 0;
        if (void* memory = fails ? nullptr : std::malloc(size ? size : 1))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocate_or_null(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

#endif

}  // namespace

#if CRC24_NEW_REPLACEABLE
// Every form goes through the countdown and through malloc and free, so that the
// sanitizers see one matching pair of allocation functions.
void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate_or_null(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
#endif

namespace {

using strings = std::vector<std::string>;

// Splits and expands tail as the command does, in a directory that holds a.txt and b.txt.
struct OutOfMemory : ::testing::Test {
    temp_dir dir;
    std::filesystem::path before = std::filesystem::current_path();
    const char* const tail = "\"a b\" *.txt *.zzz c";

    void SetUp() override
    {
        dir.write("b.txt", "");
        dir.write("a.txt", "");
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(before); }

    strings prepare() const
    {
        strings names;
        for (const args::typed_argument& argument : args::_setuparg("p", tail).arguments) {
            if (auto pattern = args::_wildcard(argument))
                names.insert(names.end(), pattern->names.begin(), pattern->names.end());
            else
                names.push_back(argument.text);
        }
        return names;
    }
};

TEST_F(OutOfMemory, EveryAllocationEndsTheProcessWithStatus8)
{
    if (!CRC24_NEW_REPLACEABLE)
        GTEST_SKIP() << "the thread sanitizer's runtime defines operator new itself";
    allocations_left = 1000;
    armed = true;
    const strings names = prepare();
    armed = false;
    EXPECT_EQ(names, (strings{"a b", "a.txt", "b.txt", "*.zzz", "c"}));
    const long needed = 1000 - allocations_left;
    ASSERT_GT(needed, 0);

    for (long succeeding = 0; succeeding < needed; ++succeeding) {
        EXPECT_EXIT(
            {
                std::set_new_handler(args::out_of_memory);
                allocations_left = succeeding;
                armed = true;
                prepare();
            },
            ::testing::ExitedWithCode(8), "^crc24: out of memory\n$")
            << "allocation " << succeeding + 1 << " of " << needed << " fails";
    }
}

}  // namespace

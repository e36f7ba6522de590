// Argument preparation when an allocation fails. A program of its own, since it
// replaces the global operator new.
#include "args/args.h"
#include "platform/memory.h"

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

// While armed, the allocation that comes after allocations_left more have succeeded fails,
// and so do the next ones while failures_left says so.
bool armed = false;
long allocations_left = 0;
long failures_left = 0x7fffffff;

#if CRC24_NEW_REPLACEABLE
void* allocate(std::size_t size)
{
    for (;;) {
        const bool fails = armed && allocations_left-- <= 0 && failures_left-- > 0;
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

// What a run can do without is made under with_memory, which first sets memory aside for
// what it cannot: there an allocation that fails is that call's alone, and outside the first
// one in a thread tries again with what was set aside; a second, or one with nothing set
// aside, ends the process with status 8. Each case runs in a process of its own.
TEST(WithMemory, AFailureInsideIsThatCallsAndOneOutsideTriesOnceMore)
{
    if (!CRC24_NEW_REPLACEABLE)
        GTEST_SKIP() << "the thread sanitizer's runtime defines operator new itself";
    enum class step {
        fail_inside,     // an allocation fails under with_memory, which gives false
        set_aside,       // with_memory runs, and sets memory aside at its first call
        fail_outside,    // the next allocation outside with_memory finds no memory at first
        inside_refused,  // with_memory no longer runs what it is given
    };
    struct memory_case {
        const char* what;
        std::vector<step> steps;
        int status;
        const char* err;
    };
    const memory_case cases[] = {
        {"a failure inside", {step::fail_inside, step::set_aside}, 0, "^$"},
        {"a failure outside, with memory set aside",
         {step::set_aside, step::fail_outside, step::inside_refused},
         0,
         "^$"},
        {"two failures outside",
         {step::set_aside, step::fail_outside, step::fail_outside},
         8,
         "^crc24: out of memory\n$"},
        {"a failure outside, with nothing set aside", {step::fail_outside}, 8, "^crc24: out of memory\n$"},
    };
    const auto failing_once = [](auto&& allocation) {
        allocations_left = 0;
        failures_left = 1;
        armed = true;
        allocation();
        armed = false;
    };
    const auto allocate_some = [] { ::operator delete(::operator new(64)); };
    for (const memory_case& c : cases) {
        EXPECT_EXIT(
            {
                std::set_new_handler(args::out_of_memory);
                for (const step s : c.steps) {
                    bool ran = false;
                    switch (s) {
                    case step::fail_inside:
                        failing_once([&] { ran = platform::with_memory(allocate_some); });
                        if (ran)
                            std::_Exit(3);
                        break;
                    case step::set_aside:
                        if (!platform::with_memory([] {}))
                            std::_Exit(4);
                        break;
                    case step::fail_outside:
                        failing_once(allocate_some);
                        break;
                    case step::inside_refused:
                        platform::with_memory([&] { ran = true; });
                        if (ran)
                            std::_Exit(5);
                        break;
                    }
                }
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(c.status), c.err)
            << c.what;
    }
}

}  // namespace

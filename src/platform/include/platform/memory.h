// Memory for what only makes a run faster. The command ends with status 8 at the first
// allocation that finds no memory (args::out_of_memory); a worker, the memory it reads
// with and the work handed to it are made under with_memory instead, and the run goes on
// without what could not be made. So that what was made cannot take the last of the
// memory from what must not fail, with_memory first sets some aside: the first
// allocation outside it that finds no memory takes that back and tries again, and from
// then on with_memory makes nothing. Where there is not even that much left, it makes
// nothing from the start, and the run is one thread's.
#pragma once

#include <new>

namespace platform {

// For the new-handler, outside with_memory: takes back what was set aside, for good. True
// once for each thread after that, whose allocation may then try again.
bool take_back_memory();

// True inside with_memory on the calling thread: the new-handler then throws std::bad_alloc.
bool allocations_may_fail();

namespace memory_detail {

// Sets aside address space for the allocations that must not fail, once for the process;
// true while it is held, false where there was not that much left or it was taken back.
bool set_aside();

class may_fail {
public:
    may_fail();
    ~may_fail();
    may_fail(const may_fail&) = delete;
    may_fail& operator=(const may_fail&) = delete;
};

}  // namespace memory_detail

// Runs make while memory is set aside for what must not fail; false when it did not run
// or an allocation in it found no memory, and it stopped there.
template <class Make>
bool with_memory(Make&& make)
{
    if (!memory_detail::set_aside())
        return false;
    const memory_detail::may_fail scope;
    try {
        make();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace platform

// How the command checks one named file. At its turn a file is read on the calling
// thread, as one thread reads it. Ahead of its turn, only a regular file on a file system
// where reading has no side effects is read, and of a spinning disk only what is in
// memory; a name that names nothing gets its error at once, and a file that fails there
// for any other reason is read again at its turn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "driver/ordered_checks.h"
#include "platform/platform.h"

// The reads ahead of their turn hold handles, which the read at a turn may then lack. That
// read waits until the reads ahead have given theirs back and tries once more while none
// starts, so that it fails only where one thread would have failed.
class reads_ahead {
public:
    // False while a read at its turn waits: the name is then left for its own turn.
    bool enter();
    void leave();
    // Returns once no read ahead is left; none starts until release.
    void hold();
    void release() { held.store(false); }

private:
    std::atomic<unsigned> inside{0};
    std::atomic<bool> held{false};
    // Only for hold to wait on: libstdc++'s atomic wait has lost wake-ups under mingw.
    std::mutex lock;
    std::condition_variable left;
};

// The checks of one run, and what they share: the gate of the reads ahead and what is
// learnt of the disks. Outlives the window that uses its steps.
class file_checks {
public:
    check_steps steps();

private:
    reads_ahead ahead;
    platform::disk_kinds disks;
};

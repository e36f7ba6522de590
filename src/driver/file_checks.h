// How the command checks one named file: at its turn, or ahead of it on a worker.
#pragma once

#include "driver/ordered_checks.h"

// The steps of one run. At its turn a file is read on the calling thread, as one thread
// reads it. Ahead of its turn, only a regular file on a file system where reading has
// no side effects is read, and of a spinning disk only what is in memory; a file that
// fails there for any reason is read again at its turn.
check_steps file_checks();

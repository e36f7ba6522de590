// Systems and builds without io_uring: every file takes the thread path.
#include "platform/small_reads.h"

namespace platform {

std::unique_ptr<small_reads> make_small_reads()
{
    return nullptr;
}

std::string small_reads_unavailable()
{
    return "this build reads without it";
}

}  // namespace platform

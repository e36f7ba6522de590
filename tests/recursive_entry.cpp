// The computing modes with every directory walked, as crc24 -r will run them once the
// command's options can ask for it; until then the recursion tests start this.
#include <new>

#include "args/args.h"
#include "driver/command.h"
#include "driver/compute_mode.h"
#include "driver/output.h"

int main(int argc, char** argv)
{
    std::set_new_handler(startup::out_of_memory);
    static const startup::typed_command typed = startup::from_shell(argc, argv);
    run_output output(nullptr);
    return compute(typed, mode_of(typed) == command_mode::list, true, output);
}

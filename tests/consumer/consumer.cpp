// A C++ program built against the installed library through find_package, with the shared
// library or the static one.
#include "checks.h"

int main(int, char** argv)
{
    return run_checks(argv[0]);
}

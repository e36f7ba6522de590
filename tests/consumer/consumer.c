/* A C program built against the installed library through pkg-config. */
#include "checks.h"

int main(int argc, char** argv)
{
    (void)argc;
    return run_checks(argv[0]);
}

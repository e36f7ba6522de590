/* A C program built against the installed library through pkg-config. */
#include "vectors.h"

int main(void)
{
    return run_checks("C, pkg-config");
}

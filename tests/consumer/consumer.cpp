// A C++ program built against the installed library through find_package.
#include "vectors.h"

int main()
{
    return run_checks("C++, find_package");
}

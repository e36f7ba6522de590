// The names that go into the window of checks, with directories walked where asked.
#pragma once

#include <string>

#include "driver/ordered_checks.h"

class name_feed {
public:
    // With recursive, a name that is a directory, also through a link, gives way to
    // the names below it.
    name_feed(ordered_checks& checks, bool recursive) : checks(checks), recursive(recursive) {}

    void add(std::string name);

private:
    ordered_checks& checks;
    const bool recursive;
};

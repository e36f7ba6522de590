// What the window tells of the file read at the front, for a meter to show.
#pragma once

#include <string_view>

#include "reader/read_file.h"

namespace pipeline {

// Told on the calling thread alone: start, then how far the read has got, then finish.
class read_meter : public reader::read_progress {
public:
    // The file of this name is read from now on.
    virtual void start(std::string_view name) = 0;
    virtual void finish() = 0;

protected:
    ~read_meter() = default;
};

}  // namespace pipeline

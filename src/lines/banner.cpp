#include "lines/banner.h"

#include "lines/result_line.h"

namespace lines {

std::string banner_line(const char* program)
{
    std::string line(banner_start);
    line += escaped_name(program);
    line += ' ';
    line += rcsrev;
    line += '\n';
    return line;
}

}  // namespace lines

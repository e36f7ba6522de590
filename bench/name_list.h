// The names that a floor for many files reads, given as the command is given them: an
// operand @LIST stands for the names in the file LIST, one a line, and any other operand
// is a name. A list is read whole and cut at each LF, with none of the command's other
// rules for lists, since bench/run.py writes plain names. Plain system calls only, so
// that a floor costs what the kernel does and none of the command's own code.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class name_list {
public:
    // False, with a message on standard error, when a list cannot be read whole.
    bool add(char* operand)
    {
        if (operand[0] != '@') {
            names.push_back(operand);
            return true;
        }
        const char* path = operand + 1;
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat info;
        bool whole = fd >= 0 && ::fstat(fd, &info) == 0;
        const std::size_t size = whole ? static_cast<std::size_t>(info.st_size) : 0;
        // One byte more, so that a last line without its LF ends too.
        auto bytes = std::make_unique<char[]>(size + 1);
        for (std::size_t done = 0; whole && done < size;) {
            const ssize_t got = ::read(fd, &bytes[done], size - done);
            whole = got > 0;  // a list that shrinks as it is read is not read whole
            done += whole ? static_cast<std::size_t>(got) : 0;
        }
        if (fd >= 0)
            ::close(fd);
        if (!whole) {
            std::fprintf(stderr, "cannot read the list %s\n", path);
            return false;
        }
        char* line = bytes.get();
        for (std::size_t i = 0; i <= size; ++i)
            if (i == size || bytes[i] == '\n') {
                bytes[i] = '\0';
                if (*line != '\0')
                    names.push_back(line);
                line = &bytes[i + 1];
            }
        lists.push_back(std::move(bytes));
        return true;
    }

    bool add(char** operands, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!add(operands[i]))
                return false;
        return true;
    }

    // The next name for whichever thread asks, or none when all are taken; the count is
    // read first so that threads with nothing left to take do not keep writing to it.
    const char* take()
    {
        if (next.load(std::memory_order_relaxed) >= names.size())
            return nullptr;
        const std::size_t i = next++;
        return i < names.size() ? names[i] : nullptr;
    }

    std::atomic<bool> failed{false};  // set by any thread that could not read a file whole

private:
    std::vector<std::unique_ptr<char[]>> lists;
    std::vector<const char*> names;
    std::atomic<std::size_t> next{0};
};

// Opening and asking about names on POSIX, also those too long for the kernel to take
// whole: the walk one part at a time that opening, listing and looking up share.
#pragma once

#include <sys/stat.h>

namespace platform {

// openat() for reading, tried again when a signal cuts it short.
int open_for_reading(int directory, const char* name, int extra_flags);

// Closes fd unless it stands for the current directory, errno kept.
void close_quietly(int fd);

// Whether the name is too long to be given to the kernel whole, after a call refused it.
bool too_long_whole(const char* name);

// Opens a long name for reading, as open_for_reading() opens a shorter one.
int open_long_name(const char* name, int extra_flags = 0);

// The file that a long name names, to be asked about and never read: opening it so takes
// no permission and does not wait, as a FIFO's open for reading would. With follow_last,
// a link in the last part leads on to what it names.
int open_long_name_to_ask(const char* name, bool follow_last);

// Asks by_name about the name as it stands; where it is too long for the kernel to take
// whole, asks by_handle about the file that a walk one part at a time reaches.
template <typename ByName, typename ByHandle>
bool ask_about(const char* name, bool follow_last, ByName by_name, ByHandle by_handle)
{
    if (by_name(name))
        return true;
    if (!too_long_whole(name))
        return false;
    const int fd = open_long_name_to_ask(name, follow_last);
    if (fd < 0)
        return false;
    const bool told = by_handle(fd);
    close_quietly(fd);
    return told;
}

// As stat(), or lstat() where follow_last is false, but reaching a long name as an open does.
bool status_of(const char* name, bool follow_last, struct stat& info);

}  // namespace platform

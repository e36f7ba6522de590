// A directory whose relative name is longer than PATH_MAX, made of names that are each
// short enough: the kernel takes no such name whole, so only a walk one part at a time
// reaches it. Relative, since qemu-user opens / as the root of the target's libraries.
#pragma once

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_dir.h"

// Its name below the scratch directory, ending in '/'.
inline std::string deep_directory_name()
{
    const std::string part(200, 'd');
    std::string relative;
    while (relative.size() <= PATH_MAX)
        relative += part + "/";
    return relative;
}

// A name for a message: the deep directory's name, where it starts with it, shows as "deep".
inline std::string shown(const std::string& name)
{
    const std::string deep = deep_directory_name();
    const std::string without_slash = deep.substr(0, deep.size() - 1);
    return name.starts_with(without_slash) ? "deep" + name.substr(without_slash.size()) : name;
}

// Writes the file abc, holding abc, into the directory open as deepest.
inline void abc_inside(int deepest)
{
    const int file = openat(deepest, "abc", O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(write(file, "abc", 3), 3);
    close(file);
}

// Makes the directories of deep_directory_name() below dir, from within since the whole
// name is too long, and fills the deepest; returns its name.
inline std::string deep_directory(const temp_dir& dir,
                                  const std::function<void(int deepest)>& fill = abc_inside)
{
    const std::string relative = deep_directory_name();
    int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    for (std::size_t at = 0; at < relative.size();) {
        const std::size_t slash = relative.find('/', at);
        const std::string part = relative.substr(at, slash - at);
        mkdirat(fd, part.c_str(), 0755);
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        at = slash + 1;
    }
    fill(fd);
    close(fd);
    return relative;
}

// The current directory, for the life of the object.
class current_directory {
public:
    explicit current_directory(const std::filesystem::path& directory)
        : before(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory);
    }
    ~current_directory() { std::filesystem::current_path(before); }
    current_directory(const current_directory&) = delete;
    current_directory& operator=(const current_directory&) = delete;

private:
    const std::filesystem::path before;
};

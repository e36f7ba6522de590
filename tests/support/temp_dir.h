// A scratch directory that is removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// A path as the command takes names: UTF-8 bytes.
inline std::string utf8(const std::filesystem::path& path)
{
    const std::u8string bytes = path.u8string();
    return {bytes.begin(), bytes.end()};
}

class temp_dir {
public:
    temp_dir()
    {
        std::random_device seed;
        for (int tries = 0; tries < 100; ++tries) {
            root = std::filesystem::temp_directory_path() / ("crc24-test-" + std::to_string(seed()));
            std::error_code taken;
            if (std::filesystem::create_directory(root, taken))
                return;
        }
        ADD_FAILURE() << "no scratch directory could be made";
    }
    ~temp_dir()
    {
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return root; }

    std::filesystem::path write(const std::string& name, std::string_view bytes) const
    {
        const auto file = root / name;
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    void write_each(const std::vector<std::string>& names, std::string_view bytes) const
    {
        for (const auto& name : names)
            write(name, bytes);
    }

private:
    std::filesystem::path root;
};

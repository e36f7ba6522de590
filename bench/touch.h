// Reads every byte of a buffer as cheaply as a load can, for the baselines
// that read files and compute nothing. None of the command's code, so that the
// floors of many small files are the kernel's calls alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using byte = std::uint8_t;

// Eight independent words per 64 bytes, so that loads, not a chain of
// exclusive-ors, set the pace.
inline std::uint64_t touch(const byte* p, std::size_t n)
{
    std::uint64_t words[8] = {};
    std::size_t i = 0;
    for (; i + sizeof words <= n; i += sizeof words)
        for (int k = 0; k < 8; ++k) {
            std::uint64_t word;
            std::memcpy(&word, p + i + 8 * k, 8);
            words[k] ^= word;
        }
    std::uint64_t all = 0;
    for (std::uint64_t w : words)
        all ^= w;
    for (; i < n; ++i)
        all ^= p[i];
    return all;
}

// Prints one word from what every thread touched, so that none of the touching can be left out.
inline void print_touched(const std::vector<std::uint64_t>& touched)
{
    std::uint64_t all = 0;
    for (std::uint64_t t : touched)
        all ^= t;
    std::printf("%llu\n", static_cast<unsigned long long>(all));
}

// Runs work(t) for t from 0 to threads - 1, t = 0 on the calling thread and each other on a
// thread of its own, and prints what they touched.
template <class Work>
void touch_on_threads(unsigned long threads, Work work)
{
    std::vector<std::uint64_t> touched(threads, 0);
    std::vector<std::thread> helpers;
    for (unsigned long t = 1; t < threads; ++t)
        helpers.emplace_back([&, t] { touched[t] = work(t); });
    touched[0] = work(0);
    for (auto& helper : helpers)
        helper.join();
    print_touched(touched);
}

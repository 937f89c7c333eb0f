#pragma once

// What whole-root benchmarks compare against: reading every file once into one reused
// buffer (warm cache), and the peak resident memory of this process.

#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Milliseconds for the best of `rounds` passes; `bytes` gets the total read.
inline double read_floor_ms(const QStringList& paths, int rounds, long long& bytes)
{
    std::vector<char> buffer(1 << 20);
    double best = 1e18;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        long long total = 0;
        for (const QString& path : paths) {
            const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ssize_t got = 0;
            while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
                total += got;
            ::close(fd);
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        bytes = total;
    }
    return best;
}

inline double peak_memory_mb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

}  // namespace bench

// tests/support/measure.h: what the tests and benchmarks read of their own process: resident
// memory, CPU time, and the median of their samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace test_support {

// A figure of /proc/self/status in KiB: "VmRSS" (resident now), "VmHWM" (its peak so far),
// "RssAnon", "RssFile"... -1 where the system has no such figure.
inline long long statusKib(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    const std::size_t length = std::strlen(field);
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        const char* colon = std::strchr(line, ':');
        if (colon && std::size_t(colon - line) == length && std::strncmp(line, field, length) == 0) {
            std::sscanf(colon + 1, "%lld", &kib);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// The same in MiB; not a number where the system has no such figure.
inline double statusMiB(const char* field)
{
    const long long kib = statusKib(field);
    return kib < 0 ? std::nan("") : kib / 1024.0;
}

// The time every thread of the process has spent on the CPU since it started, start-up and
// linking included, in seconds.
inline double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// The middle sample, or the mean of the two middle ones for an even count (as Python's
// statistics.median has it); not a number for no samples.
inline double median(std::vector<double> samples)
{
    const std::size_t n = samples.size();
    if (n == 0)
        return std::nan("");
    std::sort(samples.begin(), samples.end());
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

}  // namespace test_support

#pragma once

#include <cstdint>
#include <ctime>

namespace bench
{
// CPU time consumed by the calling thread, in nanoseconds: unlike wall time it does not
// count the time another process holds the core.
inline std::int64_t threadCpuNanoseconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
}
} // namespace bench

/*
 * Counts the processors the calling thread may run on, falls back to those online, and returns at
 * least 1.
 */
#include "Model/Processors.h"

#include <sched.h>
#include <unistd.h>

namespace brevanto {

int activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        if (int count = CPU_COUNT(&set); count > 0)
            return count;
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

} // namespace brevanto

/*
 * Sums CPU time over a process's threads from Linux's /proc, and picks the median of a set of
 * values.
 */
#include "ProcessFigures.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <string>

namespace bench {

double cpuNanoseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            // The first field is the thread's time on a CPU; a thread that has ended since the
            // listing adds nothing.
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns)
                total += ns;
        }
        closedir(dir);
    }
    return total;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // An even count gives the upper middle value: 1, 2, 3, 4 gives 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace bench

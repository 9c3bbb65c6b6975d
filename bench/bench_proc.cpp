// Times a whole program run, for the comparisons that are processes (jq, our command-line
// tool):
//
//   bench_proc REPEATS OUT -- PROGRAM ARG...
//
// Runs PROGRAM REPEATS times, standard input from /dev/null and standard output into OUT
// (truncated each time; /dev/null to discard), and prints one tab-separated line:
//   MEDIAN_MS  MIN_MS  MAX_RSS_KB
// Fails (exit 1) when a run does not end with status 0.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fputs("usage: bench_proc REPEATS OUT -- PROGRAM ARG...\n", stderr);
        return 2;
    }
    const int repeats = std::atoi(argv[1]);
    if (repeats < 1) {
        std::fputs("bench_proc: REPEATS must be at least 1\n", stderr);
        return 2;
    }
    const char* out = argv[2];
    char** command = argv + 4;
    std::vector<double> times;
    long maxRss = 0;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("bench_proc: fork");
            return 1;
        }
        if (child == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int target = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || target < 0 || dup2(in, 0) < 0 || dup2(target, 1) < 0) {
                std::perror("bench_proc: redirect");
                _exit(127);
            }
            execvp(command[0], command);
            std::perror("bench_proc: exec");
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (wait4(child, &status, 0, &usage) != child) {
            std::perror("bench_proc: wait");
            return 1;
        }
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_proc: %s failed (status %d)\n", command[0], status);
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        maxRss = std::max(maxRss, usage.ru_maxrss);
    }
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("%.3f\t%.3f\t%ld\n", median, times.front(), maxRss);
    return 0;
}

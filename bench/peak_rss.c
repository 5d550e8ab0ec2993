/* Runs PROGRAM with standard input from /dev/null and standard output discarded, stops it as it
   exits, and prints its own peak resident set (VmHWM, in KiB) from /proc. The rusage of a child
   counts the memory of the fork it started as, which for /usr/bin/time is about 448 KiB for any
   program; VmHWM is the exec'd program's alone.
   Exits 2, saying why, when the run does not exit 0: a failed run is not the run to measure.
   Usage: peak_rss PROGRAM */
#define _GNU_SOURCE
#include "../link/traced_start.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

int main(int argc, char** argv)
{
    char path[64];
    char line[256];
    long peak = -1;
    pid_t child;
    int status;
    FILE* file;

    if (argc != 2) {
        fputs("usage: peak_rss PROGRAM\n", stderr);
        return 2;
    }
    child = start_traced("peak_rss", argv[1]);
    if (child < 0) {
        return 2;
    }
    /* From here on, stop again as it exits. */
    if (ptrace(PTRACE_SETOPTIONS, child, NULL, (void*)PTRACE_O_TRACEEXIT) != 0 ||
        ptrace(PTRACE_CONT, child, NULL, NULL) != 0) {
        perror("peak_rss: ptrace");
        return 2;
    }
    for (;;) {
        if (waitpid(child, &status, 0) != child) {
            perror("waitpid");
            return 2;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            snprintf(path, sizeof path, "/proc/%d/status", (int)child);
            file = fopen(path, "r");
            while (file != NULL && fgets(line, sizeof line, file) != NULL) {
                if (strncmp(line, "VmHWM:", 6) == 0) {
                    sscanf(line + 6, "%ld", &peak);
                }
            }
            if (file != NULL) {
                fclose(file);
            }
        }
        /* Pass on any signal but the stops this process asked for. */
        ptrace(PTRACE_CONT, child, NULL,
               (void*)(long)(WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0));
    }
    if (peak < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "peak_rss: %s did not run to a clean exit\n", argv[1]);
        return 2;
    }
    printf("%ld\n", peak);
    return 0;
}

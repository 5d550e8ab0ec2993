/* Runs PROGRAM with standard input from /dev/null and standard output discarded, stops it as it
   exits, and prints its own peak resident set (VmHWM, in KiB) from /proc. The rusage of a child
   counts the memory of the fork it started as, which for /usr/bin/time is about 448 KiB for any
   program; VmHWM is the exec'd program's alone.
   Usage: peak_rss PROGRAM */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    char* empty_environment[] = {NULL};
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
    child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        int null_in = open("/dev/null", O_RDONLY);
        int null_out = open("/dev/null", O_WRONLY);
        if (null_in < 0 || null_out < 0 || dup2(null_in, 0) < 0 || dup2(null_out, 1) < 0) {
            _exit(127);
        }
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execve(argv[1], (char* const[]){argv[1], NULL}, empty_environment);
        _exit(127);
    }
    /* Stopped at the exec; from here on, stop again as it exits. */
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, child, NULL, (void*)PTRACE_O_TRACEEXIT) != 0 ||
        ptrace(PTRACE_CONT, child, NULL, NULL) != 0) {
        fprintf(stderr, "peak_rss: %s did not start\n", argv[1]);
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
        return 1;
    }
    printf("%ld\n", peak);
    return 0;
}

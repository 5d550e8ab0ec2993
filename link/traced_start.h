/* Shared by link/trace_startup.c and bench/peak_rss.c, so that the layout is traced from the run
   the benchmark measures. */
#ifndef HELLO_FACTORIAL_TRACED_START_H
#define HELLO_FACTORIAL_TRACED_START_H

#include <fcntl.h>
#include <stdio.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* Starts PROGRAM under ptrace with an empty environment, standard input from /dev/null and
   standard output discarded, and returns its process ID once it is stopped at the exec, on its
   entry point, before anything of it has run; or -1, having said why on standard error. */
static pid_t start_traced(const char* tool, char* program)
{
    char* empty_environment[] = {NULL};
    int status;
    pid_t child = fork();

    if (child < 0) {
        perror("fork");
        return -1;
    }
    if (child == 0) {
        int null_in = open("/dev/null", O_RDONLY);
        int null_out = open("/dev/null", O_WRONLY);
        if (null_in < 0 || null_out < 0 || dup2(null_in, 0) < 0 || dup2(null_out, 1) < 0) {
            _exit(127);
        }
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execve(program, (char* const[]){program, NULL}, empty_environment);
        _exit(127);
    }
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        fprintf(stderr, "%s: %s did not start\n", tool, program);
        return -1;
    }
    return child;
}

#endif

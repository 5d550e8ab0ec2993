/* Runs PROGRAM from its first instruction to its exit one instruction at a time, under ptrace, on
   this machine's real kernel and CPU (so with the vDSO and the string functions this CPU selects),
   and prints the address of every instruction it executes, one hexadecimal number a line. The
   program runs with an empty environment, standard input from /dev/null and standard output
   discarded, as in the benchmark.
   Usage: trace_startup PROGRAM */
#define _GNU_SOURCE
#include "traced_start.h"

#include <stdio.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>

int main(int argc, char** argv)
{
    pid_t child;
    int status;

    if (argc != 2) {
        fputs("usage: trace_startup PROGRAM\n", stderr);
        return 2;
    }
    child = start_traced("trace_startup", argv[1]);
    if (child < 0) {
        return 2;
    }
    for (;;) {
        struct user_regs_struct registers;
        if (ptrace(PTRACE_GETREGS, child, NULL, &registers) != 0) {
            perror("PTRACE_GETREGS");
            return 2;
        }
        printf("%llx\n", registers.rip);
        if (ptrace(PTRACE_SINGLESTEP, child, NULL, NULL) != 0) {
            perror("PTRACE_SINGLESTEP");
            return 2;
        }
        if (waitpid(child, &status, 0) != child) {
            perror("waitpid");
            return 2;
        }
        if (WIFEXITED(status)) {
            return WEXITSTATUS(status) == 0 ? 0 : 1;
        }
        if (WIFSIGNALED(status)) {
            fprintf(stderr, "trace_startup: %s was killed by signal %d\n", argv[1], WTERMSIG(status));
            return 1;
        }
    }
}

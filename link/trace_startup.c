/* Runs PROGRAM from its first instruction to its exit one instruction at a time, under ptrace, on
   this machine's real kernel and CPU (so with the vDSO and the string functions this CPU selects),
   and prints the address of every instruction it executes, one hexadecimal number a line. The
   program runs with an empty environment, standard input from /dev/null and standard output
   discarded, as in the benchmark. With --instructions it prints instead how many instructions the
   run executes, counted on the real CPU rather than on an emulated one. With --cpuid it prints how
   many of them are CPUID: under a hypervisor each one traps to it.
   Exits 0 once the run has exited 0, and 2, saying why, when it cannot trace it or the run fails:
   a failed run is not the run to measure, so nothing is counted of it.
   Usage: trace_startup [--instructions | --cpuid] PROGRAM */
#define _GNU_SOURCE
#include "traced_start.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>

int main(int argc, char** argv)
{
    pid_t child;
    int status;
    const int count_all = argc == 3 && strcmp(argv[1], "--instructions") == 0;
    const int count_cpuid = argc == 3 && strcmp(argv[1], "--cpuid") == 0;
    char* const program = argv[argc - 1];
    long count = 0;
    int pass_on = 0;

    if (argc != 2 && !count_all && !count_cpuid) {
        fputs("usage: trace_startup [--instructions | --cpuid] PROGRAM\n", stderr);
        return 2;
    }
    child = start_traced("trace_startup", program);
    if (child < 0) {
        return 2;
    }
    for (;;) {
        struct user_regs_struct registers;
        if (ptrace(PTRACE_GETREGS, child, NULL, &registers) != 0) {
            perror("PTRACE_GETREGS");
            return 2;
        }
        if (count_cpuid) {
            /* CPUID is the two bytes 0F A2. */
            errno = 0;
            const long text = ptrace(PTRACE_PEEKTEXT, child, (void*)registers.rip, NULL);
            if (errno == 0 && (text & 0xffff) == 0xa20f) {
                ++count;
            }
        } else if (count_all) {
            ++count;
        } else {
            printf("%llx\n", registers.rip);
        }
        /* A signal other than the step's own is passed on: held back, a fault would run again
           and again. */
        if (ptrace(PTRACE_SINGLESTEP, child, NULL, (void*)(long)pass_on) != 0) {
            perror("PTRACE_SINGLESTEP");
            return 2;
        }
        if (waitpid(child, &status, 0) != child) {
            perror("waitpid");
            return 2;
        }
        pass_on = WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            fprintf(stderr, "trace_startup: %s exited with status %d\n", program, WEXITSTATUS(status));
            return 2;
        }
        if (WIFSIGNALED(status)) {
            fprintf(stderr, "trace_startup: %s was killed by signal %d\n", program, WTERMSIG(status));
            return 2;
        }
        if (WIFEXITED(status)) {
            if (count_all || count_cpuid) {
                printf("%ld\n", count);
            }
            if (fflush(stdout) != 0 || ferror(stdout)) {
                perror("trace_startup: standard output");
                return 2;
            }
            return 0;
        }
    }
}

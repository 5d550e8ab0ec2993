/* Runs PROGRAM from its first instruction to its exit one instruction at a time, under ptrace, on
   this machine's real kernel and CPU (so with the vDSO and the string functions this CPU selects),
   and prints the address of every instruction it executes, one hexadecimal number a line. The
   program runs with an empty environment, standard input from /dev/null and standard output
   discarded, as in the benchmark.
   Usage: trace_startup PROGRAM */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    char* empty_environment[] = {NULL};
    pid_t child;
    int status;

    if (argc != 2) {
        fputs("usage: trace_startup PROGRAM\n", stderr);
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
    /* Stopped at the exec, on the program's entry point: nothing has run yet. */
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        fprintf(stderr, "trace_startup: %s did not start\n", argv[1]);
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

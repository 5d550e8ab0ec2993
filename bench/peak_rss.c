/* Runs PROGRAM in an empty environment, with standard input from /dev/null and standard output
   discarded, stops it as it exits, and prints its own peak resident set (VmHWM, in KiB) from /proc.
   The rusage of a child counts the memory of the fork it started as, which for /usr/bin/time is
   about 448 KiB for any program; VmHWM is the exec'd program's alone.
   Exits 2, naming PROGRAM, when the run does not exit 0 within SECONDS: a failed run is not the
   run to measure.
   Usage: peak_rss SECONDS PROGRAM */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t child;
static volatile sig_atomic_t timed_out;

/* A run out of time is killed, so that the wait for it ends. */
static void on_alarm(int signal)
{
    (void)signal;
    timed_out = 1;
    kill(child, SIGKILL);
}

/* The peak resident set of process PID, in KiB, or -1. */
static long peak_of(pid_t pid)
{
    char path[64];
    char line[256];
    long peak = -1;
    FILE* file;

    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    file = fopen(path, "r");
    while (file != NULL && fgets(line, sizeof line, file) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            sscanf(line + 6, "%ld", &peak);
        }
    }
    if (file != NULL) {
        fclose(file);
    }
    return peak;
}

int main(int argc, char** argv)
{
    struct sigaction on_time = {.sa_handler = on_alarm, .sa_flags = SA_RESTART};
    char* program = argv[argc - 1];
    long peak = -1;
    double seconds;
    struct itimerval timer = {{0, 0}, {0, 0}};
    int status = 0;

    if (argc != 3 || (seconds = atof(argv[1])) <= 0) {
        fputs("usage: peak_rss SECONDS PROGRAM\n", stderr);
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
        if (null_in < 0 || null_out < 0 || dup2(null_in, 0) < 0 || dup2(null_out, 1) < 0 ||
            ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) {
            _exit(127);
        }
        execve(program, (char* const[]){program, NULL}, (char* const[]){NULL});
        _exit(127);
    }
    sigaction(SIGALRM, &on_time, NULL);
    timer.it_value.tv_sec = (time_t)seconds;
    timer.it_value.tv_usec = (suseconds_t)((seconds - (time_t)seconds) * 1e6);
    setitimer(ITIMER_REAL, &timer, NULL);
    /* It stops first at the exec, where it is told to stop again as it exits; any other signal is
       passed on. */
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            peak = peak_of(child);
        } else if (WSTOPSIG(status) == SIGTRAP) {
            ptrace(PTRACE_SETOPTIONS, child, NULL, (void*)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        }
        ptrace(PTRACE_CONT, child, NULL, (void*)(long)(WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0));
    }
    if (peak < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, timed_out ? "peak_rss: %s ran over %g s\n" : "peak_rss: %s did not exit 0\n", program,
                seconds);
        return 2;
    }
    printf("%ld\n", peak);
    return 0;
}

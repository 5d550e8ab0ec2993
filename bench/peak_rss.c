/* Runs PROGRAM RUNS times, each in an empty environment, with standard input from /dev/null and
   standard output discarded, stops it as it exits, and prints its own peak resident set (VmHWM, in
   KiB) from /proc, one run a line.
   The rusage of a child counts the memory of the fork it started as, which for /usr/bin/time is
   about 448 KiB for any program; VmHWM is the exec'd program's alone.
   Exits 2, naming PROGRAM, when a run does not exit 0 within SECONDS: a failed run is not the
   run to measure.
   Usage: peak_rss SECONDS RUNS PROGRAM */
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

/* The peak of one run of PROGRAM, or -1, having said why. */
static long run_once(char* program, double seconds)
{
    struct itimerval timer = {{0, 0}, {(time_t)seconds, (suseconds_t)((seconds - (time_t)seconds) * 1e6)}};
    long peak = -1;
    int status = 0;
    int execed = 0;

    child = fork();
    if (child < 0) {
        perror("fork");
        return -1;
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
    setitimer(ITIMER_REAL, &timer, NULL);
    /* It stops first with the SIGTRAP of its exec, where it is told to stop at events from then on:
       as it exits, and at any exec of its own. Every other signal, a later SIGTRAP too, is passed
       on. */
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        int signal = status >> 16 ? 0 : WSTOPSIG(status);
        if (status >> 16 == PTRACE_EVENT_EXIT) {
            peak = peak_of(child);
        } else if (signal == SIGTRAP && !execed) {
            execed = 1;
            signal = 0;
            ptrace(PTRACE_SETOPTIONS, child, NULL,
                   (void*)(PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        }
        ptrace(PTRACE_CONT, child, NULL, (void*)(long)signal);
    }
    alarm(0);
    if (peak < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, timed_out ? "peak_rss: %s ran over %g s\n" : "peak_rss: %s did not exit 0\n", program,
                seconds);
        return -1;
    }
    return peak;
}

int main(int argc, char** argv)
{
    struct sigaction on_time = {.sa_handler = on_alarm, .sa_flags = SA_RESTART};
    double seconds;
    int runs;

    if (argc != 4 || (seconds = atof(argv[1])) <= 0 || (runs = atoi(argv[2])) <= 0) {
        fputs("usage: peak_rss SECONDS RUNS PROGRAM\n", stderr);
        return 2;
    }
    sigaction(SIGALRM, &on_time, NULL);
    while (runs-- > 0) {
        long peak = run_once(argv[3], seconds);
        if (peak < 0) {
            return 2;
        }
        printf("%ld\n", peak);
    }
    return 0;
}

/* Runs programs over and over and prints what a noisy machine cannot blur of them. Each run has an
   empty environment, standard input from /dev/null and standard output discarded, and must exit 0
   within SECONDS, or runs exits 2 naming the program: a failed run is not the run to measure.
   Usage: runs pairs SECONDS PAIRS PEER PROGRAM
     Runs PEER and PROGRAM alternately, in pairs, and prints the median of the per-pair wall-time
     ratios program/peer, beside each one's median wall time: ratio peer_wall_us program_wall_us.
     The order within a pair alternates, so neither side always runs on the cache the other left;
     a thirtieth as many pairs again run first, uncounted, to warm the caches and the CPU's clock.
   Usage: runs peak SECONDS RUNS PROGRAM
     Stops PROGRAM as it exits and prints its own peak resident set (VmHWM, in KiB) from /proc, one
     run a line. The rusage of a child counts the memory of the fork it started as, which for
     /usr/bin/time is about 448 KiB for any program; VmHWM is the exec'd program's alone. */
#define _GNU_SOURCE
#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds;
static struct itimerval limit;
static volatile sig_atomic_t running;
static volatile sig_atomic_t timed_out;
static FILE* figures;

/* A run out of time is killed, so that the wait for it ends. */
static void on_alarm(int signal)
{
    (void)signal;
    if (running > 0) {
        timed_out = 1;
        kill(running, SIGKILL);
    }
}

/* The peak resident set of process PID, in KiB, or -1. */
static long vm_hwm(pid_t pid)
{
    char path[64];
    char line[256];
    long peak = -1;
    FILE* file;

    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    if ((file = fopen(path, "r")) == NULL) {
        return -1;
    }
    while (peak < 0 && fgets(line, sizeof line, file) != NULL) {
        sscanf(line, "VmHWM: %ld", &peak);
    }
    fclose(file);
    return peak;
}

/* One run of PROGRAM, its wall time in microseconds. With PEAK it is traced, stopped as it exits and
   its peak read into PEAK, which costs it time: the wall time is only of a run without. */
static double run(char* program, long* peak)
{
    char* argv[] = {program, NULL};
    char* empty_environment[] = {NULL};
    struct timespec start;
    struct timespec end;
    pid_t pid;
    int status = 0;
    int execed = 0;
    int waited;

    clock_gettime(CLOCK_MONOTONIC, &start);
    if (peak == NULL) {
        if ((errno = posix_spawn(&pid, program, NULL, NULL, argv, empty_environment)) != 0) {
            err(2, "cannot run %s", program);
        }
    } else if ((pid = fork()) == 0) {
        if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) == 0) {
            execve(program, argv, empty_environment);
        }
        _exit(127);
    } else if (pid < 0) {
        err(2, "cannot run %s", program);
    }
    running = pid;
    timed_out = 0;
    setitimer(ITIMER_REAL, &limit, NULL);
    /* Only a traced run stops. It stops first with the SIGTRAP of its exec, where it is told to stop
       at events from then on: as it exits, and at any exec of its own. Every other signal, a later
       SIGTRAP too, is passed on. */
    while ((waited = waitpid(pid, &status, 0) == pid) && WIFSTOPPED(status)) {
        int signal = status >> 16 ? 0 : WSTOPSIG(status);
        if (status >> 16 == PTRACE_EVENT_EXIT) {
            *peak = vm_hwm(pid);
        } else if (signal == SIGTRAP && !execed) {
            execed = 1;
            signal = 0;
            ptrace(PTRACE_SETOPTIONS, pid, NULL,
                   (void*)(PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        }
        ptrace(PTRACE_CONT, pid, NULL, (void*)(long)signal);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    alarm(0);
    running = 0;
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errx(2, timed_out ? "%s ran over %g s" : "%s did not exit 0", program, seconds);
    }
    if (peak != NULL && *peak < 0) {
        errx(2, "cannot read the peak of %s", program);
    }
    return (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
}

static int compare_doubles(const void* left, const void* right)
{
    const double a = *(const double*)left;
    const double b = *(const double*)right;
    return (a > b) - (a < b);
}

static double median(double* values, int count)
{
    qsort(values, (size_t)count, sizeof *values, compare_doubles);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

/* Prints the figures of COUNT pairs of runs of PEER and PROGRAM. */
static void pairs(int count, char* peer, char* program)
{
    char* programs[2] = {peer, program};
    double* ratios = malloc(sizeof(double) * 3 * (size_t)count);
    double* peer_walls;
    double* program_walls;

    if (ratios == NULL) {
        err(2, "cannot keep %d pairs", count);
    }
    peer_walls = ratios + count;
    program_walls = ratios + 2 * count;
    for (int i = -(count / 30); i < count; ++i) {
        double wall[2];
        int first = i % 2 != 0; /* the peer first in even pairs, the program in odd ones */
        wall[first] = run(programs[first], NULL);
        wall[!first] = run(programs[!first], NULL);
        if (i >= 0) {
            ratios[i] = wall[1] / wall[0];
            peer_walls[i] = wall[0];
            program_walls[i] = wall[1];
        }
    }
    fprintf(figures, "%.3f %.1f %.1f\n", median(ratios, count), median(peer_walls, count),
            median(program_walls, count));
}

/* TEXT as a number more than 0 and at most MOST, or 0. */
static double positive(const char* text, double most)
{
    char* end;
    double value = strtod(text, &end);
    return end != text && *end == '\0' && value > 0 && value <= most ? value : 0;
}

int main(int argc, char** argv)
{
    struct sigaction on_time = {.sa_handler = on_alarm, .sa_flags = SA_RESTART};
    int paired = argc == 6 && strcmp(argv[1], "pairs") == 0;
    int count;

    if (!(paired || (argc == 5 && strcmp(argv[1], "peak") == 0)) || !(seconds = positive(argv[2], 1e6)) ||
        !(count = (int)positive(argv[3], 1e6))) {
        errx(2, "usage: runs pairs SECONDS PAIRS PEER PROGRAM, or runs peak SECONDS RUNS PROGRAM");
    }
    limit.it_value.tv_sec = (time_t)seconds;
    limit.it_value.tv_usec = (suseconds_t)((seconds - (time_t)seconds) * 1e6);
    sigaction(SIGALRM, &on_time, NULL);
    /* Every run inherits /dev/null as its standard input and output (freopen reopens at the lowest
       free descriptor, the one it closed); the figures go to the output runs was given, which no
       run inherits. */
    figures = fdopen(fcntl(1, F_DUPFD_CLOEXEC, 3), "w");
    if (figures == NULL || !freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) {
        err(2, "cannot keep its output apart from /dev/null for the runs");
    }
    if (paired) {
        pairs(count, argv[4], argv[5]);
    }
    while (!paired && count-- > 0) {
        long peak = -1;
        run(argv[4], &peak);
        fprintf(figures, "%ld\n", peak);
    }
    if (fclose(figures) != 0) {
        err(2, "cannot write the figures");
    }
    return 0;
}

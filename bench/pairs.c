/* Runs a program and a peer alternately, in pairs, and prints what a noisy machine cannot blur:
   the median of the per-pair wall-time ratios program/peer, beside each one's median wall time.
   Each run has an empty environment, standard input from /dev/null and standard output
   discarded. The order within a pair alternates, so neither side always runs on the cache the
   other left; a thirtieth as many pairs again run first, uncounted, to warm the caches and the
   CPU's clock. A run that does not exit 0 within SECONDS ends it all with status 2: a failed run
   is not the run to measure.
   Usage: pairs SECONDS PAIRS PEER PROGRAM
   Prints: ratio peer_wall_us program_wall_us */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds;
static struct itimerval limit;
static volatile sig_atomic_t running;
static volatile sig_atomic_t timed_out;

/* A run out of time is killed, so that the wait for it ends. */
static void on_alarm(int signal)
{
    (void)signal;
    if (running > 0) {
        timed_out = 1;
        kill(running, SIGKILL);
    }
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

/* The wall time of one run of PROGRAM, in microseconds. */
static double run_once(const char* program, const posix_spawn_file_actions_t* actions)
{
    char* argv[] = {(char*)program, NULL};
    char* empty_environment[] = {NULL};
    struct timespec start;
    struct timespec end;
    pid_t pid;
    int status;

    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawn(&pid, program, actions, NULL, argv, empty_environment) != 0) {
        perror(program);
        exit(2);
    }
    running = pid;
    setitimer(ITIMER_REAL, &limit, NULL);
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, timed_out ? "pairs: %s ran over %g s\n" : "pairs: %s did not exit 0\n", program,
                seconds);
        exit(2);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    alarm(0);
    running = 0;
    return (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
}

int main(int argc, char** argv)
{
    struct sigaction on_time = {.sa_handler = on_alarm, .sa_flags = SA_RESTART};
    posix_spawn_file_actions_t actions;
    double *ratios, *peer_wall, *program_wall;
    int pairs;
    int warmup;
    int i;

    if (argc != 5 || (seconds = atof(argv[1])) <= 0 || (pairs = atoi(argv[2])) <= 0) {
        fputs("usage: pairs SECONDS PAIRS PEER PROGRAM\n", stderr);
        return 2;
    }
    warmup = pairs / 30;
    limit.it_value.tv_sec = (time_t)seconds;
    limit.it_value.tv_usec = (suseconds_t)((seconds - (time_t)seconds) * 1e6);
    ratios = malloc(sizeof(double) * (size_t)pairs);
    peer_wall = malloc(sizeof(double) * (size_t)pairs);
    program_wall = malloc(sizeof(double) * (size_t)pairs);
    if (!ratios || !peer_wall || !program_wall) {
        fputs("pairs: out of memory\n", stderr);
        return 2;
    }
    sigaction(SIGALRM, &on_time, NULL);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    for (i = -warmup; i < pairs; ++i) {
        double peer;
        double program;
        if (i % 2) {
            program = run_once(argv[4], &actions);
            peer = run_once(argv[3], &actions);
        } else {
            peer = run_once(argv[3], &actions);
            program = run_once(argv[4], &actions);
        }
        if (i >= 0) {
            ratios[i] = program / peer;
            peer_wall[i] = peer;
            program_wall[i] = program;
        }
    }
    printf("%.3f %.1f %.1f\n", median(ratios, pairs), median(peer_wall, pairs), median(program_wall, pairs));
    return 0;
}

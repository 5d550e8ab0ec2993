/* Runs a program and a peer alternately, in pairs, and prints what a noisy machine cannot blur:
   the median of the per-pair wall-time ratios program/peer, beside each one's median wall time and
   median minor page faults (from the child's own rusage). Each run has an empty environment, standard
   input from /dev/null and standard output discarded. The order within a pair alternates, so
   neither side always runs on the cache the other left.
   Usage: pairs PAIRS PEER PROGRAM
   Prints: ratio peer_wall_us program_wall_us peer_faults program_faults */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { warmup_pairs = 20 };

struct sample {
    double wall_us;
    long faults;
};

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

static struct sample run_once(const char* program, const posix_spawn_file_actions_t* actions)
{
    char* argv[] = {(char*)program, NULL};
    char* empty_environment[] = {NULL};
    struct timespec start;
    struct timespec end;
    struct rusage usage;
    struct sample result;
    pid_t pid;
    int status;

    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawn(&pid, program, actions, NULL, argv, empty_environment) != 0) {
        perror(program);
        exit(2);
    }
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "pairs: %s did not exit with status 0\n", program);
        exit(2);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    result.wall_us = (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
    result.faults = usage.ru_minflt;
    return result;
}

int main(int argc, char** argv)
{
    posix_spawn_file_actions_t actions;
    double *ratios, *peer_wall, *program_wall, *peer_faults, *program_faults;
    int pairs;
    int i;

    if (argc != 4 || (pairs = atoi(argv[1])) <= 0) {
        fputs("usage: pairs PAIRS PEER PROGRAM\n", stderr);
        return 2;
    }
    ratios = malloc(sizeof(double) * (size_t)pairs);
    peer_wall = malloc(sizeof(double) * (size_t)pairs);
    program_wall = malloc(sizeof(double) * (size_t)pairs);
    peer_faults = malloc(sizeof(double) * (size_t)pairs);
    program_faults = malloc(sizeof(double) * (size_t)pairs);
    if (!ratios || !peer_wall || !program_wall || !peer_faults || !program_faults) {
        fputs("pairs: out of memory\n", stderr);
        return 2;
    }
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    for (i = -warmup_pairs; i < pairs; ++i) {
        struct sample peer;
        struct sample program;
        if (i % 2) {
            program = run_once(argv[3], &actions);
            peer = run_once(argv[2], &actions);
        } else {
            peer = run_once(argv[2], &actions);
            program = run_once(argv[3], &actions);
        }
        if (i >= 0) {
            ratios[i] = program.wall_us / peer.wall_us;
            peer_wall[i] = peer.wall_us;
            program_wall[i] = program.wall_us;
            peer_faults[i] = (double)peer.faults;
            program_faults[i] = (double)program.faults;
        }
    }
    printf("%.3f %.1f %.1f %.0f %.0f\n", median(ratios, pairs), median(peer_wall, pairs),
           median(program_wall, pairs), median(peer_faults, pairs), median(program_faults, pairs));
    return 0;
}

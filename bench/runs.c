/* Runs a program once as bench/run measures it, then kills all that it started; with --peak, prints
   its peak resident set (VmHWM, in KiB) as it exits. Usage: runs SECONDS [--peak] PROGRAM [ARGUMENT...] */
#define _GNU_SOURCE
#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t group;
static volatile sig_atomic_t timed_out;

/* Out of time, the run's group is killed, so that the wait for it ends. */
static void on_alarm(int signal)
{
    (void)signal;
    timed_out = 1;
    kill(-group, SIGKILL);
}

/* Ended by SIGNAL: the run's group first, then runs itself, by SIGNAL. */
static void on_ending(int signal)
{
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    sigaction(signal, &(struct sigaction){.sa_handler = SIG_DFL}, NULL);
    raise(signal);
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

int main(int argc, char** argv)
{
    const int traced = argc > 2 && strcmp(argv[2], "--peak") == 0;
    char** command = argv + 2 + traced;
    char* empty_environment[] = {NULL};
    const int endings[] = {SIGALRM, SIGTERM, SIGINT, SIGHUP};
    sigset_t blocked;
    sigset_t unblocked;
    char* end = NULL;
    double seconds = argc > 1 ? strtod(argv[1], &end) : 0;
    struct itimerval limit = {{0, 0}, {0, 0}};
    int exec_error[2];
    int error = 0;
    int status = -1;
    int execed = 0;
    long peak = -1;
    pid_t pid;
    FILE* figures;

    /* Below a microsecond the timer would be off; a run takes a millisecond. */
    if (argc < 3 + traced || end == argv[1] || *end != '\0' || !(seconds >= 1e-3 && seconds <= 1e6)) {
        errx(2, "usage: runs SECONDS [--peak] PROGRAM [ARGUMENT...], SECONDS from 0.001 to 1000000");
    }
    limit.it_value.tv_sec = (time_t)seconds;
    limit.it_value.tv_usec = (suseconds_t)((seconds - (double)limit.it_value.tv_sec) * 1e6);
    /* The run has an empty environment and /dev/null as its standard input and output, and the
       figure goes to the output runs was given. */
    figures = fdopen(fcntl(1, F_DUPFD_CLOEXEC, 3), "w");
    if (figures == NULL || !freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout) ||
        pipe2(exec_error, O_CLOEXEC) != 0) {
        err(2, "cannot set up a run of %s", command[0]);
    }
    sigemptyset(&blocked);
    for (size_t i = 0; i < sizeof endings / sizeof *endings; ++i) {
        sigaddset(&blocked, endings[i]);
        sigaction(endings[i],
                  &(struct sigaction){.sa_handler = i == 0 ? on_alarm : on_ending, .sa_flags = SA_RESTART},
                  NULL);
    }
    /* Until the group is known, an ending waits. */
    sigprocmask(SIG_BLOCK, &blocked, &unblocked);
    if ((pid = fork()) == 0) {
        setpgid(0, 0);
        sigprocmask(SIG_SETMASK, &unblocked, NULL);
        if (!traced || ptrace(PTRACE_TRACEME, 0, NULL, NULL) == 0) {
            execve(command[0], command, empty_environment);
        }
        error = errno;
        (void)!write(exec_error[1], &error, sizeof error);
        _exit(127);
    } else if (pid < 0) {
        err(2, "cannot run %s", command[0]);
    }
    setpgid(pid, pid);
    group = pid;
    sigprocmask(SIG_SETMASK, &unblocked, NULL);
    setitimer(ITIMER_REAL, &limit, NULL);
    close(exec_error[1]);
    if (read(exec_error[0], &error, sizeof error) != sizeof error) {
        error = 0;
    }
    /* Only a traced run stops. It stops first with the SIGTRAP of its exec, where it is told to stop
       at events from then on: as it exits, and at any exec of its own. Every other signal, a later
       SIGTRAP too, is passed on. */
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signal = status >> 16 ? 0 : WSTOPSIG(status);
        if (status >> 16 == PTRACE_EVENT_EXIT) {
            peak = vm_hwm(pid);
        } else if (signal == SIGTRAP && !execed) {
            execed = 1;
            signal = 0;
            ptrace(PTRACE_SETOPTIONS, pid, NULL,
                   (void*)(PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        }
        ptrace(PTRACE_CONT, pid, NULL, (void*)(long)signal);
    }
    sigprocmask(SIG_BLOCK, &blocked, NULL);
    kill(-pid, SIGKILL);
    group = 0;
    if (error != 0) {
        errno = error;
        err(2, "cannot run %s", command[0]);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errx(2, timed_out ? "%s ran over %s s" : "%s did not exit 0", command[0], argv[1]);
    }
    if (traced && peak < 0) {
        errx(2, "cannot read the peak of %s", command[0]);
    }
    if (traced) {
        fprintf(figures, "%ld\n", peak);
    }
    if (fclose(figures) != 0) {
        err(2, "cannot write the figure");
    }
    return 0;
}

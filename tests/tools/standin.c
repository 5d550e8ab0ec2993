/* A stand-in for bench/run's tests, built without the C library (measure_test.sh) so that it does
   only what its macros say: it touches PAGES pages of its own, makes CALLS system calls of which
   the first FAILING fail, sleeps SLEEP_MS milliseconds, and exits with STATUS; or, with TRAP, is
   killed by a signal (SIGILL), or with BREAKPOINT by the SIGTRAP a tracer also stops on; or, with
   HANG, waits, until an alarm ends it after a minute, well after any test has given up on it. */
#ifndef PAGES
#define PAGES 0
#endif
#ifndef CALLS
#define CALLS 0
#endif
#ifndef FAILING
#define FAILING 0
#endif
#ifndef SLEEP_MS
#define SLEEP_MS 0
#endif
#ifndef STATUS
#define STATUS 0
#endif

enum {
    page_size = 4096,
    close_call = 3,
    nanosleep_call = 35,
    getpid_call = 39,
    pause_call = 34,
    alarm_call = 37,
    exit_call = 60
};

static volatile char pages[(PAGES + 1) * page_size];

static long call(long number, long first, long second)
{
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(first), "S"(second)
                     : "rcx", "r11", "memory");
    return result;
}

void _start(void)
{
    for (long offset = 0; offset < PAGES * (long)page_size; offset += page_size) {
        pages[offset] = 1;
    }
    /* close(-1) fails; getpid() cannot. */
    for (int i = 0; i < CALLS; ++i) {
        call(i < FAILING ? close_call : getpid_call, -1, 0);
    }
    if (SLEEP_MS > 0) {
        /* A sleep makes a run slower by a time no load can take off it. */
        static const long duration[2] = {0, SLEEP_MS * 1000000L};
        call(nanosleep_call, (long)duration, 0);
    }
#ifdef TRAP
    __builtin_trap();
#endif
#ifdef BREAKPOINT
    __asm__ volatile("int3");
#endif
#ifdef HANG
    call(alarm_call, 60, 0);
    for (;;) {
        call(pause_call, 0, 0);
    }
#endif
    call(exit_call, STATUS, 0);
    for (;;) {
    }
}

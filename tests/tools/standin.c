/* A stand-in for bench/run's tests, built without the C library so that it does only what its macros
   say. Usage: gcc -static-pie -nostdlib -O2 [-DMACRO[=N]...] -o STANDIN standin.c */
#ifndef PAGES
#define PAGES 0 /* pages touched, and with FREE given back before it exits */
#endif
#ifndef CALLS
#define CALLS 0 /* system calls, the first FAILING of them failing */
#endif
#ifndef FAILING
#define FAILING 0
#endif
#ifndef WORK
#define WORK 0 /* twice as many instructions */
#endif
#ifndef STATUS
#define STATUS 0
#endif

enum {
    page_size = 4096,
    read_call = 0,
    write_call = 1,
    close_call = 3,
    madvise_call = 28,
    pause_call = 34,
    nanosleep_call = 35,
    alarm_call = 37,
    getpid_call = 39,
    fork_call = 57,
    exit_call = 60,
    wait4_call = 61,
    openat_call = 257
};

static volatile char pages[PAGES + 1][page_size] __attribute__((aligned(page_size)));

static long call(long number, long first, long second, long third)
{
    register long fourth __asm__("r10") = 0;
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(first), "S"(second), "d"(third), "r"(fourth)
                     : "rcx", "r11", "memory");
    return result;
}

void _start(void)
{
    for (int page = 0; page < PAGES; ++page) {
        pages[page][0] = 1;
    }
#ifdef FREE
    call(madvise_call, (long)pages, PAGES * (long)page_size, 4 /* MADV_DONTNEED */);
#endif
    /* close(-1) fails; getpid() cannot. */
    for (int i = 0; i < CALLS; ++i) {
        call(i < FAILING ? close_call : getpid_call, -1, 0, 0);
    }
    for (long count = WORK; count > 0;) {
        __asm__ volatile("1: dec %0\n\tjnz 1b" : "+r"(count));
    }
#ifdef WRITES
    call(write_call, 1, (long)"a line\n", 7);
#endif
#ifdef READS
    /* A file read at start-up: open, read, close. */
    char byte;
    long file = call(openat_call, -100 /* AT_FDCWD */, (long)"/proc/self/stat", 0);
    call(read_call, file, (long)&byte, 1);
    call(close_call, file, 0, 0);
#endif
#ifdef FORKS
    /* A child that makes FORKS calls and, with SLEEPS, sleeps a minute, well after any test has looked
       for it. */
    if (call(fork_call, 0, 0, 0) == 0) {
        for (int i = 0; i < FORKS; ++i) {
            call(getpid_call, 0, 0, 0);
        }
#ifdef SLEEPS
        static const long minute[2] = {60, 0};
        call(nanosleep_call, (long)minute, 0, 0);
#endif
        call(exit_call, 0, 0, 0);
    }
#ifndef SLEEPS
    call(wait4_call, -1, 0, 0);
#endif
#endif
#ifdef TRAP
    __builtin_trap();
#endif
#ifdef BREAKPOINT
    __asm__ volatile("int3");
#endif
#ifdef HANG
    call(alarm_call, 60, 0, 0);
    for (;;) {
        call(pause_call, 0, 0, 0);
    }
#endif
    call(exit_call, STATUS, 0, 0);
    for (;;) {
    }
}

/* A stand-in for the tracer's and bench/run's tests that ends at once: exiting with STATUS, or, with
   -DTRAP, killed by a signal. Built without the C library, so that tracing it takes no time:
   cc -static -nostdlib -O2 -DSTATUS=N [-DTRAP] ending_standin.c */
void _start(void)
{
#ifdef TRAP
    __builtin_trap();
#endif
    __asm__ volatile("syscall" : : "a"(60), "D"(STATUS));
    for (;;) {
    }
}

/* A stand-in for the tracer's and bench/run's tests that ends at once: exiting with STATUS, or, with
   TRAP defined, killed by a signal. measure_test.sh builds it without the C library, so that it
   runs three instructions and tracing it takes no time. */
void _start(void)
{
#ifdef TRAP
    __builtin_trap();
#endif
    __asm__ volatile("syscall" : : "a"(60), "D"(STATUS));
    for (;;) {
    }
}

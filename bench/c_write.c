#include <unistd.h>

/* The floor: just the two write calls of the output's lines, given when it is compiled (bench/run). */
#if !defined(HELLO_FACTORIAL_LINE_1) || !defined(HELLO_FACTORIAL_LINE_2)
#error "compile with the output_macros of doc/output.txt (shell/helpers.sh), as bench/run does"
#endif

int main(void)
{
    write(1, HELLO_FACTORIAL_LINE_1, sizeof HELLO_FACTORIAL_LINE_1 - 1);
    write(1, HELLO_FACTORIAL_LINE_2, sizeof HELLO_FACTORIAL_LINE_2 - 1);
    return 0;
}

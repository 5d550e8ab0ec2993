#include <unistd.h>

/* The floor: a static C program that makes just the two write calls. The lines are the expected
   output's, given when it is compiled (output_macros in shell/helpers.sh), so that it writes what
   the program writes, to the byte. */
#if !defined(HELLO_FACTORIAL_LINE_1) || !defined(HELLO_FACTORIAL_LINE_2)
#error "compile with the output_macros of doc/output.txt (shell/helpers.sh), as bench/run does"
#endif

int main(void)
{
    write(1, HELLO_FACTORIAL_LINE_1, sizeof HELLO_FACTORIAL_LINE_1 - 1);
    write(1, HELLO_FACTORIAL_LINE_2, sizeof HELLO_FACTORIAL_LINE_2 - 1);
    return 0;
}

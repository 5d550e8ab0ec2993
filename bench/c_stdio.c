/* The same program in C with stdio: line 1 flushed on its own, as the C++ program does. The
   greeting is the expected output's line 1, given when it is compiled (output_macros in
   shell/helpers.sh); line 2 is computed, as the program computes it. */
#include <stdio.h>

#ifndef HELLO_FACTORIAL_LINE_1
#error "compile with the output_macros of tests/expected_output.txt (shell/helpers.sh), as bench/run does"
#endif

static int factorial(int n)
{
    return n != 1 ? n * factorial(n - 1) : 1;
}

int main(void)
{
    fputs(HELLO_FACTORIAL_LINE_1, stdout);
    fflush(stdout);
    printf("The factorial of 7 is %d\n", factorial(7));
    return 0;
}

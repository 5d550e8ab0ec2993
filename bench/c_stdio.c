/* The same program in C with stdio: line 1 flushed on its own, as the C++ program does. */
#include <stdio.h>

static int factorial(int n)
{
    return n != 1 ? n * factorial(n - 1) : 1;
}

int main(void)
{
    fputs("Hello World!\n", stdout);
    fflush(stdout);
    printf("The factorial of 7 is %d\n", factorial(7));
    return 0;
}

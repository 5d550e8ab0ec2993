#include <unistd.h>

/* The floor: a static C program that makes just the two write calls. */
int main(void)
{
    write(1, "Hello World!\n", 13);
    write(1, "The factorial of 7 is 5040\n", 27);
    return 0;
}

#ifndef HELLO_FACTORIAL_FACTORIAL_H
#define HELLO_FACTORIAL_FACTORIAL_H

// n! for n from 0 to 12; 0, which no factorial is, where n! is undefined (n < 0) or exceeds int (n > 12).
int factorial(int n);

#endif

#ifndef HELLO_FACTORIAL_HELLO_H
#define HELLO_FACTORIAL_HELLO_H

// Inserts the greeting into std::cout, with no line end and no flush: both are the caller's.
void print_hello();

#endif

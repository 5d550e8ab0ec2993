#include "factorial.h"

// Pure arithmetic: this unit must build and link without any library, so it includes nothing else.

// The largest n whose factorial fits a 32-bit int: 13! does not.
constexpr int largest_int_factorial = 12;

int factorial(int n)
{
    // Outside 1..12 the recursion below would run away (n < 1) or overflow int (n > 12).
    if (n < 1 || n > largest_int_factorial) {
        return n == 0 ? 1 : 0;
    }
    if (n != 1) {
        return n * factorial(n - 1);
    }
    return 1;
}

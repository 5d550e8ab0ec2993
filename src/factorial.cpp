#include "factorial.h"

// Pure arithmetic: this unit must build and link without any library, so it includes nothing else.
int factorial(int n)
{
    // Outside 1..12 the recursion below would run away (n < 1) or overflow int (n > 12).
    if (n < 1 || n > 12) {
        return n == 0 ? 1 : 0;
    }
    if (n != 1) {
        return n * factorial(n - 1);
    }
    return 1;
}

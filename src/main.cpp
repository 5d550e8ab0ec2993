#include "factorial.h"
#include "hello.h"

#include <iostream>

using namespace std;

// Arguments are not declared: nothing the caller passes can change the output.
int main()
{
    print_hello();
    // endl, not '\n': line 1 must be delivered before line 2 is computed and written.
    cout << endl;
    const int result = factorial(7);
    // Output errors go unreported by design; the exit status is always 0.
    cout << "The factorial of 7 is " << result << endl;
    return 0;
}

#include "factorial.h"
#include "hello.h"

#include <csignal>
#include <iostream>

using namespace std;

// Arguments are not declared: nothing the caller passes can change the output.
int main()
{
    // A reader that has gone must not kill the program: the write then fails like any other, and
    // the exit status stays 0.
    signal(SIGPIPE, SIG_IGN);
    print_hello();
    // endl, not '\n': line 1 must be delivered before line 2 is computed and written.
    cout << endl;
    const int result = factorial(7);
    // Output errors go unreported by design; the exit status is always 0.
    cout << "The factorial of 7 is " << result << endl;
    return 0;
}

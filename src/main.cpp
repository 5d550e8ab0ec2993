#include "factorial.h"
#include "hello.h"

#include <iostream>
// SIGPIPE and SIGXFSZ are POSIX's, which <csignal> need not define.
#include <signal.h> // NOLINT(modernize-deprecated-headers)

using namespace std;

// Arguments are not declared: nothing the caller passes can change the output.
int main()
{
    // Neither a reader that has gone nor a file-size limit may kill the program: the write then
    // fails like any other, and the exit status stays 0.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    print_hello();
    // endl, not '\n': line 1 must be delivered before line 2 is computed and written.
    cout << endl; // NOLINT(performance-avoid-endl)
    const int result = factorial(7);
    // Output errors go unreported by design; the exit status is always 0.
    // endl again: line 2 is flushed when it ends.
    cout << "The factorial of 7 is " << result << endl; // NOLINT(performance-avoid-endl)
    return 0;
}

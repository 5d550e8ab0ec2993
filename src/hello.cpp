#include "hello.h"

#include <iostream>

using namespace std;

void print_hello()
{
    cout << "Hello World!";
}

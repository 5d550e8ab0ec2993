/*
 * Checks factorial() against pairs of input and expected result; each pair runs as a test of its
 * own through one shared body, so a new case needs only a new entry in a list below.
 */
#include "factorial.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace {

struct factorial_case {
    int n;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must keep its name and stay in
// factorial_case's namespace; without it a failure would show the case as raw bytes.
void PrintTo(const factorial_case& test_case, std::ostream* out)
{
    *out << "factorial(" << test_case.n << ") == " << test_case.expected;
}

class factorial_of : public ::testing::TestWithParam<factorial_case> {};

TEST_P(factorial_of, gives_expected_value)
{
    EXPECT_EQ(factorial(GetParam().n), GetParam().expected);
}

// Covers each n whose factorial fits a 32-bit int: 13! would be 6227020800, past 2147483647.
INSTANTIATE_TEST_SUITE_P(in_range, factorial_of,
                         ::testing::Values(factorial_case{0, 1}, factorial_case{1, 1}, factorial_case{2, 2},
                                           factorial_case{3, 6}, factorial_case{4, 24},
                                           factorial_case{5, 120}, factorial_case{6, 720},
                                           factorial_case{7, 5040}, factorial_case{8, 40320},
                                           factorial_case{9, 362880}, factorial_case{10, 3628800},
                                           factorial_case{11, 39916800}, factorial_case{12, 479001600}));

// Below 0 n! is undefined and above 12 it exceeds int: both give 0.
INSTANTIATE_TEST_SUITE_P(out_of_range, factorial_of,
                         ::testing::Values(factorial_case{-1, 0}, factorial_case{INT_MIN, 0},
                                           factorial_case{13, 0}, factorial_case{14, 0},
                                           factorial_case{INT_MAX, 0}));

} // namespace

#include "hello.h"

#include <gtest/gtest.h>

#include <iostream>
#include <streambuf>
#include <string>

namespace {

// The greeting, held here and in doc/output.txt; a failure names this file to update.
const std::string greeting = "Hello World!";
const char* const where_to_update = "where the greeting is meant to change, update tests/unit/hello_test.cpp";

// Keeps what is written to it and counts the flushes that reach it.
class capture_buffer : public std::streambuf {
public:
    std::string text;
    int flushes = 0;

protected:
    int_type overflow(int_type next) override
    {
        if (!traits_type::eq_int_type(next, traits_type::eof())) {
            text.push_back(traits_type::to_char_type(next));
        }
        return traits_type::not_eof(next);
    }

    std::streamsize xsputn(const char* chars, std::streamsize count) override
    {
        text.append(chars, static_cast<std::string::size_type>(count));
        return count;
    }

    int sync() override
    {
        ++flushes;
        return 0;
    }
};

class print_hello_test : public ::testing::Test {
protected:
    void SetUp() override { saved_ = std::cout.rdbuf(&captured); }
    void TearDown() override { std::cout.rdbuf(saved_); }

    capture_buffer captured;

private:
    std::streambuf* saved_ = nullptr;
};

TEST_F(print_hello_test, writes_greeting_without_line_end_or_flush)
{
    print_hello();
    EXPECT_EQ(captured.text, greeting) << where_to_update;
    EXPECT_EQ(captured.flushes, 0);

    // The caller's line end, which flushes, is what delivers it.
    std::cout << std::endl; // NOLINT(performance-avoid-endl)
    EXPECT_EQ(captured.text, greeting + "\n") << where_to_update;
    EXPECT_EQ(captured.flushes, 1);
}

TEST_F(print_hello_test, two_calls_write_greeting_twice_on_one_line)
{
    print_hello();
    print_hello();
    EXPECT_EQ(captured.text, greeting + greeting) << where_to_update;
    EXPECT_EQ(captured.flushes, 0);
}

} // namespace

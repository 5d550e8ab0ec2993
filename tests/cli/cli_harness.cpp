// Runs the program under the conditions a shell cannot make (harness_conditions.def) and judges it.
// Usage: cli_harness PROGRAM EXPECTED_OUTPUT CONDITION | cli_harness --list
// Exits 0 passed, 1 failed, 2 when the condition cannot be made here (saying why on standard error).
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// POSIX declares these in its own headers, not in the C++ ones.
#include <fcntl.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers)
#include <spawn.h>
#include <stdio.h>  // NOLINT(modernize-deprecated-headers)
#include <stdlib.h> // NOLINT(modernize-deprecated-headers)
#include <string.h> // NOLINT(modernize-deprecated-headers)
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const int exit_usage = 2;
// The program's whole output, read from the tests' fixture, and the fixture's path.
std::string expected_output;
std::string expected_file;
// How much of a stream a failure message quotes.
const std::string::size_type quoted_length = 300;
const std::size_t chunk_size = 4096;
// A file-size limit that cuts line 2 short: line 1 and part of line 2 fit.
const rlim_t cutting_file_size = 30;

struct failure {
    std::string what;
};

[[noreturn]] void fail(const std::string& what)
{
    throw failure{what};
}

// What this machine cannot give a condition: the harness cannot judge, which is no failure of the program.
struct unmade {
    std::string what;
};

[[noreturn]] void cannot_make(const std::string& what)
{
    throw unmade{what};
}

std::string errno_text(const std::string& call)
{
    return call + ": " + std::strerror(errno);
}

// A descriptor closed when it goes out of scope.
class descriptor {
public:
    explicit descriptor(int number = -1) : number_(number) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() { reset(); }

    int get() const { return number_; }
    void reset(int number = -1)
    {
        if (number_ >= 0) {
            close(number_);
        }
        number_ = number;
    }

private:
    int number_;
};

// An anonymous temporary file in TMPDIR (or /tmp): unlinked at once, gone when its descriptor closes.
int make_temp_file()
{
    const char* const directory = std::getenv("TMPDIR");
    const std::string pattern =
        std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/cli_harness.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int number = mkostemp(name.data(), O_CLOEXEC);
    if (number < 0) {
        cannot_make(errno_text("mkostemp"));
    }
    unlink(name.data());
    return number;
}

std::string contents(const descriptor& file)
{
    std::string text;
    std::array<char, chunk_size> chunk{};
    off_t offset = 0;
    for (;;) {
        const ssize_t count = pread(file.get(), chunk.data(), chunk.size(), offset);
        if (count < 0) {
            cannot_make(errno_text("pread"));
        }
        if (count == 0) {
            return text;
        }
        text.append(chunk.data(), static_cast<std::string::size_type>(count));
        offset += count;
    }
}

struct pipe_ends {
    descriptor read_end;
    descriptor write_end;
};

void make_pipe(pipe_ends& ends)
{
    std::array<int, 2> numbers{};
    if (pipe2(numbers.data(), O_CLOEXEC) != 0) {
        cannot_make(errno_text("pipe2"));
    }
    ends.read_end.reset(numbers[0]);
    ends.write_end.reset(numbers[1]);
}

// How a run ended, and the start of what it wrote to standard error.
struct outcome {
    int status;
    std::string errors;
};

// Starts PROGRAM on the given standard input and output with SIGPIPE and SIGXFSZ at their default
// actions, whatever this process inherited, and waits for it. Its standard error is a pipe, which
// no file-size limit cuts short: a program's last words are kept under every condition.
outcome run(const char* program, int in_fd, int out_fd)
{
    pipe_ends errors;
    make_pipe(errors);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.write_end.get(), STDERR_FILENO);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::array<char*, 2> arguments{{const_cast<char*>(program), nullptr}};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program, &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    errors.write_end.reset();
    if (error != 0) {
        fail(std::string("cannot start ") + program + ": " + std::strerror(error));
    }

    // Drained to its end, so that a program saying much never blocks; only the start is kept.
    outcome ended{0, {}};
    std::array<char, chunk_size> chunk{};
    for (;;) {
        const ssize_t count = read(errors.read_end.get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            cannot_make(errno_text("reading standard error"));
        }
        if (count == 0) {
            break;
        }
        const auto room = quoted_length - std::min(quoted_length, ended.errors.size());
        ended.errors.append(chunk.data(), std::min(room, static_cast<std::string::size_type>(count)));
    }
    if (waitpid(pid, &ended.status, 0) != pid) {
        cannot_make(errno_text("waitpid"));
    }
    return ended;
}

// Standard error as a FAIL line quotes it: without the line ends that close it.
std::string quoted(std::string errors)
{
    while (!errors.empty() && errors.back() == '\n') {
        errors.pop_back();
    }
    return errors.empty() ? "(line ends only)" : errors;
}

// Exit status 0, not a signal, and nothing on standard error. What a program that cannot start, or
// stops, says of it is quoted.
void check_status(const outcome& ended)
{
    const std::string said = ended.errors.empty() ? "" : "; standard error: " + quoted(ended.errors);
    if (WIFSIGNALED(ended.status)) {
        const int signal_number = WTERMSIG(ended.status);
        fail("killed by signal " + std::to_string(signal_number) + " (" + strsignal(signal_number) + ")" +
             said);
    }
    if (WEXITSTATUS(ended.status) != 0) {
        fail("exit status " + std::to_string(WEXITSTATUS(ended.status)) + ", expected 0" + said);
    }
    if (!ended.errors.empty()) {
        fail("standard error not empty: " + quoted(ended.errors));
    }
}

// EXPECTED is as much of the fixture as the condition lets through; a failure names the fixture.
void check_text(const std::string& output, const std::string& expected)
{
    if (output != expected) {
        fail("standard output is \"" + output.substr(0, quoted_length) + "\", not \"" + expected +
             "\", as much of " + expected_file + " as this condition lets through (update " + expected_file +
             " where the output is meant to change)");
    }
}

void check_output(const descriptor& output_file)
{
    check_text(contents(output_file), expected_output);
}

// Standard output is a pipe whose only reader has closed it before the program starts, which a
// shell pipeline makes only by chance: every write fails with EPIPE, and raises SIGPIPE.
int reader_gone(const char* program)
{
    const descriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    pipe_ends ends;
    make_pipe(ends);
    ends.read_end.reset();
    check_status(run(program, input.get(), ends.write_end.get()));
    return 0;
}

// Standard output is a non-blocking pipe that is already full and that nobody drains: every write
// fails at once with EAGAIN, and a program that waited for room would hang.
int stdout_nonblocking_full(const char* program)
{
    pipe_ends ends;
    make_pipe(ends);
    if (fcntl(ends.write_end.get(), F_SETFL, O_NONBLOCK) != 0) {
        cannot_make(errno_text("fcntl"));
    }
    const std::array<char, chunk_size> filler{};
    while (write(ends.write_end.get(), filler.data(), filler.size()) > 0) {
    }
    if (errno != EAGAIN) {
        cannot_make(errno_text("filling the pipe"));
    }
    // A partial page may still fit: fill it byte by byte.
    while (write(ends.write_end.get(), filler.data(), 1) > 0) {
    }
    const descriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    check_status(run(program, input.get(), ends.write_end.get()));
    return 0;
}

// Standard input is a regular file; its offset, shared with this process, must not move.
int stdin_file(const char* program)
{
    const descriptor data(make_temp_file());
    const std::string text = "12\nsome data the program must not read\n";
    if (write(data.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        cannot_make(errno_text("write"));
    }
    if (lseek(data.get(), 0, SEEK_SET) != 0) {
        cannot_make(errno_text("lseek"));
    }
    const descriptor output(make_temp_file());
    check_status(run(program, data.get(), output.get()));
    check_output(output);
    const off_t offset = lseek(data.get(), 0, SEEK_CUR);
    if (offset != 0) {
        fail("standard input was read: its offset moved to " + std::to_string(offset));
    }
    return 0;
}

// Standard output is a regular file under a file-size limit of LIMIT bytes: the writes past it fail
// (EFBIG). Returns what the file holds, once the run has passed.
std::string file_size_limited_output(const char* program, rlim_t limit)
{
    const descriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const descriptor output(make_temp_file());
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) {
        cannot_make(errno_text("getrlimit"));
    }
    rlimit limited = saved;
    limited.rlim_cur = limit;
    // The child inherits the limit; this process writes no file until it is lifted again.
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        cannot_make(errno_text("setrlimit"));
    }
    outcome ended{0, {}};
    try {
        ended = run(program, input.get(), output.get());
    } catch (...) {
        setrlimit(RLIMIT_FSIZE, &saved);
        throw;
    }
    if (setrlimit(RLIMIT_FSIZE, &saved) != 0) {
        cannot_make(errno_text("setrlimit"));
    }
    check_status(ended);
    return contents(output);
}

int file_size_zero(const char* program)
{
    check_text(file_size_limited_output(program, 0), "");
    return 0;
}

// Line 1 and part of line 2 fit, so that a write cut short shows: the file holds exactly the first
// bytes of the output, as many as the cut lets through.
int file_size_cut(const char* program)
{
    if (cutting_file_size == 0 || cutting_file_size >= expected_output.size()) {
        fail("the file-size limit " + std::to_string(cutting_file_size) + " does not cut the " +
             std::to_string(expected_output.size()) + " bytes of the output short");
    }
    check_text(file_size_limited_output(program, cutting_file_size),
               expected_output.substr(0, cutting_file_size));
    return 0;
}

// A pseudo-terminal's two ends.
struct terminal {
    descriptor master;
    descriptor slave;
};

void open_terminal(terminal& ends)
{
    ends.master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (ends.master.get() < 0 || grantpt(ends.master.get()) != 0 || unlockpt(ends.master.get()) != 0) {
        cannot_make(std::string("no pseudo-terminal can be made here: ") + std::strerror(errno));
    }
    const char* const slave_name = ptsname(ends.master.get());
    ends.slave.reset(slave_name == nullptr ? -1 : open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (ends.slave.get() < 0) {
        cannot_make(std::string("the pseudo-terminal cannot be opened: ") + std::strerror(errno));
    }
}

// Standard input is a terminal that stays open and never gives end-of-file: a read would block
// until the time limit.
int stdin_terminal(const char* program)
{
    terminal ends;
    open_terminal(ends);
    const descriptor output(make_temp_file());
    check_status(run(program, ends.slave.get(), output.get()));
    check_output(output);
    return 0;
}

// Standard output is a terminal, set raw so that it passes each byte as written; read back from
// the master side, it must hold exactly the output.
int stdout_terminal(const char* program)
{
    terminal ends;
    open_terminal(ends);
    termios settings{};
    if (tcgetattr(ends.slave.get(), &settings) != 0) {
        cannot_make(errno_text("tcgetattr"));
    }
    cfmakeraw(&settings);
    if (tcsetattr(ends.slave.get(), TCSANOW, &settings) != 0) {
        cannot_make(errno_text("tcsetattr"));
    }
    const descriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    check_status(run(program, input.get(), ends.slave.get()));
    // The slave stays open here, so what the program wrote waits on the master side.
    if (fcntl(ends.master.get(), F_SETFL, O_NONBLOCK) != 0) {
        cannot_make(errno_text("fcntl"));
    }
    std::string output;
    std::array<char, chunk_size> chunk{};
    ssize_t count = 0;
    while ((count = read(ends.master.get(), chunk.data(), chunk.size())) > 0) {
        output.append(chunk.data(), static_cast<std::string::size_type>(count));
    }
    check_text(output, expected_output);
    return 0;
}

using condition_run = int (*)(const char*);
// A condition's name and its run.
using condition_entry = std::pair<const char*, condition_run>;
const std::vector<condition_entry>& all_conditions()
{
#define CONDITION(name) {#name, name},
    static const std::vector<condition_entry> conditions{
#include "harness_conditions.def"
    };
#undef CONDITION
    return conditions;
}

int usage()
{
    std::fputs("usage: cli_harness PROGRAM EXPECTED_OUTPUT CONDITION | --list\n", stderr);
    return exit_usage;
}

// The harness proper; main adds only the report of what it throws.
int harness(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const condition_entry& entry : all_conditions()) {
            std::puts(entry.first);
        }
        return 0;
    }
    if (argc != 4) {
        return usage();
    }
    const char* const program = argv[1];
    const std::string condition = argv[3];
    const std::vector<condition_entry>& conditions = all_conditions();
    const auto known =
        std::find_if(conditions.begin(), conditions.end(),
                     [&condition](const condition_entry& entry) { return condition == entry.first; });
    if (known == conditions.end()) {
        std::fprintf(stderr, "cli_harness: no such condition: %s\n", condition.c_str());
        return usage();
    }
    expected_file = argv[2];
    std::ifstream fixture(expected_file, std::ios::binary);
    expected_output.assign(std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>());
    if (!fixture || expected_output.empty()) {
        std::fprintf(stderr, "cli_harness: cannot read the expected output from %s\n", argv[2]);
        return exit_usage;
    }
    try {
        // Every condition works in TMPDIR, as cli_test.sh does, whether or not it keeps a file there:
        // one place where a run without it cannot be judged.
        const descriptor probe(make_temp_file());
        // A locale the system has, set explicitly: a program that took its locale from the
        // environment would open its files, or format its number otherwise.
        if (setenv("LC_ALL", "C.UTF-8", 1) != 0 || setenv("LANG", "C.UTF-8", 1) != 0) {
            cannot_make(errno_text("setenv"));
        }
        return known->second(program);
    } catch (const failure& test_failure) {
        std::printf("FAIL: [%s] %s\n", condition.c_str(), test_failure.what.c_str());
    } catch (const unmade& missing) {
        std::fprintf(stderr, "cli_harness: cannot make %s: %s\n", condition.c_str(), missing.what.c_str());
        return exit_usage;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return harness(argc, argv);
    } catch (const std::exception& error) {
        // The harness's own trouble, not the program's.
        std::fprintf(stderr, "cli_harness: %s\n", error.what());
    }
    return exit_usage;
}

// A stand-in program for bench/run's tests: it touches PAGES pages of its own, so that two builds
// of it fault a known number of pages apart.
#include <array>
#include <cstddef>

namespace {
constexpr std::size_t page_size = 4096;
std::array<volatile char, (PAGES + 1) * page_size> pages;
} // namespace

int main()
{
    for (std::size_t offset = 0; offset < pages.size(); offset += page_size) {
        pages[offset] = 1;
    }
    return 0;
}

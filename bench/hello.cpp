// The start-up floor: a C++ hello-world, built as Glyphary is built (the same compiler, flags and
// runtime linked in), for the benchmarks to compare Glyphary's start-up with.
#include <iostream>

int main() {
    std::cout << "Hello, world!\n";
}

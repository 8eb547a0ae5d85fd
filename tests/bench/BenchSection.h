#pragma once

#include <functional>
#include <string>
#include <vector>

struct BenchOptions
{
    int runs = 11;  // repetitions of each measurement; sections may scale it
};

// One part of the benchmark. A source file adds a section by defining a
// static BenchSection; main runs them by order, or those named on the
// command line. run returns false when an operation measured went wrong.
class BenchSection
{
public:
    using Run = std::function<bool(const BenchOptions&)>;

    BenchSection(int order, const char* name, const char* title, Run run);

    static std::vector<const BenchSection*> all();  // sorted by order

    const int order;
    const char* const name;
    const char* const title;
    const Run run;
};

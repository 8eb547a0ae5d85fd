/*
 * Each section constructed adds its own address to one shared list, and all() returns a copy of
 * that list sorted by order.
 */
#include "BenchSection.h"

#include <algorithm>

namespace {

// Created on first use, so sections defined in any source file can register during static
// initialization.
std::vector<const BenchSection*>& registry()
{
    static std::vector<const BenchSection*> sections;
    return sections;
}

} // namespace

BenchSection::BenchSection(int order, const char* name, const char* title, Run run)
    : order(order), name(name), title(title), run(std::move(run))
{
    registry().push_back(this);
}

std::vector<const BenchSection*> BenchSection::all()
{
    std::vector<const BenchSection*> sorted = registry();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const BenchSection* a, const BenchSection* b) { return a->order < b->order; });
    return sorted;
}

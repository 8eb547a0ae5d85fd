/*
 * Sums up collected samples and prints them as aligned rows; without samples each figure is 0.
 */
#include "BenchStats.h"

#include <algorithm>
#include <cstdio>

double BenchStats::min() const
{
    return m_values.empty() ? 0.0 : *std::min_element(m_values.begin(), m_values.end());
}

double BenchStats::max() const
{
    return m_values.empty() ? 0.0 : *std::max_element(m_values.begin(), m_values.end());
}

double BenchStats::median() const
{
    if (m_values.empty())
        return 0.0;
    // Sorts a copy, as the method is const and the samples keep the order they were added in.
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    // An even count averages the middle two: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

std::string BenchStats::text(int decimals) const
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*f / %.*f / %.*f", decimals, min(), decimals, median(), decimals, max());
    return buf;
}

void printRow(const std::string& label, const BenchStats& stats, const char* unit, const std::string& note)
{
    std::printf("  %-46s %30s %-4s%s%s\n", label.c_str(), stats.text().c_str(), unit, note.empty() ? "" : " ",
                note.c_str());
}

#pragma once

#include <string>
#include <vector>

// Samples of one figure over repeated runs, summed up as min / median / max.
class BenchStats
{
public:
    void add(double value) { m_values.push_back(value); }
    bool empty() const { return m_values.empty(); }
    int count() const { return int(m_values.size()); }

    double min() const;
    double median() const;
    double max() const;

    // "min / median / max" with the given number of decimals.
    std::string text(int decimals = 3) const;

private:
    std::vector<double> m_values;
};

// Prints one figure: label, min / median / max, unit and an optional note.
void printRow(const std::string& label, const BenchStats& stats, const char* unit, const std::string& note = {});

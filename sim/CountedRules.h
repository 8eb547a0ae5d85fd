#pragma once

#include <vector>

// Counts one call against a list of rules that make calls go wrong on purpose
// (fields `skip` and `times`). Every rule that `matches` the call and is still
// skipping counts down and lets it pass; the others that match are due and, in
// list order, go to `take` until it returns true (the call is settled). A rule
// given to `take` is used up after `times` calls; 0 keeps it for ever.
template <typename Rule, typename Matches, typename Take>
void takeDueRules(std::vector<Rule>& rules, Matches matches, Take take)
{
    bool settled = false;
    for (auto it = rules.begin(); it != rules.end();) {
        if (!matches(*it)) {
            ++it;
            continue;
        }
        if (it->skip > 0) {
            --it->skip;
            ++it;
            continue;
        }
        if (!settled) {
            settled = take(*it);
            if (it->times == 1) {
                it = rules.erase(it);
                continue;
            }
            if (it->times > 1)
                --it->times;
        }
        ++it;
    }
}

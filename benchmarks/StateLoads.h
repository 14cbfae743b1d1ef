#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The saved-state cases: each a Google Benchmark that loads one of StateTexts' blocks into a
// processor and then saves its state, as a host does when it restores a project and saves it.
namespace bench
{
struct StateResult
{
    std::string name;
    std::size_t textBytes = 0;
    bool meantToLoad = true;
    bool loaded = false;         // the load changed the state
    std::size_t savedBytes = 0;  // the block the save after it wrote
    int iterations = 0;

    // Medians over the iterations, thread CPU time.
    double loadNs = 0.0;
    double saveNs = 0.0;
};

void registerStateBenchmarks();

// The cases run so far (the last run of each), the processor's own block first when it ran.
const std::vector<StateResult>& stateResults();
} // namespace bench

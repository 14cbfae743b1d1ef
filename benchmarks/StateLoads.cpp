/*
 * Times how long the processor takes to load each saved-state text from StateTexts and then to
 * save right after, as one Google Benchmark per case. Each iteration first loads the other-values
 * block without timing it, then times the load and the save separately with the thread CPU clock.
 * The medians go into a StateResult, kept once per case name, that stateResults returns.
 */
#include "StateLoads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "Median.h"
#include "StateTexts.h"
#include "ThreadClock.h"
#include "processor/PluginProcessor.h"

namespace bench
{
namespace
{
std::vector<StateResult> results;

void storeResult (const StateResult& result)
{
    results.erase (std::remove_if (results.begin(), results.end(), [&] (auto& r) { return r.name == result.name; }),
                   results.end());
    results.push_back (result);
}

void runCase (benchmark::State& state, const StateCase& stateCase, const juce::MemoryBlock& otherBlock)
{
    // Built outside the measured loop, as a host's instance is there before it loads.
    auto processor = std::make_unique<KestrovaleAudioProcessor>();
    std::vector<double> loadNs, saveNs;
    juce::MemoryBlock saved;

    StateResult result;
    result.name = stateCase.name;
    // The block is 9 bytes longer than its text, so those bytes are taken off to report the text's
    // size.
    result.textBytes = stateCase.block.getSize() - 9;
    result.meantToLoad = stateCase.meantToLoad;

    for (auto _ : state)
    {
        // Other values first (not measured), so that the measured load changes every one.
        processor->setStateInformation (otherBlock.getData(), (int) otherBlock.getSize());

        const auto start = threadCpuNanoseconds();
        processor->setStateInformation (stateCase.block.getData(), (int) stateCase.block.getSize());
        const auto loaded = threadCpuNanoseconds();
        processor->getStateInformation (saved);
        const auto end = threadCpuNanoseconds();

        loadNs.push_back ((double) (loaded - start));
        saveNs.push_back ((double) (end - loaded));
        // The reported iteration time covers the measured load and the save together, not the
        // untimed load before them.
        state.SetIterationTime ((double) (end - start) * 1.0e-9);
    }

    result.iterations = (int) loadNs.size();
    result.loadNs = median (loadNs);
    result.saveNs = median (saveNs);
    // Only the size of the last save is kept.
    result.savedBytes = saved.getSize();
    // If the last save still equals the other-values block, the measured load left the state
    // unchanged, and loaded is false.
    result.loaded = saved != otherBlock;

    state.counters["load_us"] = result.loadNs * 1.0e-3;
    state.counters["save_us"] = result.saveNs * 1.0e-3;
    storeResult (result);
}
} // namespace

void registerStateBenchmarks()
{
    // These are static so they outlive registration. Each lambda captures its case by reference
    // and reaches otherBlock as a static without capturing it.
    static const auto cases = stateCases();
    static const auto otherBlock = otherStateBlock();

    for (const auto& stateCase : cases)
    {
        const auto name = "state/" + stateCase.name;
        benchmark::RegisterBenchmark (name.c_str(),
                                      [&stateCase] (benchmark::State& state) { runCase (state, stateCase, otherBlock); })
            ->UseManualTime()
            ->Unit (benchmark::kMicrosecond);
    }
}

const std::vector<StateResult>& stateResults() { return results; }
} // namespace bench

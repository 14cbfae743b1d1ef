/*
 * Runs each setting × rate × block case as a Google Benchmark. Every iteration times one full pass
 * of the same input through the effect, juce::dsp::Reverb and, when it loads, Dragonfly, in a
 * rotating order. It then runs a separate pass of the effect timed block by block. Results go into
 * a file-level vector that caseResults exposes, and a new run of a case replaces the earlier one.
 * The reported iteration time is the effect's pass alone.
 */
#include "RoundRobin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "BenchmarkSignals.h"
#include "BenchmarkSubjects.h"
#include "Median.h"
#include "ThreadClock.h"

namespace bench
{
namespace
{
// Filled by storeResult at the end of each case and read once RunSpecifiedBenchmarks has returned.
std::vector<CaseResult> results;
// Overwritten by every case, so it holds the error text of the last case run.
std::string dragonflyError;

std::vector<double> ratios (const std::vector<double>& numerators, const std::vector<double>& denominators)
{
    std::vector<double> result;

    // Divides the effect's pass i by the reference's pass i, so each ratio compares passes run in
    // the same iteration.
    for (size_t i = 0; i < std::min (numerators.size(), denominators.size()); ++i)
        result.push_back (numerators[i] / denominators[i]);

    return result;
}

// A view of the next block of the input, copied into the work buffer as a host hands
// over its block: no allocation.
juce::AudioBuffer<float> nextBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work,
                                    int start, int blockSize)
{
    for (int channel = 0; channel < 2; ++channel)
        work.copyFrom (channel, 0, input, channel, start, blockSize);

    // The returned buffer refers to work's channel memory instead of owning any. It is valid only
    // while work lives, and the next call overwrites its samples.
    return juce::AudioBuffer<float> (work.getArrayOfWritePointers(), 2, blockSize);
}

// One pass over the whole input; returns the thread CPU time it took.
double timePass (Subject& subject, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work, int blockSize)
{
    const auto start = threadCpuNanoseconds();

    // passFrames is a multiple of 2048 and every block size divides 2048, so the last block is
    // always full.
    for (int position = 0; position < input.getNumSamples(); position += blockSize)
    {
        auto block = nextBlock (input, work, position, blockSize);
        subject.process (block);
    }

    return (double) (threadCpuNanoseconds() - start);
}

// Per block of a pass: the least cost seen in any pass, and whether it ran the analysis.
struct BlockCosts
{
    std::vector<double> leastPercent;
    std::vector<bool> ranAnalysis;
    double largestPercent = 0.0;
};

// One pass of the effect with every block timed on its own.
void timeBlocks (EffectSubject& effect, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work,
                 int blockSize, double budgetNs, BlockCosts& costs)
{
    for (int position = 0, index = 0; position < input.getNumSamples(); position += blockSize, ++index)
    {
        auto block = nextBlock (input, work, position, blockSize);
        const auto start = threadCpuNanoseconds();
        effect.process (block);
        // budgetNs is the block's real-time length. 64 samples at 48 kHz give about 1333333 ns, so
        // a block costing 133333 ns scores 10%.
        const double percent = 100.0 * (double) (threadCpuNanoseconds() - start) / budgetNs;

        // Keeps each block position's minimum over all block-timed passes. The vector starts at
        // infinity, so the first pass always sets it.
        auto& least = costs.leastPercent[(size_t) index];
        least = std::min (least, percent);
        // Holds the analysis flag from the latest pass at this position.
        costs.ranAnalysis[(size_t) index] = effect.lastBlockRanAnalysis();
        costs.largestPercent = std::max (costs.largestPercent, percent);
    }
}

void summariseBlocks (const BlockCosts& costs, CaseResult& result)
{
    for (size_t i = 0; i < costs.leastPercent.size(); ++i)
    {
        // The comparison is strictly greater, so among equal worst blocks the first one found
        // keeps its analysis flag.
        if (costs.leastPercent[i] > result.worstBlockPercent)
        {
            result.worstBlockPercent = costs.leastPercent[i];
            result.worstBlockRanAnalysis = costs.ranAnalysis[i];
        }

        // Blocks that ran an analysis are left out here, so this figure shows the worst cost of
        // the blocks without one.
        if (! costs.ranAnalysis[i])
            result.worstBlockWithoutAnalysisPercent = std::max (result.worstBlockWithoutAnalysisPercent,
                                                                costs.leastPercent[i]);
    }

    result.rawWorstBlockPercent = costs.largestPercent;
}

void storeResult (const CaseResult& result)
{
    auto same = [&] (const CaseResult& r)
    {
        return r.setting == result.setting && r.sampleRate == result.sampleRate && r.blockSize == result.blockSize;
    };

    // If a case runs more than once, only its last run is kept, and it moves to the end of the
    // list.
    results.erase (std::remove_if (results.begin(), results.end(), same), results.end());
    results.push_back (result);
}

void runCase (benchmark::State& state, const EffectSetting& setting, double sampleRate, int blockSize)
{
    const auto input = makeInput (setting.input, sampleRate, passFrames (sampleRate));
    juce::AudioBuffer<float> work (2, blockSize);

    EffectSubject effect (setting, sampleRate, blockSize);
    JuceReverbSubject juceReverb (sampleRate, blockSize);
    std::string error;
    auto dragonfly = DragonflySubject::create (sampleRate, blockSize, error);
    dragonflyError = error;

    // Index 0 is the effect; the references follow.
    std::vector<Subject*> subjects { &effect, &juceReverb };

    if (dragonfly != nullptr)
        subjects.push_back (dragonfly.get());

    // Warm-up: caches, lazily built tables and the reverbs' first fill are not measured.
    for (auto* subject : subjects)
        timePass (*subject, input, work, blockSize);

    CaseResult result;
    result.setting = setting.name;
    result.sampleRate = sampleRate;
    result.blockSize = blockSize;

    std::vector<std::vector<double>> passNs (subjects.size());
    // Real-time budget per block in nanoseconds: 512 samples at 48000 Hz give 1e9 × 512 / 48000 ≈
    // 10666667 ns.
    const double budgetNs = 1.0e9 * blockSize / sampleRate;
    const auto blocksPerPass = (size_t) (input.getNumSamples() / blockSize);
    BlockCosts blockCosts { std::vector<double> (blocksPerPass, std::numeric_limits<double>::infinity()),
                            std::vector<bool> (blocksPerPass, false) };
    size_t iteration = 0;

    for (auto _ : state)
    {
        // Round robin, starting with a different subject each iteration, so that none
        // always follows the same neighbour.
        for (size_t k = 0; k < subjects.size(); ++k)
        {
            // With three subjects, iteration 0 runs 0,1,2, iteration 1 runs 1,2,0 and iteration 2
            // runs 2,0,1. passNs stays indexed by subject whatever the order.
            const auto index = (iteration + k) % subjects.size();
            passNs[index].push_back (timePass (*subjects[index], input, work, blockSize));
        }

        // The block-timed pass runs after the round robin and stays out of passNs, so its extra
        // clock reads do not enter the pass timings or ratios.
        timeBlocks (effect, input, work, blockSize, budgetNs, blockCosts);
        // With UseManualTime, the time Google Benchmark reports is the effect's full pass from
        // this iteration, not the whole iteration.
        state.SetIterationTime (passNs[0].back() * 1.0e-9);
        ++iteration;
    }

    const double frames = input.getNumSamples();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bool haveDragonfly = subjects.size() > 2;

    result.iterations = (int) iteration;
    summariseBlocks (blockCosts, result);
    // A pass's median divided by its frame count. Each frame is one stereo sample pair.
    result.effectNs = median (passNs[0]) / frames;
    result.juceReverbNs = median (passNs[1]) / frames;
    result.dragonflyNs = haveDragonfly ? median (passNs[2]) / frames : nan;
    // This is a median of per-iteration ratios, not a ratio of medians, so each ratio pairs passes
    // measured side by side.
    result.timesJuceReverb = median (ratios (passNs[0], passNs[1]));
    result.timesDragonfly = haveDragonfly ? median (ratios (passNs[0], passNs[2])) : nan;
    // Core share: 20 ns per frame at 48000 Hz is 20 × 48000 × 1e-9 = 0.00096 of a core, which is
    // 0.096%.
    result.corePercent = 100.0 * result.effectNs * sampleRate * 1.0e-9;

    state.counters["ns/frame"] = result.effectNs;
    state.counters["core%"] = result.corePercent;
    state.counters["worst%"] = result.worstBlockPercent;
    state.counters["xReverb"] = result.timesJuceReverb;

    if (haveDragonfly)
        state.counters["xDragonfly"] = result.timesDragonfly;
    else
        state.SetLabel ("no Dragonfly: " + error);

    storeResult (result);
}
} // namespace

void registerRoundRobinBenchmarks()
{
    for (const auto& setting : effectSettings())
        for (const double rate : sampleRates())
            for (const int block : blockSizes())
            {
                const auto name = setting.name + "/" + std::to_string ((int) rate) + "Hz/" + std::to_string (block);
                // setting is captured by reference into effectSettings' static vector, which lives
                // until the program ends. rate and block are captured by value.
                benchmark::RegisterBenchmark (name.c_str(),
                                              [&setting, rate, block] (benchmark::State& state)
                                              { runCase (state, setting, rate, block); })
                    ->UseManualTime()
                    ->Unit (benchmark::kMillisecond);
            }
}

const std::vector<CaseResult>& caseResults() { return results; }
const std::string& dragonflyProblem() { return dragonflyError; }
} // namespace bench

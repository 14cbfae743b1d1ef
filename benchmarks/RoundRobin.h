#pragma once

#include <string>
#include <vector>

// The measured cases: every setting x rate x block size, each one a Google Benchmark whose
// iterations run the same audio through the effect and the reference reverbs in turn.
namespace bench
{
struct CaseResult
{
    std::string setting;
    double sampleRate = 0.0;
    int blockSize = 0;
    int iterations = 0;

    // Medians over the iterations, thread CPU time per stereo sample frame.
    double effectNs = 0.0;
    double juceReverbNs = 0.0;
    double dragonflyNs = 0.0;      // NaN when Dragonfly Room Reverb could not be loaded

    // Medians of the per-iteration ratios effect / reference (side by side in one iteration).
    double timesJuceReverb = 0.0;
    double timesDragonfly = 0.0;   // NaN without Dragonfly

    double corePercent = 0.0;      // share of one core the effect needs in real time

    // Worst single block, as a share of that block's real-time budget. Every pass plays the
    // same blocks in the same places (analyses included), so each block's cost is taken as
    // its least over the passes, which leaves out what other processes added; the worst
    // block is the largest of these. The raw figure is the largest single measurement.
    double worstBlockPercent = 0.0;
    bool worstBlockRanAnalysis = false;
    double worstBlockWithoutAnalysisPercent = 0.0;
    double rawWorstBlockPercent = 0.0;
};

void registerRoundRobinBenchmarks();

// The cases run so far (the last run of each), in the order they ran.
const std::vector<CaseResult>& caseResults();

// Why the Dragonfly reference is missing, or empty when it was measured.
const std::string& dragonflyProblem();
} // namespace bench

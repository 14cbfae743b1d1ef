// The effect's benchmark: every case of BenchmarkCases measured round robin against
// juce::dsp::Reverb and Dragonfly Room Reverb, and the saved state's loads and saves
// (StateTexts), then the summaries and the targets.
// Google Benchmark's own flags apply (for example --benchmark_filter=default/48000Hz).
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <iostream>

#include "BenchmarkCases.h"
#include "PreparedMemory.h"
#include "Report.h"
#include "RoundRobin.h"
#include "StateLoads.h"

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const auto memory = bench::measurePreparedMemory (bench::memorySampleRate, bench::memoryBlockSize);

    bench::registerRoundRobinBenchmarks();
    bench::registerStateBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (! bench::dragonflyProblem().empty())
        std::cout << "\nDragonfly Room Reverb not measured: " << bench::dragonflyProblem()
                  << " (Debian package dragonfly-reverb-lv2)\n";

    bench::printReport (std::cout, bench::caseResults(), memory);
    bench::printStateReport (std::cout, bench::stateResults());
    return 0;
}

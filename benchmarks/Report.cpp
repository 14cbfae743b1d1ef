/*
 * Prints the collected case and state results as Markdown-style tables, then judges each target as
 * met, MISSED or not measured. Each Target takes its figure from the results through a lambda that
 * returns an optional. A missing case or a non-finite value therefore becomes "not measured"
 * rather than a number compared against the limit. The state targets are ratios against the load
 * and save times of the ownStateCase entry.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "BenchmarkCases.h"
#include "StateTexts.h"

namespace bench
{
namespace
{
// A performance target: a figure taken from the results and the most it may reach.
struct Target
{
    const char* description;
    double limit;
    // Returns nullopt when these results cannot supply the figure.
    std::function<std::optional<double> (const std::vector<CaseResult>&, const PreparedMemory&)> figure;
};

// Linear search that returns the first case matching setting, rate and block exactly, or null. The
// exact double comparison works because the rates are stored unchanged from sampleRates() and
// 48000.0 is exactly representable.
const CaseResult* findCase (const std::vector<CaseResult>& cases, const char* setting, double rate, int block)
{
    for (const auto& c : cases)
        if (c.setting == setting && c.sampleRate == rate && c.blockSize == block)
            return &c;

    return nullptr;
}

std::optional<double> known (double value)
{
    // NaN and infinity become nullopt. An example is a Dragonfly ratio when Dragonfly did not
    // load.
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

std::optional<double> caseFigure (const std::vector<CaseResult>& cases, const char* setting, double rate, int block,
                                  double CaseResult::*member)
{
    const auto* c = findCase (cases, setting, rate, block);
    // member points to a CaseResult field, so one helper serves every per-case figure.
    return c != nullptr ? known (c->*member) : std::nullopt;
}

constexpr double megabyte = 1.0e6;

// Any text loads, and is saved after, within this many times the processor's own block.
constexpr double stateTargetRatio = 200.0;

const std::vector<Target>& targets()
{
    // Memory is divided by 1e6, so the 4.0 limit means four million bytes, not mebibytes.
    static const std::vector<Target> list {
        { "default 48 kHz/512: x Dragonfly Room", 0.67,
          [] (auto& cases, auto&) { return caseFigure (cases, "default", 48000.0, 512, &CaseResult::timesDragonfly); } },
        { "default 48 kHz/512: x juce::dsp::Reverb", 4.6,
          [] (auto& cases, auto&) { return caseFigure (cases, "default", 48000.0, 512, &CaseResult::timesJuceReverb); } },
        // Heavy against default, each taken against the reverb measured beside it.
        { "heavy 48 kHz/512: x default settings", 2.0,
          [] (auto& cases, auto&) -> std::optional<double>
          {
              const auto* heavy = findCase (cases, "heavy", 48000.0, 512);
              const auto* plain = findCase (cases, "default", 48000.0, 512);
              if (heavy == nullptr || plain == nullptr)
                  return std::nullopt;
              // Both ratios are taken against the juce::dsp::Reverb measured in the same
              // iterations, so dividing them cancels that reference. For example, 3.0 / 1.5 gives
              // 2.0, which sits exactly at the limit.
              return known (heavy->timesJuceReverb / plain->timesJuceReverb);
          } },
        { "default 48 kHz/64: worst block, % of budget", 25.0,
          [] (auto& cases, auto&) { return caseFigure (cases, "default", 48000.0, 64, &CaseResult::worstBlockPercent); } },
        { "heavy 48 kHz/64: worst block, % of budget", 25.0,
          [] (auto& cases, auto&) { return caseFigure (cases, "heavy", 48000.0, 64, &CaseResult::worstBlockPercent); } },
        { "prepared memory at 192 kHz, MB", 4.0,
          [] (auto&, auto& memory) { return std::optional<double> ((double) memory.heldByPreparation / megabyte); } },
    };
    return list;
}

std::string fixed (double value, int decimals)
{
    // Non-finite values print as n/a, so a NaN from a missing reference never shows as a number.
    if (! std::isfinite (value))
        return "n/a";

    std::ostringstream text;
    text << std::fixed << std::setprecision (decimals) << value;
    return text.str();
}

void printCases (std::ostream& out, const std::vector<CaseResult>& cases)
{
    out << "| setting | rate | block | ns/frame | core % | worst block % | analysis in it | worst w/o analysis % "
           "| raw worst % | x Reverb | x Dragonfly | Reverb ns/frame | Dragonfly ns/frame | iterations |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";

    // One row per case, in the order the cases ran. Every double goes through fixed, so NaN fields
    // read n/a.
    for (const auto& c : cases)
        out << "| " << c.setting << " | " << c.sampleRate / 1000.0 << " kHz | " << c.blockSize << " | "
            << fixed (c.effectNs, 1) << " | " << fixed (c.corePercent, 2) << " | " << fixed (c.worstBlockPercent, 1)
            << " | " << (c.worstBlockRanAnalysis ? "yes" : "no") << " | " << fixed (c.worstBlockWithoutAnalysisPercent, 1)
            << " | " << fixed (c.rawWorstBlockPercent, 1) << " | " << fixed (c.timesJuceReverb, 2) << " | "
            << fixed (c.timesDragonfly, 2) << " | "
            << fixed (c.juceReverbNs, 1) << " | " << fixed (c.dragonflyNs, 1) << " | " << c.iterations << " |\n";
}

void printMemory (std::ostream& out, const PreparedMemory& m)
{
    const auto kib = [] (std::size_t bytes) { return fixed ((double) bytes / 1024.0, 1) + " KiB"; };
    // named is the sum of the probed sample storage. The "rest" is what preparation holds beyond
    // it, floored at zero when the named parts exceed the measured heap growth.
    const auto named = m.analysisHistory + m.earlyLine + m.blockBuffers + m.delayLines;

    out << "\nMemory after prepareToPlay (" << m.sampleRate / 1000.0 << " kHz, block " << m.blockSize << "): "
        << m.heldByPreparation << " bytes held by the preparation (" << kib (m.heldByPreparation) << "), "
        << m.heldByInstance << " bytes by the whole instance\n"
        << "  analysis history " << kib (m.analysisHistory) << ", early-reflection line " << kib (m.earlyLine)
        << ", block buffers " << kib (m.blockBuffers) << ", delay lines " << kib (m.delayLines)
        << ", the rest (reverb, filter states) "
        << kib (m.heldByPreparation > named ? m.heldByPreparation - named : 0) << "\n";
}
} // namespace

void printStateReport (std::ostream& out, const std::vector<StateResult>& states)
{
    // On an empty vector, find_if just returns end() and the function returns at the next check.
    const auto own = std::find_if (states.begin(), states.end(), [] (auto& s) { return s.name == ownStateCase; });

    if (states.empty())
        return;

    // Without the own case, both references are NaN, so every ratio printed in the table is NaN
    // and shows as n/a.
    const double ownLoad = own != states.end() ? own->loadNs : std::numeric_limits<double>::quiet_NaN();
    const double ownSave = own != states.end() ? own->saveNs : std::numeric_limits<double>::quiet_NaN();

    out << "\nSaved state: a load into a processor holding other values, then a save (thread CPU time, "
           "medians over the iterations; x own: against the processor's own block).\n\n"
           "| text | bytes | meant to load | loaded | load us | x own | next save us | x own | saved bytes | iterations |\n"
           "|---|---|---|---|---|---|---|---|---|---|\n";

    double worstLoad = 0.0, worstSave = 0.0;

    for (const auto& s : states)
    {
        out << "| " << s.name << " | " << s.textBytes << " | " << (s.meantToLoad ? "yes" : "no") << " | "
            << (s.loaded ? "yes" : "no") << " | " << fixed (s.loadNs * 1.0e-3, 1) << " | " << fixed (s.loadNs / ownLoad, 1)
            << " | " << fixed (s.saveNs * 1.0e-3, 1) << " | " << fixed (s.saveNs / ownSave, 1) << " | " << s.savedBytes
            << " | " << s.iterations << " |\n";
        worstLoad = std::max (worstLoad, s.loadNs / ownLoad);
        worstSave = std::max (worstSave, s.saveNs / ownSave);
    }

    out << "\nTargets:\n";

    for (const auto& [description, value] : { std::pair ("worst state load: x own block", worstLoad),
                                              std::pair ("worst save after a load: x own block", worstSave) })
    {
        const bool measured = std::isfinite (value) && states.size() > 1;
        // For example, a worst load of 150.0 prints "met" against the 200 limit, and 250.0 prints
        // "MISSED".
        out << "  " << std::left << std::setw (46) << description << std::right << (measured ? fixed (value, 1) : "n/a")
            << "  (at most " << stateTargetRatio << ")  " << (! measured ? "not measured" : value <= stateTargetRatio ? "met" : "MISSED")
            << "\n";
    }
}

void printReport (std::ostream& out, const std::vector<CaseResult>& cases, const PreparedMemory& memory)
{
    out << "\nThread CPU time per stereo frame, medians over the iterations; the ratios are medians of "
           "ratios measured side by side in each iteration (absolute times are only indicative).\n"
           "Worst block: each block's least cost over the passes, the largest of these (raw: the largest "
           "single measurement).\n\n";
    printCases (out, cases);
    printMemory (out, memory);

    out << "\nTargets:\n";
    for (const auto& target : targets())
    {
        const auto value = target.figure (cases, memory);
        // A missing figure is never judged. Otherwise the limit is inclusive, so a figure equal to
        // it is met.
        const char* verdict = ! value.has_value() ? "not measured" : (*value <= target.limit ? "met" : "MISSED");
        // setw(46) pads each description to one column so the values line up.
        out << "  " << std::left << std::setw (46) << target.description << std::right
            << (value.has_value() ? fixed (*value, 2) : std::string ("n/a")) << "  (at most " << target.limit << ")  "
            << verdict << "\n";
    }
}
} // namespace bench

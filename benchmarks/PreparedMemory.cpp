/*
 * Measures one processor's heap use after prepareToPlay by sampling glibc's mallinfo2 counters
 * around construction and preparation. It then adds up the sample storage of the prepared members,
 * read through KestrovaleProcessorProbe. A throwaway processor is built and prepared first, so
 * one-time allocations fall outside the measured differences.
 */
#include "PreparedMemory.h"

#include <malloc.h>

#include <memory>

#include "support/ProcessorProbe.h"

namespace bench
{
namespace
{
// Bytes the allocator has handed out and not yet got back (all arenas, mapped chunks included).
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t sampleBytes (const juce::AudioBuffer<float>& buffer)
{
    return (std::size_t) buffer.getNumChannels() * (std::size_t) buffer.getNumSamples() * sizeof (float);
}

template <typename DelayLines>
std::size_t delayBytes (DelayLines& lines)
{
    std::size_t bytes = 0;

    for (auto& line : lines)
        bytes += (std::size_t) (line.getMaximumDelayInSamples() + 1) * sizeof (float);

    return bytes;
}
} // namespace

PreparedMemory measurePreparedMemory (double sampleRate, int blockSize)
{
    using Probe = KestrovaleProcessorProbe;

    // A first processor builds whatever JUCE creates once per process, so that it does
    // not count against the measured one.
    {
        KestrovaleAudioProcessor warmUp;
        warmUp.prepareToPlay (sampleRate, blockSize);
    }

    PreparedMemory memory;
    memory.sampleRate = sampleRate;
    memory.blockSize = blockSize;

    const auto beforeConstruction = heapInUse();
    auto processor = std::make_unique<KestrovaleAudioProcessor>();
    const auto beforePreparation = heapInUse();
    processor->prepareToPlay (sampleRate, blockSize);
    const auto afterPreparation = heapInUse();

    // Returns zero when the heap shrank, because the counters are unsigned and after - before
    // would otherwise wrap around.
    auto grownBy = [] (std::size_t before, std::size_t after) { return after > before ? after - before : 0; };
    memory.heldByPreparation = grownBy (beforePreparation, afterPreparation);
    // Measured from before construction, so this figure also includes what the constructor
    // allocates and keeps.
    memory.heldByInstance = grownBy (beforeConstruction, afterPreparation);

    for (auto& row : Probe::analysisHistory (*processor))
        memory.analysisHistory += row.capacity() * sizeof (float);

    memory.earlyLine = sampleBytes (Probe::earlyLine (*processor));
    memory.blockBuffers = sampleBytes (Probe::dryBuffer (*processor)) + sampleBytes (Probe::directBuffer (*processor))
                        + sampleBytes (Probe::earlyBuffer (*processor)) + sampleBytes (Probe::tailBuffer (*processor));
    memory.delayLines = delayBytes (Probe::timeOffsetDelay (*processor)) + delayBytes (Probe::tailPredelay (*processor));
    return memory;
}
} // namespace bench

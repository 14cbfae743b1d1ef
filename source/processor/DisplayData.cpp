// The editor's copies of the display arrays, each taken under displayLock.
#include "PluginProcessor.h"

namespace
{
// Array is deduced as a built-in array type, so sizeof (Array) is its full size in bytes; for
// float[numBands] that is numBands * 4, and a 2-D array is copied whole in one memcpy.
template <typename Array>
void copyUnderLock (const juce::SpinLock& lock, const Array& source, Array& destination)
{
    // The lock is held for the whole copy, so no other holder of displayLock can run partway
    // through it.
    const juce::SpinLock::ScopedLockType hold (lock);
    std::memcpy (destination, source, sizeof (Array));
}
} // namespace

void KestrovaleAudioProcessor::copyDisplaySpectra (float (&destination)[numDisplaySpectra][numBands]) const
{
    copyUnderLock (displayLock, displaySpectra, destination);
}

void KestrovaleAudioProcessor::copyBandRisk (float (&destination)[numBands]) const
{
    copyUnderLock (displayLock, bandRisk, destination);
}

void KestrovaleAudioProcessor::copyBandLevel (float (&destination)[numBands]) const
{
    copyUnderLock (displayLock, bandLevel, destination);
}

void KestrovaleAudioProcessor::copyBandCorrelation (float (&destination)[numBands]) const
{
    copyUnderLock (displayLock, bandCorrelation, destination);
}

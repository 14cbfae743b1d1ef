#pragma once

#include <cstddef>

namespace bench
{
// Heap held by one processor after prepareToPlay, and the named parts of it.
struct PreparedMemory
{
    double sampleRate = 0.0;
    int blockSize = 0;
    std::size_t heldByPreparation = 0; // heap obtained by prepareToPlay and still held
    std::size_t heldByInstance = 0;    // the same plus what construction holds (parameters, FFT, window)

    // Bytes of sample data in the prepared members.
    std::size_t analysisHistory = 0;
    std::size_t earlyLine = 0;
    std::size_t blockBuffers = 0;      // dry, direct, early and tail
    std::size_t delayLines = 0;        // time offset and tail pre-delay
};

PreparedMemory measurePreparedMemory (double sampleRate, int blockSize);
} // namespace bench

// Wet sum of direct, early and tail; the correlation meter; the analysis history, with the
// analysis run at the sample that completes each frame.
#include "PluginProcessor.h"

namespace
{
constexpr float correlationSmoothing = 0.08f; // share of the gap closed per block
constexpr double correlationFloor = 1.0e-9;    // keeps a silent block's correlation at 0
} // namespace

void KestrovaleAudioProcessor::processWetSum (juce::AudioBuffer<float>& buffer, const BlockValues& block)
{
    const int numSamples = block.numSamples;

    // Wet sum: (direct + early) + tail, channel by channel.
    buffer.clear();

    for (int ch = 0; ch < 2; ++ch)
        for (auto* source : { &directBuffer, &earlyBuffer, &tailBuffer })
            buffer.addFrom (ch, 0, *source, ch, 0, numSamples);

    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getReadPointer (1);

    // Correlation meter, measured on the wet sum before the Guard, mono check and mix.
    double sumLR = 0.0, sumLL = correlationFloor, sumRR = correlationFloor;

    for (int i = 0; i < numSamples; ++i)
    {
        sumLR += (double) (left[i] * right[i]);
        sumLL += (double) (left[i] * left[i]);
        sumRR += (double) (right[i] * right[i]);
    }

    const float blockCorrelation = (float) (sumLR / std::sqrt (sumLL * sumRR));

    // A block whose sums overflowed says nothing; the meter holds instead of turning NaN.
    if (std::isfinite (blockCorrelation))
        smoothedCorrelation += (blockCorrelation - smoothedCorrelation) * correlationSmoothing;

    outputCorrelation.store (smoothedCorrelation);

    // Analysis history: consecutive 2048-sample frames; the analysis runs the moment a
    // frame is complete, and the rest of the block starts the next frame.
    const float* directL = directBuffer.getReadPointer (0);
    const float* directR = directBuffer.getReadPointer (1);
    const float* earlyL = earlyBuffer.getReadPointer (0);
    const float* earlyR = earlyBuffer.getReadPointer (1);
    const float* tailL = tailBuffer.getReadPointer (0);
    const float* tailR = tailBuffer.getReadPointer (1);

    const auto storeMid = [this] (int row, const float* l, const float* r, int count)
    {
        float* destination = analysisHistory[row].data() + historyWritePos;
        juce::FloatVectorOperations::add (destination, l, r, count);
        juce::FloatVectorOperations::multiply (destination, 0.5f, count);
    };

    for (int done = 0; done < numSamples;)
    {
        const int count = juce::jmin (numSamples - done, fftSize - historyWritePos);

        juce::FloatVectorOperations::copy (analysisHistory[HistoryRow::wetLeft].data() + historyWritePos, left + done, count);
        juce::FloatVectorOperations::copy (analysisHistory[HistoryRow::wetRight].data() + historyWritePos, right + done, count);
        storeMid (HistoryRow::directMid, directL + done, directR + done, count);
        storeMid (HistoryRow::earlyMid, earlyL + done, earlyR + done, count);
        storeMid (HistoryRow::tailMid, tailL + done, tailR + done, count);

        historyWritePos += count;
        done += count;

        if (historyWritePos == fftSize)
        {
            analyseSpectrum();
            historyWritePos = 0;
        }
    }
}

// Tail: the direct signal plus a share of the reflections, through the pre-delay, the
// reverb (fully wet) and a low-pass, brought to the tail level with a ramp. Decay, size,
// density, diffusion, character and space type all act through the reverb's room size
// and damping.
#include "PluginProcessor.h"
#include "FilterLimits.h"
#include "Parameters.h"
#include "ReverbEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace
{
constexpr int numSpaceTypes = (int) std::size (Parameters::spaceTypeChoices);

// Per space type (STUDIO, ROOM, CHAMBER, HALL, PLATE): added to the reverb's room size
// and damping targets.
constexpr std::array<float, numSpaceTypes> spaceRoomOffsets { -0.11f, -0.04f, 0.02f, 0.09f, 0.04f };
constexpr std::array<float, numSpaceTypes> spaceDampingOffsets { 0.12f, 0.06f, 0.02f, -0.04f, -0.10f };

// The reverb works on the left and right channels.
constexpr int numTailChannels = 2;

// juce::Reverb rounds its comb and all-pass states to a grid (ReverbEngine::loopGrid, its
// add-and-subtract of 0.1 against denormals), so when its input stops its loops do not die
// away: they settle into small cycles on that grid, for ever. At the reverb's own output
// that residue reaches about -97 dBFS after the largest rooms (about -117 dBFS after the
// smallest), so at the highest tail level (tailLevel +12 dB at y = 1, the tail level
// modulated) and output gain (+12 dB) about -87 dBFS at the effect's output.
// Once the loops, with silent input, have fallen by as much as lies between the loudest
// state they can hold and that grid, only that residue is left, and the reverb is cleared;
// the output is then exact silence. Input too small to reach the loops counts as silent: at
// most it tips their rounding on the grid, and once they are cleared it leaves them empty.
// The fall is added up block by block, each block at the room size it ran with, so a room
// made smaller while a tail still sounds counts the time already passed at the rate the
// tail really fell at, not at the new, faster one.
// The loops fall by the comb feedback on every pass through the longest comb, which takes
// the same time at every rate. The reverb glides to a new room size, and while it does its
// loops fall more slowly than the new size says; the fall to count starts that glide's
// largest possible difference further out.
constexpr double longestCombSeconds = (double) ReverbEngine::longestCombSamples / ReverbEngine::referenceRate;
constexpr double residueRangeDb = 170.0; // from beyond full scale to below the grid

// dB by which the reverb's loops fall on one pass through its longest comb.
double fallPerPassDb (float roomSize)
{
    return -20.0 * std::log10 (roomSize * ReverbEngine::feedbackPerRoomSize + ReverbEngine::feedbackOffset);
}

// dB by which the loops must fall, from the moment the input goes silent, until only the
// residue can be left: the residue range, and what the glide can hold back at most (the
// fall of its passes at the smallest room size, counted though the loops did not make it).
const double fallToResidueDb = residueRangeDb + ReverbEngine::glideSeconds / longestCombSeconds * fallPerPassDb (0.0f);

// The same for the sound of an input that peaked at `peak`, below full scale: the loops
// hold it at most at its level, so a quieter input leaves less to fall (the direct path's
// phase rotation can ring on far below full scale for minutes at low rates).
double fallToResidueDbAfter (float peak)
{
    return fallToResidueDb + 20.0 * std::log10 (peak);
}
} // namespace

void KestrovaleAudioProcessor::processTail (const BlockValues& block)
{
    const int numSamples = block.numSamples;
    const auto& offsets = block.blockOffsets;
    const float rate = (float) sampleRate;

    // Tail input: the direct signal and a share of the reflections that grows with the
    // diffusion.
    tailBuffer.makeCopyOf (directBuffer, true);

    const float diffusionAmount = juce::jlimit (0.0f, 1.0f, readParameter ("diffusion") + offsets.diffusionOffset);
    const float densityAmount = juce::jlimit (0.0f, 1.0f, readParameter ("density") + offsets.densityOffset);
    const float earlySend = 0.12f + 0.14f * diffusionAmount;

    for (int ch = 0; ch < numTailChannels; ++ch)
        tailBuffer.addFrom (ch, 0, earlyBuffer, ch, 0, numSamples, earlySend);

    // Pre-delay: linked, the same as the early reflections'; unlinked, the global one alone.
    const bool linked = readParameter ("preDelayLink") > 0.5f;
    const float globalPredelay = readParameter ("globalPredelay");
    const float predelayMs = linked ? std::max (readParameter ("earlyPredelay") + offsets.earlyPredelayMs + globalPredelay, 0.0f)
                                    : globalPredelay;
    tailPredelaySmoother.setTargetValue (juce::jlimit (0.0f, 0.49f * rate, rate * predelayMs * 0.001f));

    float* const samples[numTailChannels] { tailBuffer.getWritePointer (0), tailBuffer.getWritePointer (1) };

    if (tailPredelaySmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float delay = tailPredelaySmoother.getNextValue();

            for (int ch = 0; ch < numTailChannels; ++ch)
            {
                auto& line = tailPredelay[(size_t) ch];
                line.setDelay (delay);
                line.pushSample (0, samples[ch][i]);
                samples[ch][i] = line.popSample (0);
            }
        }
    }
    else if (numSamples > 0)
    {
        // Arrived: every step of the smoother gives the same delay, so each line is set
        // once and runs through the block on its own.
        const float delay = tailPredelaySmoother.getNextValue();

        for (int ch = 0; ch < numTailChannels; ++ch)
        {
            auto& line = tailPredelay[(size_t) ch];
            line.setDelay (delay);
            juce::dsp::AudioBlock<float> channel (samples + ch, 1, (size_t) numSamples);
            line.process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    }

    // Room size and damping targets; the reverb takes one stepped value per block.
    const float globalDecay = readParameter ("globalDecay");
    const float decay = readParameter ("decay");
    const float decaySeconds = juce::jlimit (0.15f, 8.0f, globalDecay * offsets.decayScale + (decay - 2.0f) * 0.35f);
    const float decayAmount = (decaySeconds - 0.15f) / 7.85f;

    const auto space = (size_t) juce::jlimit (0, numSpaceTypes - 1, juce::roundToInt (readParameter ("spaceType")));
    const float roomSize = readParameter ("roomSize");
    const float roomTarget = juce::jlimit (0.08f, 0.92f,
                                           0.52f * roomSize + 0.12f + 0.28f * decayAmount + spaceRoomOffsets[space]
                                               + (densityAmount - 0.5f) * 0.07f + 0.004f * block.tailMod);

    const float character = readParameter ("character");
    const float dampingTarget = juce::jlimit (0.12f, 0.88f,
                                              0.28f * (1.0f - character) + 0.28f + spaceDampingOffsets[space]
                                                  + (1.0f - diffusionAmount) * 0.035f);

    roomSizeSmoother.setTargetValue (roomTarget);
    dampingSmoother.setTargetValue (dampingTarget);

    const float widthAmount = juce::jlimit (0.0f, 2.0f, readParameter ("tailWidth") + offsets.tailWidthOffset);

    juce::Reverb::Parameters reverbParameters;
    reverbParameters.roomSize = roomSizeSmoother.skip (numSamples);
    reverbParameters.damping = dampingSmoother.skip (numSamples);
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = juce::jlimit (0.0f, 1.0f, widthAmount * 0.5f);
    reverbParameters.freezeMode = 0.0f;
    tailReverb.setParameters (reverbParameters);

    if (numSamples > 0) // an empty block has nothing to run through the reverb
    {
        // What the loops already hold falls on through this block; new input asks for the
        // fall its own sound needs, counted from the block's end. Input at full scale or
        // above needs the whole fall, more than anything the loops can still hold.
        const float tailInputPeak = tailBuffer.getMagnitude (0, numSamples);
        const auto fallLeftAfterBlockDb = [&]
        {
            return reverbFallLeftDb - (double) numSamples / (longestCombSeconds * sampleRate)
                                          * fallPerPassDb (reverbParameters.roomSize);
        };

        if (tailInputPeak >= 1.0f)
        {
            reverbFallLeftDb = fallToResidueDb;
        }
        else if (tailInputPeak > ReverbEngine::largestLostInput)
        {
            reverbFallLeftDb = std::max (fallLeftAfterBlockDb(), fallToResidueDbAfter (tailInputPeak));
        }
        else if (! reverbIsEmpty())
        {
            reverbFallLeftDb = fallLeftAfterBlockDb();

            if (reverbFallLeftDb <= 0.0)
            {
                tailReverb.reset();
                reverbFallLeftDb = -1.0;
            }
        }

        juce::dsp::AudioBlock<float> tailBlock (tailBuffer.getArrayOfWritePointers(), (size_t) numTailChannels,
                                                0, (size_t) numSamples);
        tailReverb.process (juce::dsp::ProcessContextReplacing<float> (tailBlock));
    }

    // Low-pass after the reverb, opening with the character.
    const float cutoffHz = juce::jlimit (2200.0f, 19000.0f,
                                         std::min (9200.0f + 8200.0f * character, 1.14f * offsets.lpfLimitHz));

    for (auto& filter : tailLowPass)
        filter.setCutoffFrequency (limitBelowNyquist (cutoffHz, sampleRate));

    // The two channels side by side: independent filters, whose chains then overlap.
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numTailChannels; ++ch)
            samples[ch][i] = tailLowPass[(size_t) ch].processSample (0, samples[ch][i]);

    // As JUCE's block processing does: states that underflow would leave stuck just above
    // zero are snapped to zero after the block.
    for (auto& filter : tailLowPass)
        filter.snapToZero();

    const float tailGain = juce::Decibels::decibelsToGain (readParameter ("tailLevel") + block.tailDb);
    tailBuffer.applyGainRamp (0, numSamples, lastTailGain, tailGain);
    lastTailGain = tailGain;
}

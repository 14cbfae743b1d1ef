/*
 * Gives tests direct reference access to the processor's private working state, and lets them call
 * single processing steps one at a time. Each accessor returns auto&, so a test reads and writes
 * the live member rather than a copy. The rigs use this to load directBuffer and earlyBuffer
 * before running a stage, to read earlyBuffer or tailBuffer afterwards, and to hold the
 * input-activity counters still. The step forwarders only pass their arguments through. StageRig
 * calls prepareToPlay and fills BlockValues before using them.
 */
#pragma once

#include "processor/PluginProcessor.h"

// The tests' door to the processor's internal state: one accessor per private member.
struct KestrovaleProcessorProbe
{
    using P = KestrovaleAudioProcessor;

    // PaintRig multiplies this rate by seconds of silence to get a sample count for
    // silentSampleCount.
    static auto& sampleRate (P& p) { return p.sampleRate; }
    static auto& directLowPass (P& p) { return p.directLowPass; }
    static auto& directHighPass (P& p) { return p.directHighPass; }
    static auto& tailLowPass (P& p) { return p.tailLowPass; }
    static auto& elevationBandA (P& p) { return p.elevationBandA; }
    static auto& elevationBandB (P& p) { return p.elevationBandB; }
    static auto& timeOffsetDelay (P& p) { return p.timeOffsetDelay; }
    static auto& tailPredelay (P& p) { return p.tailPredelay; }
    static auto& tailReverb (P& p) { return p.tailReverb; }
    static auto& earlyLine (P& p) { return p.earlyLine; }
    static auto& earlyWritePos (P& p) { return p.earlyWritePos; }
    static auto& earlyDampState (P& p) { return p.earlyDampState; }
    // StageRig resizes this to the block length and copies the test signal in before running
    // either stage.
    static auto& dryBuffer (P& p) { return p.dryBuffer; }
    static auto& directBuffer (P& p) { return p.directBuffer; }
    // This is the early stage's output. For a tail run, StageRig clears it and fills it with the
    // given reflections as input.
    static auto& earlyBuffer (P& p) { return p.earlyBuffer; }
    static auto& tailBuffer (P& p) { return p.tailBuffer; }
    static auto& smoothedCorrelation (P& p) { return p.smoothedCorrelation; }
    static auto& transientFastEnv (P& p) { return p.transientFastEnv; }
    static auto& transientSlowEnv (P& p) { return p.transientSlowEnv; }
    static auto& transientGain (P& p) { return p.transientGain; }
    static auto& dynamicsEnvelope (P& p) { return p.dynamicsEnvelope; }
    static auto& guardAmount (P& p) { return p.guardAmount; }
    static auto& guardBandState (P& p) { return p.guardBandState; }
    static auto& allpassX1 (P& p) { return p.allpassX1; }
    static auto& allpassY1 (P& p) { return p.allpassY1; }
    static auto& rotatedChannel (P& p) { return p.rotatedChannel; }
    static auto& hannWindow (P& p) { return p.hannWindow; }
    static auto& analysisHistory (P& p) { return p.analysisHistory; }
    static auto& historyWritePos (P& p) { return p.historyWritePos; }
    static auto& binBands (P& p) { return p.binBands; }
    static auto& binBandsRate (P& p) { return p.binBandsRate; }
    static auto& guardRisk (P& p) { return p.guardRisk; }
    // PaintRig stores 0 here to stand for the state before any input arrived.
    static auto& lastSignalTimeMs (P& p) { return p.lastSignalTimeMs; }
    // PaintRig stores silent samples here to hold activity at a level. For example, activity 0.5
    // at 48000 Hz gives 0.12 + 0.48 × 0.5 = 0.36 s, which is 17280 samples. Activity 1 stores 0.
    static auto& silentSampleCount (P& p) { return p.silentSampleCount; }
    static auto& modPhase (P& p) { return p.modPhase; }
    static auto& modRandomSmoothed (P& p) { return p.modRandomSmoothed; }
    static auto& modRandomTarget (P& p) { return p.modRandomTarget; }
    static auto& modRandomCountdown (P& p) { return p.modRandomCountdown; }
    static auto& modRandom (P& p) { return p.modRandom; }
    static auto& earlyPredelaySmoother (P& p) { return p.earlyPredelaySmoother; }
    static auto& earlyScaleSmoother (P& p) { return p.earlyScaleSmoother; }
    static auto& tailPredelaySmoother (P& p) { return p.tailPredelaySmoother; }
    static auto& timeOffsetSmoother (P& p) { return p.timeOffsetSmoother; }
    static auto& roomSizeSmoother (P& p) { return p.roomSizeSmoother; }
    static auto& dampingSmoother (P& p) { return p.dampingSmoother; }
    static auto& lastPanGains (P& p) { return p.lastPanGains; }
    static auto& lastEarlyGain (P& p) { return p.lastEarlyGain; }
    static auto& lastTailGain (P& p) { return p.lastTailGain; }
    static auto& saturationMakeup (P& p) { return p.saturationMakeup; }

    static void analyseSpectrum (P& p) { p.analyseSpectrum(); }
    static void processWetSum (P& p, juce::AudioBuffer<float>& b, const BlockValues& v) { p.processWetSum (b, v); }
    static void applyGuard (P& p, juce::AudioBuffer<float>& b, const BlockValues& v) { p.applyGuard (b, v); }
    static void processOutputStage (P& p, juce::AudioBuffer<float>& b, const BlockValues& v) { p.processOutputStage (b, v); }
    // StageRig calls these two after loading directBuffer and setting values.numSamples to the
    // block length. Their BlockValues are const.
    static void processEarlyReflections (P& p, const BlockValues& b) { p.processEarlyReflections (b); }
    static void processTail (P& p, const BlockValues& b) { p.processTail (b); }
    // Unlike the two stages above, these steps take BlockValues by non-const reference, so they
    // can write into the block's values.
    static void measureInputEnergies (P& p, const juce::AudioBuffer<float>& b, BlockValues& v) { p.measureInputEnergies (b, v); }
    static void copyInput (P& p, const juce::AudioBuffer<float>& b) { p.copyInput (b); }
    static float trackInputActivity (P& p, const juce::AudioBuffer<float>& b) { return p.trackInputActivity (b); }
    static void followDynamics (P& p, BlockValues& v) { p.followDynamics (v); }
    static void advanceModulation (P& p, BlockValues& v) { p.advanceModulation (v); }
    static void processDirectPath (P& p, BlockValues& v) { p.processDirectPath (v); }
};

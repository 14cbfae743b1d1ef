#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "BlockValues.h"
#include "PositionOffsets.h"
#include "ReverbEngine.h"
#include "SpectralAnalysis.h"

// The effect: one object per plug-in instance. It owns the parameters and every piece of
// audio state. processBlock is a straight chain of stages; each stage lives in the source
// file that carries its name (InputStage, Dynamics, Modulation, DirectPath,
// EarlyReflections, TailReverb, WetSum, Guard, OutputStage, OverflowRecovery,
// SpectralAnalysis).
// Members are declared in construction order.
class KestrovaleAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numBands = 48;
    static constexpr int numDisplaySpectra = 5;
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int historySize = 4096;

    // Sample rates the chain runs at (Hz), both included: the range in which its reverb
    // engine can size its lines (ReverbEngine.h); every other stage works across it. A
    // preparation at any other rate (zero, negative and NaN among them) leaves the effect as
    // it is before its first preparation: it passes audio through untouched.
    static constexpr double lowestSampleRate = ReverbEngine::lowestRate;
    static constexpr double highestSampleRate = ReverbEngine::highestRate;

    KestrovaleAudioProcessor();
    ~KestrovaleAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static PositionOffsets computePositionOffsets (float x, float y, float z);

    // 0..1: 1 while input arrives, falling to 0 after silence or when processing stops.
    float getInputActivity() const;

    // Plain value of a parameter, looked up by ID at the moment of reading.
    float readParameter (const char* id) const { return apvts.getRawParameterValue (id)->load(); }

    // Parameter state and its undo history. The state tree's type is also the root tag of
    // every saved block; loads compare with this name rather than reading the live tree,
    // which the editor's A/B switch may be replacing on another thread.
    static constexpr const char* stateType = "KESTROVALE_STATE";
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;

private:
    using Filter = juce::dsp::StateVariableTPTFilter<float>;
    using Delay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // Largest time offset between the direct path's channels, either way (ms).
    static constexpr float largestTimeOffsetMs = 1.0f;

    // ---- Stages of processBlock, in chain order ---------------------------------------
    void processPiece (juce::AudioBuffer<float>& buffer);                    // ProcessBlock.cpp
    void measureInputEnergies (const juce::AudioBuffer<float>&, BlockValues&); // InputStage.cpp
    void copyInput (const juce::AudioBuffer<float>&);                         // InputStage.cpp
    float trackInputActivity (const juce::AudioBuffer<float>&);              // InputStage.cpp
    void followDynamics (BlockValues&);                                       // Dynamics.cpp
    void advanceModulation (BlockValues&);                                    // Modulation.cpp
    void processDirectPath (BlockValues&);                                    // DirectPath.cpp
    void processEarlyReflections (const BlockValues&);                        // EarlyReflections.cpp
    void processTail (const BlockValues&);                                    // TailReverb.cpp
    void processWetSum (juce::AudioBuffer<float>&, const BlockValues&);      // WetSum.cpp
    void applyGuard (juce::AudioBuffer<float>&, const BlockValues&);         // Guard.cpp
    void processOutputStage (juce::AudioBuffer<float>&, const BlockValues&); // OutputStage.cpp
    void recoverFromOverflow (juce::AudioBuffer<float>&);                    // OverflowRecovery.cpp
    void analyseSpectrum();                                                   // SpectralAnalysis.cpp

    // Every filter, line, reverb and follower state of the chain back to silence, as
    // preparation leaves it (Preparation.cpp).
    void clearSignalState();

    // ---- Signal-chain state ------------------------------------------------------------
    double sampleRate = 48000.0;

    std::array<Filter, 2> directLowPass;
    std::array<Filter, 2> directHighPass;
    std::array<Filter, 2> tailLowPass;
    std::array<Filter, 2> elevationBandA;
    std::array<Filter, 2> elevationBandB;
    std::array<Delay, 2> timeOffsetDelay;
    std::array<Delay, 2> tailPredelay;
    juce::dsp::Reverb tailReverb;

    juce::AudioBuffer<float> earlyLine;
    int earlyWritePos = 0;
    float earlyDampState[2] { 0.0f, 0.0f };

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> directBuffer;
    juce::AudioBuffer<float> earlyBuffer;
    juce::AudioBuffer<float> tailBuffer;

public:
    // Meters and display arrays, published by the audio thread for the editor.
    std::atomic<float> outputCorrelation { 1.0f };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };

    juce::SpinLock displayLock;                          // guards the four display arrays
    float bandRisk[numBands] {};
    float bandLevel[numBands] {};
    float bandCorrelation[numBands] {};
    float displaySpectra[numDisplaySpectra][numBands] {}; // direct, early, tail, output, output mid

    // The editor's copies of the display arrays (DisplayData.cpp): each holds displayLock
    // for its own copy only, so a paint may take them at different moments.
    void copyDisplaySpectra (float (&destination)[numDisplaySpectra][numBands]) const;
    void copyBandRisk (float (&destination)[numBands]) const;
    void copyBandLevel (float (&destination)[numBands]) const;
    void copyBandCorrelation (float (&destination)[numBands]) const;

private:

    float smoothedCorrelation = 1.0f;
    float transientFastEnv[2] { 0.0f, 0.0f };
    float transientSlowEnv[2] { 0.0f, 0.0f };
    float transientGain[2] { 1.0f, 1.0f };
    float dynamicsEnvelope = 0.0f;
    float guardAmount = 0.0f;
    float guardBandState[2] { 0.0f, 0.0f };
    float allpassX1[2] { 0.0f, 0.0f };
    float allpassY1[2] { 0.0f, 0.0f };
    int rotatedChannel = -1;

    juce::dsp::FFT analysisFft { fftOrder - 1 }; // the 2048-point real transform, as 1024 complex points
    juce::Array<float> hannWindow = buildHannWindow();
    std::vector<float> analysisHistory[5];
    int historyWritePos = 0;
    // Analysis band of every transform bin (-1: outside 20 Hz..20 kHz) at binBandsRate;
    // the analysis works them out again when the rate has changed.
    std::array<std::int8_t, fftSize / 2> binBands {};
    double binBandsRate = 0.0;
    std::atomic<float> guardRisk { 0.0f };

    std::atomic<juce::int64> lastSignalTimeMs { 0 };
    std::atomic<juce::int64> silentSampleCount { 0 };

    float modPhase = 0.0f;
    float modRandomSmoothed = 0.0f;
    float modRandomTarget = 0.0f;
    int modRandomCountdown = 0;
    juce::Random modRandom;

    Smoother earlyPredelaySmoother;
    Smoother earlyScaleSmoother;
    Smoother tailPredelaySmoother;
    Smoother timeOffsetSmoother;
    Smoother roomSizeSmoother;
    Smoother dampingSmoother;

    float lastPanGains[2] { 0.70710677f, 0.70710677f };
    float lastEarlyGain = 0.0f;
    float lastTailGain = 0.0f;
    float saturationMakeup = 1.0f;

    // Largest block the chain is sized for; longer host blocks are processed in pieces.
    int preparedBlockSize = 0;

    // dB by which the reverb's loops must still fall, with silent input, before only a
    // residue can be left in them (TailReverb.cpp); negative while the reverb is empty,
    // until sound arrives again.
    double reverbFallLeftDb = -1.0;
    bool reverbIsEmpty() const noexcept { return reverbFallLeftDb < 0.0; }

    // Tests reach the internal state through this one door.
    friend struct KestrovaleProcessorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaleAudioProcessor)
};

// Real-time guarantees of processBlock: no heap allocation in any setting and block size,
// analysis blocks included; displayLock as the only lock; recovery from non-finite input.
//
// The allocation count hooks the global allocation functions of the whole test program
// (operator new and delete in every form, malloc, calloc, realloc, the aligned forms and
// free). Outside a counted processBlock call they only pass through.
#include <future>
#include <iostream>
#include <new>

#include <malloc.h>
#include <pthread.h>

#include "processor/Parameters.h"
#include "support/OutputStageSupport.h"

using namespace outputstage;

// ---- Allocation hooks --------------------------------------------------------------------

extern "C"
{
// These are the C library's own allocation entry points. The replacements below forward to them,
// so counting never calls back into the hooks themselves.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Counting is off by default. When it is on, only calls from countedThread are tallied, so
// allocations made by the test framework or by other threads at the same time stay out of the
// totals.
std::atomic<bool> countingOn { false };
std::atomic<pthread_t> countedThread {};
// Running totals for the whole program, never reset; a scope reads them as differences from where
// they stood when it began.
std::atomic<long> allocationCount { 0 };
std::atomic<long> releaseCount { 0 };

// Tallies only while counting is on and the caller is the counted thread; pthread_equal compares
// the thread ids.
inline bool counting() noexcept
{
    return countingOn.load (std::memory_order_relaxed)
           && pthread_equal (pthread_self(), countedThread.load (std::memory_order_relaxed));
}

inline void noteAllocation() noexcept
{
    if (counting())
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

// free(nullptr) does nothing, so a null pointer is not counted, which keeps releases matched to
// real blocks.
inline void noteRelease (void* p) noexcept
{
    if (p != nullptr && counting())
        releaseCount.fetch_add (1, std::memory_order_relaxed);
}

// Every aligned form (memalign, aligned_alloc, posix_memalign and aligned operator new) goes
// through here and counts as one allocation. The parameters come size first, the reverse of
// memalign.
void* allocateAligned (size_t size, size_t alignment) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
} // namespace

extern "C"
{
// Replacing malloc, calloc and realloc at global scope catches allocations made through the C
// library as well as through operator new, which forwards here.
void* malloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// realloc counts as one allocation in every case, even when it only resizes a block in place.
void* realloc (void* p, size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size) noexcept { return allocateAligned (size, alignment); }

void* aligned_alloc (size_t alignment, size_t size) noexcept { return allocateAligned (size, alignment); }

// On failure this returns ENOMEM and leaves *result untouched; on success it stores the block and
// returns 0.
int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    void* p = allocateAligned (size, alignment);

    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

void free (void* p) noexcept
{
    noteRelease (p);
    __libc_free (p);
}
}

// A zero-byte request is raised to one byte so malloc gives a distinct non-null pointer. A null
// result turns into std::bad_alloc, as a throwing new requires.
void* operator new (size_t size)
{
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// The array and nothrow forms reuse the same path, so every form of new counts once per call.
void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }

// Aligned new takes its alignment from std::align_val_t and keeps the same zero-size and failure
// rules.
void* operator new (size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAligned (size == 0 ? 1 : size, (size_t) alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size == 0 ? 1 : size, (size_t) alignment);
}

void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size == 0 ? 1 : size, (size_t) alignment);
}

// Every delete form, sized or aligned, ends in free, so each counts as one release before the
// block goes back to the C library.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }

namespace
{
// Counts what the calling thread allocates and frees while alive.
struct ScopedAllocationCount
{
    // These baselines are read during member initialisation, before the constructor body turns
    // counting on, so a scope reports only what happened after it began.
    long allocationsAtStart = allocationCount.load(), releasesAtStart = releaseCount.load();

    ScopedAllocationCount()
    {
        // The thread is stored before the flag, so once this thread reads counting as on, it
        // already compares against the right thread id.
        countedThread.store (pthread_self());
        countingOn.store (true);
    }

    ~ScopedAllocationCount() { countingOn.store (false); }

    long allocations() const { return allocationCount.load() - allocationsAtStart; }
    long releases() const { return releaseCount.load() - releasesAtStart; }
};

// Builds a two-channel buffer of whiteNoise, each channel from its own seed (seed, then seed + 1).
juce::AudioBuffer<float> noiseBuffer (int numSamples, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto s = whiteNoise (numSamples, 0.5f, seed + ch);
        std::copy (s.begin(), s.end(), buffer.getWritePointer (ch));
    }

    return buffer;
}

struct Setting { const char* id; float value; };
struct Family { std::string name; std::vector<Setting> settings; };

// One family for the defaults and one per value of each choice parameter: erPattern 0 to 3,
// spaceType 0 to 4, and modTarget 0 to 4 with modulation at full amount. Six more cover the Guard
// modes, mono and bypass, 21 families in all.
std::vector<Family> settingFamilies()
{
    std::vector<Family> families { { "defaults", {} } };

    for (int i = 0; i < 4; ++i)
        families.push_back ({ "erPattern " + std::to_string (i), { { "erPattern", (float) i } } });

    for (int i = 0; i < 5; ++i)
        families.push_back ({ "spaceType " + std::to_string (i), { { "spaceType", (float) i } } });

    for (int i = 0; i < 5; ++i)
        families.push_back ({ "modTarget " + std::to_string (i), { { "modTarget", (float) i }, { "modAmount", 1.0f }, { "random", 0.5f } } });

    families.push_back ({ "guard off", { { "guardCorrection", 0.0f } } });
    families.push_back ({ "guard auto", { { "guardCorrection", 1.0f }, { "guardAuto", 1.0f } } });
    families.push_back ({ "guard fixed", { { "guardCorrection", 1.0f }, { "guardAuto", 0.0f } } });
    families.push_back ({ "guard freeze", { { "guardCorrection", 1.0f }, { "guardFreeze", 1.0f } } });
    families.push_back ({ "mono", { { "mono", 1.0f }, { "mix", 0.6f } } });
    families.push_back ({ "bypass", { { "bypass", 1.0f } } });
    return families;
}

void applySettings (Processor& p, const std::vector<Setting>& settings)
{
    // Every parameter goes back to its default first, so a family never inherits a value left by
    // the one before it on the same processor.
    for (const auto& parameter : Parameters::table)
        setPlainValue (p, parameter.id, parameter.defaultValue);

    for (const auto& s : settings)
        setPlainValue (p, s.id, s.value);
}

// Runs blocks of `blockSize` until at least two analysis frames have completed, counting
// allocations inside each processBlock call only.
struct CountResult { long calls = 0, allocations = 0, releases = 0; };

CountResult countWhileProcessing (Processor& p, int blockSize, const juce::AudioBuffer<float>& source)
{
    CountResult result;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Twice fftSize's worth of blocks plus two more, so truncating division still leaves enough
    // calls. For an fftSize of 2048, blocks of 512 give 2 * 2048 / 512 + 2 = 10 calls, and blocks
    // of 4096 give 1 + 2 = 3.
    const int calls = 2 * Processor::fftSize / blockSize + 2;

    for (int call = 0; call < calls; ++call)
    {
        // The window start wraps so a block always fits inside source. With 8192 samples and
        // blocks of 4096 the modulus is 4097, giving offsets 0, 4096 and 4095.
        const int offset = (call * blockSize) % (source.getNumSamples() - blockSize + 1);

        // The copy happens before counting starts, so only processBlock itself is measured; the
        // buffer is allocated once, outside the loop.
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, offset, blockSize);

        // The counter lives for this iteration only, and its destructor turns counting off before
        // the next copy.
        ScopedAllocationCount count;
        p.processBlock (buffer, midi);
        result.allocations += count.allocations();
        result.releases += count.releases();
        ++result.calls;
    }

    return result;
}

bool chainStateIsFinite (Processor& p)
{
    // Views a fixed-size float array of any rank as one flat run of sizeof(values) / sizeof(float)
    // floats, so it fits only arrays whose elements are all float.
    const auto finite = [] (auto& values) { return allFinite (reinterpret_cast<const float*> (&values), sizeof (values) / sizeof (float)); };
    const auto bufferFinite = [] (juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            if (! allFinite (b.getReadPointer (ch), (size_t) b.getNumSamples()))
                return false;

        return true;
    };

    // Checks every buffer and state array the probe exposes, plus the public band and display
    // arrays. Non-finite values held in state that the output does not yet show still fail the
    // check.
    bool ok = bufferFinite (Probe::earlyLine (p)) && bufferFinite (Probe::directBuffer (p))
              && bufferFinite (Probe::earlyBuffer (p)) && bufferFinite (Probe::tailBuffer (p))
              && finite (Probe::earlyDampState (p)) && finite (Probe::transientFastEnv (p))
              && finite (Probe::transientSlowEnv (p)) && finite (Probe::transientGain (p))
              && finite (Probe::allpassX1 (p)) && finite (Probe::allpassY1 (p))
              && finite (Probe::guardBandState (p)) && finite (p.bandRisk) && finite (p.bandLevel)
              && finite (p.bandCorrelation) && finite (p.displaySpectra);

    for (float v : { Probe::dynamicsEnvelope (p), Probe::guardAmount (p), Probe::smoothedCorrelation (p),
                     Probe::saturationMakeup (p), Probe::guardRisk (p).load(), p.outputCorrelation.load(),
                     p.outputPeak.load(), p.inputPeak.load() })
        ok = ok && std::isfinite (v);

    return ok;
}
} // namespace

// ---- Allocation ----------------------------------------------------------------------------

TEST (RealTime, TheHooksSeeAllocations)
{
    ScopedAllocationCount count;
    // volatile pointers stop the compiler from eliding the new/delete and malloc/free pairs.
    int* volatile number = new int (3);
    delete number;
    void* volatile block = std::malloc (16);
    std::free (block);
    // The string adds at least one more allocation. The checks are lower bounds, since library
    // calls may allocate more than one block.
    juce::String text ("long enough to live on the heap, not inside the object");
    EXPECT_GE (count.allocations(), 3);
    EXPECT_GE (count.releases(), 2);
}

TEST (RealTime, ProcessBlockAllocatesNothingInAnySettingOrBlockSize)
{
    const auto source = noiseBuffer (8192, 77);
    CountResult total;

    for (int blockSize : { 1, 32, 512, 2048, 4096 })
    {
        // One processor per block size is reused across all families. prepareToPlay runs after
        // each family's settings and outside counting, so preparation may allocate freely.
        Processor p;

        for (const auto& family : settingFamilies())
        {
            SCOPED_TRACE (testing::Message() << family.name << ", block " << blockSize);
            applySettings (p, family.settings);
            p.prepareToPlay (48000.0, blockSize);

            const auto result = countWhileProcessing (p, blockSize, source);
            EXPECT_EQ (result.allocations, 0);
            EXPECT_EQ (result.releases, 0);
            total.calls += result.calls;
            total.allocations += result.allocations;
            total.releases += result.releases;
        }
    }

    // The totals are printed so a run shows how many calls were checked, not only that none
    // failed.
    std::cout << "[ allocations ] " << total.calls << " processBlock calls counted: "
              << total.allocations << " allocations, " << total.releases << " releases" << std::endl;
}

TEST (RealTime, NoAllocationAtEveryRateNorForBlocksLongerThanPrepared)
{
    const auto source = noiseBuffer (8192, 78);
    struct Case { double rate; int prepared, blockSize; };

    // Covers rates from 22.05 to 192 kHz at their prepared block size, including a
    // non-power-of-two 480. One case gets blocks of 4096 after being prepared for 512.
    for (const auto& c : { Case { 22050.0, 512, 512 }, Case { 44100.0, 256, 256 }, Case { 88200.0, 1024, 1024 },
                           Case { 96000.0, 480, 480 }, Case { 192000.0, 2048, 2048 }, Case { 48000.0, 512, 4096 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, prepared " << c.prepared << ", block " << c.blockSize);
        Processor p;
        p.prepareToPlay (c.rate, c.prepared);
        const auto result = countWhileProcessing (p, c.blockSize, source);
        EXPECT_EQ (result.allocations, 0);
        EXPECT_EQ (result.releases, 0);
        EXPECT_GT (p.bandLevel[30], 0.0f); // the analysis ran
    }
}

// ---- Locks ---------------------------------------------------------------------------------

namespace
{
// Long enough that a working call never times out on a slow machine, while a deadlock still ends
// in a failure instead of a hung run.
constexpr auto generousWait = std::chrono::seconds (20);

// p and buffer are captured by reference and must outlive the task. The future returned by
// std::async waits for the task when it is destroyed.
std::future<void> processOnAnotherThread (Processor& p, juce::AudioBuffer<float>& buffer)
{
    return std::async (std::launch::async, [&p, &buffer]
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    });
}
} // namespace

// While the editor holds displayLock, a block that completes no frame goes through; the
// block that runs the analysis waits for the lock and finishes once it is free.
TEST (RealTime, ProcessBlockWaitsForDisplayLockOnlyWhenItAnalyses)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);
    auto buffer = noiseBuffer (512, 5);

    // Declared before the lock: a failing check releases the lock before these wait.
    std::future<void> quiet[3], analysing;

    {
        const juce::SpinLock::ScopedLockType editorCopy (p.displayLock);

        // Each quiet block is waited for before the next starts, so the three calls use the shared
        // buffer one at a time.
        for (auto& block : quiet)
        {
            block = processOnAnotherThread (p, buffer);
            ASSERT_EQ (block.wait_for (generousWait), std::future_status::ready);
        }

        // Three blocks of 512 put the history write position at 1536.
        ASSERT_EQ (Probe::historyWritePos (p), 1536);

        // The fourth block completes the frame and must still be waiting on the lock after 300 ms.
        analysing = processOnAnotherThread (p, buffer);
        EXPECT_EQ (analysing.wait_for (std::chrono::milliseconds (300)), std::future_status::timeout);
    }

    // Once the lock is free the waiting block finishes, the write position has wrapped to 0 and
    // the band levels hold analysis results.
    ASSERT_EQ (analysing.wait_for (generousWait), std::future_status::ready);
    EXPECT_EQ (Probe::historyWritePos (p), 0);
    EXPECT_GT (p.bandLevel[30], 0.0f);
}

// apvts's own lock is held (by replaceState, on this thread) while processBlock runs to the
// end on another thread, analysis included: the audio thread never takes it.
TEST (RealTime, ProcessBlockDoesNotTakeTheParameterStateLock)
{
    struct WhileStateLocked final : juce::ValueTree::Listener
    {
        Processor& p;
        juce::AudioBuffer<float> buffer = noiseBuffer (4096, 9);
        std::future<void> block; // kept until the lock is released, so a failure cannot hang
        bool ran = false, finished = false;

        explicit WhileStateLocked (Processor& processor) : p (processor) {}

        // replaceState calls this while its lock is held. The block runs on another thread while
        // this one waits, so a processBlock that took the same lock could not finish before the
        // wait expires, and finished would stay false.
        void valueTreeRedirected (juce::ValueTree&) override
        {
            ran = true;
            block = processOnAnotherThread (p, buffer);
            finished = block.wait_for (generousWait) == std::future_status::ready;
        }
    };

    Processor p;
    // Prepared for 4096 and fed one 4096-sample buffer, the single processBlock call reaches the
    // analysis too.
    p.prepareToPlay (48000.0, 4096);
    WhileStateLocked spy (p);
    // The listener is removed before the test returns, so the tree never refers to spy after spy
    // is destroyed.
    p.apvts.state.addListener (&spy);
    // Replacing the state with a copy of itself is enough for the tree to call valueTreeRedirected
    // on its listeners.
    p.apvts.replaceState (p.apvts.copyState());
    p.apvts.state.removeListener (&spy);

    ASSERT_TRUE (spy.ran);
    EXPECT_TRUE (spy.finished);
    EXPECT_GT (p.bandLevel[30], 0.0f);
}

// ---- Non-finite input ------------------------------------------------------------------------

TEST (RealTime, NonFiniteInputDoesNotPoisonTheChain)
{
    const std::vector<std::vector<Setting>> settings {
        {},
        { { "mono", 1.0f }, { "modTarget", 4.0f }, { "modAmount", 1.0f }, { "guardAuto", 0.0f }, { "guardCorrection", 1.0f } },
        { { "erPattern", 3.0f }, { "spaceType", 4.0f }, { "saturation", 1.0f }, { "transients", 1.0f }, { "mix", 0.5f } },
    };

    // Three setting sets: the defaults, a mono one with modTarget 4 and a fixed Guard, and one
    // with saturation and transients at full.
    for (size_t s = 0; s < settings.size(); ++s)
    {
        SCOPED_TRACE (s);
        Processor p;
        applySettings (p, settings[s]);
        p.prepareToPlay (48000.0, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 30; ++block)
        {
            auto buffer = noiseBuffer (512, 300 + block);

            // Block 3 gets NaN and both infinities on both channels, one on the last sample (511),
            // after three clean blocks. The 26 clean blocks after it must all come out finite.
            if (block == 3)
            {
                buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
                buffer.setSample (1, 11, std::numeric_limits<float>::infinity());
                buffer.setSample (0, 400, -std::numeric_limits<float>::infinity());
                buffer.setSample (1, 511, std::numeric_limits<float>::quiet_NaN());
            }

            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (allFinite (buffer.getReadPointer (ch), 512)) << "block " << block << " channel " << ch;
        }

        EXPECT_TRUE (chainStateIsFinite (p));
        // A positive output peak shows the chain still passes sound, rather than staying finite by
        // going silent.
        EXPECT_GT (p.outputPeak.load(), 0.0f);
    }
}

TEST (RealTime, BypassPassesNonFiniteInputBitForBit)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    setPlainValue (p, "bypass", 1.0f);

    auto buffer = noiseBuffer (256, 1);
    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 7, -std::numeric_limits<float>::infinity());
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // memcmp compares bits, since NaN never compares equal to itself. Bypass must hand back the
    // very same values, NaN payload and the sign of infinity included.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (input.getReadPointer (ch), buffer.getReadPointer (ch), 256 * sizeof (float)), 0);

    // Back in the chain, the output is finite again.
    setPlainValue (p, "bypass", 0.0f);
    auto next = noiseBuffer (256, 2);
    p.processBlock (next, midi);
    EXPECT_TRUE (allFinite (next.getReadPointer (0), 256) && allFinite (next.getReadPointer (1), 256));
    EXPECT_TRUE (chainStateIsFinite (p));
}

/*
 * Converts interleaved float or 16-bit blocks between rates by summing a Kaiser-windowed sinc
 * table around a read time kept in input frames with a 15-bit fraction. CResampleBase holds the
 * shared counters (margin, carry, read and write frames, time) and the output queue behind
 * processBuffered. CResampleTyped owns one buffer whose origin moves back into a front room as the
 * margin grows. Its process appends a block, runs the type's kernel for the announced outputs,
 * advances the time and shifts the kept frames back. CResampleFloat and CResampleInt build their
 * tables in init and supply the kernels.
 */
#include "framework/CResampleBase.h"

#include "framework/VectorLib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor
{
namespace Resample
{

namespace
{
// There are 256 table entries per input frame of distance, and each entry is split into 128 steps
// (h >> 7, h & 127). That gives 32768 positions per frame, matching the 15-bit fraction of the
// time.
constexpr int entriesPerSample = 256;
// Starting size of the output queue in samples; processBuffered grows it.
constexpr int initialQueueSamples = 512;
constexpr float kaiserBeta = 9.0f;
constexpr float piFloat = 3.1415927f;

// Modified Bessel function of the first kind, order 0, by its power series in single precision.
float besselI0 (float x)
{
    // Each term is the previous one times (x / 2k)^2, so term k is (x/2)^(2k) / (k!)^2. The loop
    // stops once a term falls below 1e-21 of the sum, compared in double.
    float sum = 1.0f;
    float term = 1.0f;
    int k = 1;
    for (;;)
    {
        const float u = x * 0.5f / static_cast<float> (k);
        term = term * (u * u);
        ++k;
        sum = sum + term;
        if (static_cast<double> (term) < static_cast<double> (sum) * 1e-21)
            break;
    }
    return sum;
}

float cutoffFor (int interpolatorLength)
{
    // The cutoff grows slowly with the length: L = 32 gives 0.925 and L = 120 gives 0.99375.
    return 0.9f + static_cast<float> (interpolatorLength) * 0.025f * 0.03125f;
}

// Windowed sinc value i of a table of n entries (i >= 1).
struct TableEntry
{
    float window;
    float sinc;
};

TableEntry tableEntry (int i, int n, float fc, float inverseI0OfBeta)
{
    // x is the entry's distance in input frames, so entry 256 lies one frame away. The sinc's
    // limit at x = 0 is fc, which is why both buildTable functions set entry 0 from the cutoff
    // directly.
    const float x = static_cast<float> (i) / static_cast<float> (entriesPerSample);
    const float sinc = std::sin (piFloat * x * fc) / (piFloat * x);
    const float position = static_cast<float> (i) / static_cast<float> (n - 1);
    // The Kaiser shape I0(beta √(1 - p²)) / I0(beta) has p = 0 at the centre and p = 1 at the last
    // entry, n - 1.
    const float window = besselI0 (kaiserBeta * std::sqrt (1.0f - position * position)) * inverseI0OfBeta;
    return {window, sinc};
}

// Whether adding step to time count times rounds nowhere on the way: when both are whole multiples of a
// power of two (the unit) so fine that every value up to the last is below 2^53 units, every value is
// representable. Then time + k * step, for any k up to count, is exactly what the additions one by one
// give.
bool addsExactly (double time, double step, int count)
{
    // bound is at least the largest magnitude that any partial sum can reach. Outside [1, 2^60],
    // and for NaN, the shortcut is refused.
    const double bound = std::abs (time) + (static_cast<double> (count) + 1.0) * std::abs (step);
    if (!(bound >= 1.0 && bound <= 0x1p60))
        return false;
    std::uint64_t bits = 0;
    std::memcpy (&bits, &bound, sizeof bits);
    const int exponent = static_cast<int> ((bits >> 52) & 0x7ff) - 1023; // bound lies in [2^e, 2^(e+1))
    // bound lies below 2^(e+1), which is 2^52 units, so every partial sum fits the 53-bit
    // significand as a whole number of units. For example, time 3, step 2 and count 10 give bound
    // 25, e = 4 and a unit of 2^-47, and both values pass.
    const std::uint64_t unitBits = std::uint64_t (exponent + 1 - 52 + 1023) << 52; // 2^(e - 51)
    double unit = 0.0;
    std::memcpy (&unit, &unitBits, sizeof unit);
    const std::uint64_t perUnitBits = std::uint64_t (51 - exponent + 1023) << 52; // 1 / unit
    double perUnit = 0.0;
    std::memcpy (&perUnit, &perUnitBits, sizeof perUnit);
    // Scaling by a power of two is exact, so x is whole in units when the scaled value is an
    // integer and scaling back restores x. The scaled magnitude stays below 2^52, so the int64
    // conversion cannot overflow.
    const auto wholeUnits = [unit, perUnit] (double x) {
        const double units = x * perUnit; // exact unless it underflows, which the way back shows
        return static_cast<double> (static_cast<std::int64_t> (units)) == units && units * unit == x;
    };
    return wholeUnits (time) && wholeUnits (step);
}

// time with step added count times, in the order of the additions one by one.
double addRepeatedly (double time, double step, int count)
{
    // The product is used only where it provably equals the step-by-step sum. Otherwise the
    // additions are repeated so that the rounding matches the per-output time updates in the
    // kernels.
    if (count > 0 && addsExactly (time, step, count))
        return time + static_cast<double> (count) * step;
    for (int k = 0; k < count; ++k)
        time += step;
    return time;
}

bool ratesUsable (float inputRate, float outputRate)
{
    // The ratio test catches an overflow or underflow of outputRate / inputRate: 1e30 over 1e-30
    // is infinite in float, and 1e-30 over 1e30 becomes 0.
    return std::isfinite (inputRate) && std::isfinite (outputRate) && inputRate > 0.0f && outputRate > 0.0f
           && std::isfinite (outputRate / inputRate) && outputRate / inputRate > 0.0f;
}

int ceilToNonNegativeInt (double value)
{
    // Rounds up and clamps into [0, INT_MAX]; NaN and anything not above 0 give 0.
    const double c = std::ceil (value);
    if (!(c > 0.0))
        return 0;
    return c >= static_cast<double> (INT_MAX) ? INT_MAX : static_cast<int> (c);
}
} // namespace

//==============================================================================
CResampleBase::CResampleBase (int L, int maxInput, int numChannels)
    : interpolatorLength (L), maxInputFrames (maxInput), maxChannels (numChannels),
      tableLength (entriesPerSample * L), halfWidth (L + 1), cutoff (cutoffFor (L))
{
    // Only the bookkeeping is set up here; the typed classes' init allocates the buffer, the queue
    // and the tables.
    resetState();
}

std::int64_t CResampleBase::frontRoomSamples() const
{
    // Samples reserved before the origin; process moves the origin back into this room whenever
    // the margin grows.
    return std::int64_t (maxChannels) * (1000 * std::int64_t (halfWidth) + 1);
}

std::int64_t CResampleBase::backRoomSamples() const
{
    // Samples after the origin for a maximal input block and the frames around it that the kernels
    // read.
    return std::int64_t (maxChannels)
           * (std::int64_t (maxInputFrames) + 1002 * std::int64_t (interpolatorLength) + 1003);
}

void CResampleBase::resetState()
{
    // The origin returns to the end of the front room, all frame counters restart at twice the
    // half width, queued output is dropped, and first-call handling applies again.
    originOffset = frontRoomSamples();
    movedBack = 0;
    carry = 0;
    margin = writeFrame = readFrame = 2 * halfWidth;
    timePosition = 2 * halfWidth;
    creep = 0;
    queuedFrames = 0;
    firstCall = true;
}

int CResampleBase::marginFor (float inputRate, float outputRate) const
{
    if (!ratesUsable (inputRate, outputRate))
        return -1;
    // The needed margin is halfWidth input frames, widened by the ratio r when downsampling, plus
    // one. It is never smaller than the current margin and is capped at INT_MAX / 4. For example,
    // L = 15 (halfWidth 16) from 48000 to 24000 gives r = 2 and 33 frames, against the initial 32.
    const float g = outputRate / inputRate;
    const float r = 1.0f / g;
    const float needed = std::max (1.0f, r) * static_cast<float> (halfWidth) + 1.0f;
    const float larger = std::max (static_cast<float> (margin), needed);
    if (!(larger < static_cast<float> (INT_MAX / 4)))
        return INT_MAX / 4;
    return static_cast<int> (larger);
}

bool CResampleBase::supportsRates (float inputRate, float outputRate) const
{
    const int m = marginFor (inputRate, outputRate);
    return m >= 0 && m <= getMaxMargin();
}

// The same test without an object: r × H + 1 < 500 H + 1 means any L accepts a ratio r = inputRate
// / outputRate below 500, up to float rounding.
bool CResampleBase::supportsRates (int L, float inputRate, float outputRate)
{
    if (L < 1 || L > 120 || !ratesUsable (inputRate, outputRate))
        return false;
    const int H = L + 1;
    const float r = 1.0f / (outputRate / inputRate);
    const float needed = std::max (1.0f, r) * static_cast<float> (H) + 1.0f;
    return needed < static_cast<float> (500 * H + 1);
}

bool CResampleBase::roomsFit (int L, int maxInput, int numChannels)
{
    if (L < 1 || L > 120 || maxInput < 1 || numChannels < 1)
        return false;
    // Repeats frontRoomSamples plus backRoomSamples per channel. The total must stay within
    // INT_MAX / 2, since the allocation passes it as a 32-bit count.
    const std::int64_t frames = 1000 * std::int64_t (L + 1) + 1 + std::int64_t (maxInput)
                                + 1002 * std::int64_t (L) + 1003;
    return frames * numChannels <= INT_MAX / 2;
}

int CResampleBase::tableStep (float g)
{
    // Table positions per input frame: 32768 when upsampling, scaled by g when downsampling so the
    // sinc widens. For example, g = 0.5 gives 16384, rounded to the nearest integer.
    const float perSample = std::min (256.0f, 256.0f * g) * 128.0f;
    return static_cast<int> (static_cast<double> (perSample) + 0.5);
}

int CResampleBase::outputsForSteps (int steps, float g)
{
    // With the time counted in hundredths, steps × g × 100 is rounded and then divided by 100,
    // rounding up. For example, 10 steps at g = 1.5 give 1500, so 15 outputs, and 7 steps give
    // 1050, so 11.
    if (g >= 1.0f)
    {
        const long c = std::lrintf (static_cast<float> (steps) * g * 100.0f);
        if (c <= 0)
            return 0;
        return static_cast<int> ((c + 99) / 100);
    }

    if (steps <= 0)
        return 0;
    // Downsampling takes the smallest k whose k × r × 100, rounded, reaches 100 × steps. For
    // example, steps 10 at r = 2 start the search at k = 3, find that 2 does not reach, and walk
    // up to 5.
    const float r = 1.0f / g;
    const std::int64_t target = 100 * std::int64_t (steps);
    const auto reaches = [&] (int k) { return std::lrintf (static_cast<float> (k) * r * 100.0f) >= target; };
    // Start just below the estimate and walk to the smallest count that reaches the steps.
    int k = std::max (1, static_cast<int> (static_cast<double> (steps) * g) - 2);
    while (k > 1 && reaches (k - 1))
        --k;
    while (!reaches (k))
        ++k;
    return k;
}

int CResampleBase::getNumInputSamples (int numOutputFrames, float inputRate, float outputRate) const
{
    if (!ratesUsable (inputRate, outputRate))
        return 0;
    // Input frames needed for the outputs: outputs × r less the carry, and on the first call also
    // the margin that must fill before anything comes out. For example, 100 outputs at r = 2 with
    // margin 33 and no carry ask for 233 frames at first and 200 afterwards.
    const float r = 1.0f / (outputRate / inputRate);
    const float product = static_cast<float> (numOutputFrames) * r;
    if (firstCall)
    {
        const double needed = std::max (static_cast<double> (margin),
                                        std::max (1.0, static_cast<double> (r)) * halfWidth + 1.0);
        return ceilToNonNegativeInt (static_cast<double> (product) + needed - carry);
    }
    return ceilToNonNegativeInt (std::ceil (product - static_cast<float> (carry)));
}

int CResampleBase::getNumInputSamplesBuffered (int numOutputFrames, float inputRate, float outputRate) const
{
    if (!ratesUsable (inputRate, outputRate))
        return 0;
    if (firstCall)
        return getNumInputSamples (numOutputFrames, inputRate, outputRate);
    const float r = 1.0f / (outputRate / inputRate);
    // Queued outputs lower the need by queued × r input frames.
    const float value = static_cast<float> (numOutputFrames) * r - static_cast<float> (carry)
                        - static_cast<float> (queuedFrames) * r;
    return ceilToNonNegativeInt (std::ceil (value));
}

int CResampleBase::getNumPrefillSamples (float inputRate, float outputRate) const
{
    // Prefill covers the margin the rates need, or 0 for unusable rates.
    return std::max (0, marginFor (inputRate, outputRate));
}

void CResampleBase::resetWithOffset (double offset, float inputRate, float outputRate)
{
    // After a full reset, the margin is widened for these rates, with the frame counters and time
    // moved by the same d. The time then moves by offset input frames.
    reset();
    const int m = marginFor (inputRate, outputRate);
    if (m > margin && m <= getMaxMargin())
    {
        const int d = m - margin;
        margin = m;
        writeFrame += d;
        readFrame += d;
        timePosition += d;
    }
    timePosition += offset;
}

int CResampleBase::setGain (float newGain)
{
    // Written as !(x > 0) so that NaN is refused too; process scales every output by the gain.
    if (!(newGain > 0.0f))
        return Status::invalidArgument;
    gain = newGain;
    return Status::ok;
}

int CResampleBase::processBuffered (const void* input, void* output, float inputRate, float outputRate,
                                    int numChannels, int numInputFrames, int numOutputFramesWanted)
{
    // Delivers exactly numOutputFramesWanted frames when the queue plus this block's output holds
    // that many, keeping the rest for the next call. Otherwise it delivers everything and empties
    // the queue. For example, 10 queued plus 100 new with 64 wanted deliver 64 and move the
    // remaining 46 to the front.
    if (numChannels < 1 || numChannels > maxChannels || numOutputFramesWanted < 0)
        return -1;
    const int expected = getNumOutputSamples (numInputFrames, inputRate, outputRate);
    if (expected < 0)
        return -1;

    // New output is written right after the queued frames, so the queue must hold both, and never
    // fewer than wanted + 256 frames.
    const std::int64_t neededFrames
        = std::max (std::int64_t (numOutputFramesWanted) + 256, std::int64_t (queuedFrames) + expected);
    const std::int64_t neededSamples = neededFrames * numChannels;
    // growQueue takes an int count of samples.
    if (neededSamples > INT_MAX)
        return -1;
    if (queueCapacitySamples < neededSamples)
        growQueue (static_cast<int> (neededSamples));

    auto* queueBytes = static_cast<std::uint8_t*> (queue);
    const std::size_t frameBytes = std::size_t (numChannels) * std::size_t (sampleBytes);
    const int produced = process (input, queueBytes + std::size_t (queuedFrames) * frameBytes, inputRate,
                                  outputRate, numChannels, numInputFrames);
    if (produced < 0)
        return -1;

    const int total = queuedFrames + produced;
    const int delivered = std::min (numOutputFramesWanted, total);
    if (delivered > 0)
        std::memcpy (output, queueBytes, std::size_t (delivered) * frameBytes);
    if (total >= numOutputFramesWanted)
    {
        queuedFrames = total - numOutputFramesWanted;
        if (queuedFrames > 0)
            std::memmove (queueBytes, queueBytes + std::size_t (delivered) * frameBytes,
                          std::size_t (queuedFrames) * frameBytes);
        return numOutputFramesWanted;
    }
    queuedFrames = 0;
    return total;
}

//==============================================================================
template <typename Sample>
CResampleTyped<Sample>::CResampleTyped (int L, int maxInput, int numChannels)
    : CResampleBase (L, maxInput, numChannels)
{
    // processBuffered uses the sample size to size its frames.
    sampleBytes = static_cast<int> (sizeof (Sample));
}

template <typename Sample>
CResampleTyped<Sample>::~CResampleTyped()
{
    CResampleTyped<Sample>::freeBuffers();
}

template <typename Sample>
void CResampleTyped<Sample>::allocateInputAndQueue()
{
    // One zeroed buffer holds both rooms, so the margin reads silence until real input arrives.
    // The queue starts at 512 samples, and the counters are reset to match the fresh buffer.
    const std::int64_t totalSamples = frontRoomSamples() + backRoomSamples();
    if constexpr (std::is_same_v<Sample, float>)
    {
        buffer = VectorLib::allocFloats (static_cast<std::int32_t> (totalSamples));
        VectorLib::setZero (buffer, static_cast<std::int32_t> (totalSamples));
        queue = VectorLib::allocFloats (initialQueueSamples);
        VectorLib::setZero (static_cast<float*> (queue), initialQueueSamples);
    }
    else
    {
        buffer = static_cast<Sample*> (VectorLib::allocate (std::uint64_t (totalSamples) * sizeof (Sample), 32));
        std::memset (buffer, 0, std::size_t (totalSamples) * sizeof (Sample));
        queue = VectorLib::allocate (std::uint64_t (initialQueueSamples) * sizeof (Sample), 32);
        std::memset (queue, 0, std::size_t (initialQueueSamples) * sizeof (Sample));
    }
    queueCapacitySamples = initialQueueSamples;
    resetState();
}

template <typename Sample>
void CResampleTyped<Sample>::freeBuffers()
{
    VectorLib::free (buffer);
    buffer = nullptr;
    VectorLib::free (queue);
    queue = nullptr;
    queueCapacitySamples = 0;
    queuedFrames = 0;
}

template <typename Sample>
void CResampleTyped<Sample>::growQueue (int numSamples)
{
    // Keeps the queue's current alignment, or 32 bytes for a first allocation; the capacity is
    // counted in samples, not frames.
    const std::size_t alignment = queue != nullptr ? VectorLib::getAlignmentOf (queue) : 32;
    queue = VectorLib::reallocate (queue, std::uint64_t (numSamples) * sizeof (Sample), alignment);
    queueCapacitySamples = numSamples;
}

template <typename Sample>
void CResampleTyped<Sample>::reset()
{
    // Input history is cleared along with the counters, so output after a reset starts from
    // silence.
    if (buffer != nullptr)
        std::memset (buffer, 0, std::size_t (frontRoomSamples() + backRoomSamples()) * sizeof (Sample));
    resetState();
}

template <typename Sample>
bool CResampleTyped<Sample>::prefill (const void* samples, int numChannels, int numFrames)
{
    // Frames are copied to the origin, and the write frame is set to their count. A prefill may
    // reach one maximal block plus the largest margin.
    if (buffer == nullptr || numChannels < 1 || numChannels > maxChannels || numFrames < 0
        || numFrames > maxInputFrames + getMaxMargin())
        return false;
    channels = numChannels;
    if (numFrames > 0)
        std::memcpy (origin(), samples, std::size_t (numFrames) * std::size_t (numChannels) * sizeof (Sample));
    writeFrame = numFrames;
    return true;
}

template <typename Sample>
int CResampleTyped<Sample>::getNumOutputSamples (int numInputFrames, float inputRate, float outputRate)
{
    // Asked several times per block (specifications, checks, the block itself): the last answer holds
    // while everything it depends on is the same.
    const CountQuestion question{numInputFrames, inputRate, outputRate, carry, margin, firstCall};
    if (lastCount.has_value() && lastCount->first == question)
        return lastCount->second;

    // steps counts the input frames that advance the time: carry plus new frames, less the margin
    // on the first call. marginFor gives the margin that process grows to before it counts, so the
    // announced count matches. For example, a first block of 512 at g = 0.5 with margin 33 gives
    // 479 steps and 240 outputs. A count below zero gives 0 outputs.
    int answer = -1;
    if (numInputFrames >= 0 && numInputFrames <= maxInputFrames && supportsRates (inputRate, outputRate))
    {
        const float g = outputRate / inputRate;
        int steps = carry + numInputFrames;
        if (firstCall)
            steps -= marginFor (inputRate, outputRate);
        answer = outputsForSteps (steps, g);
    }
    lastCount.emplace (question, answer);
    return answer;
}

template <typename Sample>
int CResampleTyped<Sample>::process (const void* input, void* output, float inputRate, float outputRate,
                                     int numChannels, int numInputFrames)
{
    // The count for this block, as announced before it (-1 for frames or rates beyond the rooms).
    const int expectedOutputs = getNumOutputSamples (numInputFrames, inputRate, outputRate);
    if (buffer == nullptr || numChannels < 1 || numChannels > maxChannels || expectedOutputs < 0)
        return -1;

    const float g = outputRate / inputRate;
    const int C = numChannels;
    channels = C;

    const int needed = marginFor (inputRate, outputRate);
    // Growing the margin moves the origin d frames back into the front room and every frame
    // counter d frames on, so each counter still names the same sample in memory.
    if (needed > margin)
    {
        const int d = needed - margin;
        margin = needed;
        writeFrame += d;
        readFrame += d;
        originOffset -= std::int64_t (d) * C;
        movedBack += std::int64_t (d) * C;
        timePosition += d;
    }

    // When downsampling, the widened table puts about 1/g more taps into each sum, so the output
    // is scaled by g; for example, gain 1 at g = 0.5 gives 0.5.
    const float scale = g < 1.0f ? gain * g : gain;

    const int appendAt = writeFrame + carry;
    // New frames go after the write frame plus the carry.
    if (numInputFrames > 0)
        std::memcpy (origin() + std::int64_t (appendAt) * C, input,
                     std::size_t (numInputFrames) * std::size_t (C) * sizeof (Sample));

    // Until the first blocks have filled the margin nothing can come out. Counting them into the carry
    // keeps the margin held back; starting the clock here would compute every later output without
    // the input samples that follow it.
    if (firstCall && carry + numInputFrames < margin)
    {
        carry += numInputFrames;
        return 0;
    }

    int steps = carry + numInputFrames;
    if (firstCall)
    {
        steps -= margin;
        firstCall = false;
    }
    const int end = appendAt + numInputFrames;

    const int numOutputs = expectedOutputs; // the same steps at the same ratio
    auto* out = static_cast<Sample*> (output);
    // The kernel reads around timePosition, counted in frames from the origin.
    runKernel (origin(), out, numOutputs, timePosition, scale, g);

    // The time moves by 1/g per output, one addition per output unless the product is provably
    // equal.
    timePosition = addRepeatedly (timePosition, static_cast<double> (1.0f / g), numOutputs);

    // The read frame and the time are rebased by the steps consumed.
    readFrame += steps;
    carry = end - steps - 2 * margin;
    timePosition -= steps;

    // Whole frames by which the time has run past the margin move into the read frame; the cast
    // truncates toward zero. For example, margin + 2.4 moves 2 frames and leaves margin + 0.4.
    creep = static_cast<int> (timePosition - margin);
    if (creep != 0)
    {
        readFrame += creep;
        timePosition -= creep;
    }

    // Keep the margin before the read position and everything after it; drop what lies further back.
    const int shift = readFrame - margin;
    const int framesToKeep = end + 2 * margin - readFrame;
    // Source and destination overlap, hence memmove.
    if (shift != 0 && framesToKeep > 0)
        std::memmove (origin() - std::int64_t (margin) * C, origin() + std::int64_t (shift - margin) * C,
                      std::size_t (framesToKeep) * std::size_t (C) * sizeof (Sample));

    // The counters are rebased to the moved buffer, with the read frame back at the margin.
    writeFrame = 3 * margin - readFrame + steps;
    readFrame = margin;
    return numOutputs;
}

// The template's members are defined only in this file, so both sample types are instantiated
// here.
template class CResampleTyped<float>;
template class CResampleTyped<std::int16_t>;

//==============================================================================
CResampleFloat::CResampleFloat (int L, int maxInput, int numChannels) : CResampleTyped<float> (L, maxInput, numChannels)
{
}

CResampleFloat::~CResampleFloat()
{
    // Frees the tables and, through the typed freeBuffers, the input buffer and the queue.
    CResampleFloat::freeBuffers();
}

int CResampleFloat::init()
{
    // init may be called again, since everything is freed first.
    freeBuffers();
    allocateInputAndQueue();
    // Both tables get room for twice tableLength entries, zeroed beyond what buildTable fills,
    // matching the n that buildTable accepts.
    values = static_cast<float*> (VectorLib::allocate (2 * std::uint64_t (tableLength) * sizeof (float), 32));
    differences = static_cast<float*> (VectorLib::allocate (2 * std::uint64_t (tableLength) * sizeof (float), 32));
    std::memset (values, 0, 2 * std::size_t (tableLength) * sizeof (float));
    std::memset (differences, 0, 2 * std::size_t (tableLength) * sizeof (float));
    buildTable (tableLength);
    return Status::ok;
}

void CResampleFloat::freeBuffers()
{
    VectorLib::free (values);
    values = nullptr;
    VectorLib::free (differences);
    differences = nullptr;
    CResampleTyped<float>::freeBuffers();
}

void CResampleFloat::buildTable (int n)
{
    // values[i] is entry i of the windowed sinc and differences[i] the step to the next entry, so
    // the kernels interpolate linearly inside an entry. The last difference is 0, and a key of -1
    // makes the next vector run compute its taps again.
    if (values == nullptr || n < 2 || n > 2 * tableLength)
        return;
    const float inverseI0OfBeta = 1.0f / besselI0 (kaiserBeta);
    values[0] = cutoff;
    for (int i = 1; i < n; ++i)
    {
        const auto e = tableEntry (i, n, cutoff, inverseI0OfBeta);
        values[i] = e.window * e.sinc;
    }
    for (int i = 1; i < n; ++i)
        differences[i - 1] = values[i] - values[i - 1];
    differences[n - 1] = 0.0f;
    cache.key = -1;
}

void CResampleFloat::computePhase (std::int64_t phase, std::int64_t step)
{
    // Caches one phase's taps in the exact sequence runPlain walks: the left wing from the phase's
    // own offset, then the right wing from the mirrored offset. The right wing stops 128 positions
    // earlier.
    const std::int64_t end = std::int64_t (tableLength) * 128;
    const auto coefficient = [this] (std::int64_t h) {
        const auto index = static_cast<std::size_t> (h >> 7);
        return static_cast<float> (h & 127) * 0.0078125f * differences[index] + values[index];
    };
    // Each wing has at most one tap per step over the table, plus one.
    cache.coefficients.resize (2 * std::size_t (end / step + 2));
    float* c = cache.coefficients.data();
    int n = 0;
    for (std::int64_t h = (phase * step) >> 15; h < end; h += step)
        c[n++] = coefficient (h);
    cache.left = n;
    const std::int64_t mirrored = (32768 - phase) & 32767;
    // At phase 0 the tap at h = 0 is the frame itself and belongs to the left wing, so the right
    // wing starts one step on. At phase 16384 and step 32768, both wings start at h = 16384.
    for (std::int64_t h = ((mirrored * step) >> 15) + (mirrored == 0 ? step : 0); h < end - 128; h += step)
        c[n++] = coefficient (h);
    cache.right = n - cache.left;
    cache.key = phase;
    cache.step = step;
}

// One output after the other and one channel after the other, each coefficient computed from the table.
void CResampleFloat::runPlain (const float* interleaved, float* interleavedOutput, int numOutputs, double startTime,
                               float scale, float g) const
{
    // This path follows the table directly, with no cache; runKernel uses it for non-integer steps
    // and short stretches.
    const std::int64_t step = tableStep (g);
    const std::int64_t end = std::int64_t (tableLength) * 128;
    const double timeStep = static_cast<double> (1.0f / g);
    const std::int64_t C = channels;

    const auto coefficient = [this] (std::int64_t h) {
        const auto index = static_cast<std::size_t> (h >> 7);
        return static_cast<float> (h & 127) * 0.0078125f * differences[index] + values[index];
    };

    for (std::int64_t channel = 0; channel < C; ++channel)
    {
        const float* samples = interleaved + channel;
        float* output = interleavedOutput + channel;
        double time = startTime;
        for (int k = 0; k < numOutputs; ++k)
        {
            // T is the time in 1/32768 frames; frame is the input frame at or before the time and
            // phase is its fraction. For example, time 10.25 gives T = 335872, frame 10 and phase
            // 8192.
            const auto T = static_cast<std::int64_t> (time * 32768.0);
            const std::int64_t frame = T >> 15;
            const std::int64_t phase = T & 32767;

            float left = 0.0f;
            // The left wing walks back from frame and the right wing forward from frame + 1, each
            // tap moving step positions, until the table ends.
            std::int64_t h = (phase * step) >> 15;
            for (std::int64_t p = frame; h < end; --p, h += step)
                left += coefficient (h) * samples[p * C];

            float right = 0.0f;
            const std::int64_t mirrored = (32768 - phase) & 32767;
            h = ((mirrored * step) >> 15) + (mirrored == 0 ? step : 0);
            for (std::int64_t p = frame + 1; h < end - 128; ++p, h += step)
                right += coefficient (h) * samples[p * C];

            // right + left in this order is the sum that sumWholeSteps forms as well.
            output[std::int64_t (k) * C] = (right + left) * scale;
            time += timeStep;
        }
    }
}

#if defined(__SSE2__)
// Outputs that lie a whole number D of input frames apart and share the cached phase: tap i of output k
// reads frame f + D k - i (left) or f + D k + 1 + i (right). Split into D streams of every D-th frame,
// each tap reads consecutive values for consecutive outputs, so four outputs run in the four lanes,
// each lane doing the plain loop's multiplications and additions in its order.
void CResampleFloat::sumWholeSteps (const float* samples, float* output, int numOutputs, std::int64_t frame,
                                    int D, float scale)
{
    const std::int64_t C = channels;
    const int nL = cache.left;
    const int nR = cache.right;
    const std::int64_t a = (nL + D - 1) / D + 1; // the first output's frame lies D a after the streams' start
    const std::int64_t base = frame - D * a;
    // The left taps of the first output reach back to x = D a - nL + 1. Since D a ≥ nL + D, every
    // x stays positive.
    const std::int64_t xMin = D * a - nL + 1;
    // The last group may be partly beyond numOutputs; its extra lanes read frames that the buffer's back
    // room holds and are not stored.
    const int numLanes = (numOutputs + 3) / 4 * 4;
    const std::int64_t xMax = D * a + D * std::int64_t (numLanes - 1) + nR;
    const std::int64_t length = xMax / D + 1 + 4; // room for a vector's overhang at the end of a stream

    streams.resize (std::size_t (length) * std::size_t (D));
    tapOffsets.resize (std::size_t (nL + nR));
    broadcast.resize (4 * std::size_t (nL + nR));
    for (int i = 0; i < nL + nR; ++i)
    {
        const std::int64_t x = i < nL ? D * a - i : D * a + 1 + (i - nL);
        // Output k reads frame x + D k, which lies in stream x mod D at position x / D + k. For
        // example, D = 3 and x = 7 give stream 1, position 2.
        tapOffsets[std::size_t (i)] = (x % D) * length + x / D;
        // Each coefficient is repeated in four lanes, so one load gives it as a vector.
        for (int lane = 0; lane < 4; ++lane)
            broadcast[4 * std::size_t (i) + std::size_t (lane)] = cache.coefficients[i];
    }

    const __m128 scale4 = _mm_set1_ps (scale);
    const __m128 zero = _mm_setzero_ps();
    const float* coefficients = broadcast.data();
    const std::int64_t* offsets = tapOffsets.data();

    for (std::int64_t c = 0; c < C; ++c)
    {
        float* split = streams.data();
        if (D == 3 && C == 1)
        {
            // Twelve frames at a time into the three streams; the few values beyond either end of the
            // needed range come from the buffer's rooms and are never read.
            float* s0 = split;
            float* s1 = split + length;
            float* s2 = split + 2 * length;
            for (std::int64_t q = xMin / 3; 3 * q <= xMax; q += 4)
            {
                const float* from = samples + base + 3 * q;
                const __m128 v0 = _mm_loadu_ps (from);     // x0 x1 x2 x3
                const __m128 v1 = _mm_loadu_ps (from + 4); // x4 x5 x6 x7
                const __m128 v2 = _mm_loadu_ps (from + 8); // x8 x9 x10 x11
                const __m128 x6x9 = _mm_shuffle_ps (v1, v2, _MM_SHUFFLE (0, 1, 0, 2));
                const __m128 x1x4 = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (0, 0, 0, 1));
                const __m128 x7x10 = _mm_shuffle_ps (v1, v2, _MM_SHUFFLE (0, 2, 0, 3));
                const __m128 x2x5 = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (0, 1, 0, 2));
                // s0 gets x0 x3 x6 x9, s1 gets x1 x4 x7 x10 and s2 gets x2 x5 x8 x11, so stream m
                // position q holds frame base + 3q + m.
                _mm_storeu_ps (s0 + q, _mm_shuffle_ps (v0, x6x9, _MM_SHUFFLE (2, 0, 3, 0)));
                _mm_storeu_ps (s1 + q, _mm_shuffle_ps (x1x4, x7x10, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (s2 + q, _mm_shuffle_ps (x2x5, v2, _MM_SHUFFLE (3, 0, 2, 0)));
            }
        }
        else
        {
            for (std::int64_t m = 0; m < D; ++m)
            {
                // Values x = D q + m from xMin to xMax.
                const std::int64_t first = xMin <= m ? 0 : (xMin - m + D - 1) / D;
                const std::int64_t last = (xMax - m) / D;
                float* stream = split + m * length;
                // Frame x of channel c lies at (base + x) × C + c, and stream m takes x = D q + m.
                const float* from = samples + (base + m) * C + c;
                for (std::int64_t q = first; q <= last; ++q)
                    stream[q] = from[q * D * C];
            }
        }

        // Mono output with four outputs left is stored in one go. Otherwise the lanes go one by
        // one to their interleaved slots, and lanes past numOutputs are dropped.
        const auto store = [&] (int k, __m128 value) {
            if (C == 1 && k + 4 <= numOutputs)
                _mm_storeu_ps (output + k, value);
            else
            {
                alignas (16) float lanes[4];
                _mm_store_ps (lanes, value);
                for (int j = 0; j < 4 && k + j < numOutputs; ++j)
                    output[(k + j) * C + c] = lanes[j];
            }
        };

        int k = 0;
        // Eight outputs per pass keep two independent sums per wing in flight. Each lane still
        // adds its taps in index order, left and right apart, as runPlain does.
        for (; k + 8 <= numOutputs; k += 8)
        {
            __m128 left0 = zero, left1 = zero, right0 = zero, right1 = zero;
            for (int i = 0; i < nL; ++i)
            {
                const __m128 w = _mm_loadu_ps (coefficients + 4 * i);
                const float* x = split + offsets[i] + k;
                left0 = _mm_add_ps (left0, _mm_mul_ps (w, _mm_loadu_ps (x)));
                left1 = _mm_add_ps (left1, _mm_mul_ps (w, _mm_loadu_ps (x + 4)));
            }
            for (int i = nL; i < nL + nR; ++i)
            {
                const __m128 w = _mm_loadu_ps (coefficients + 4 * i);
                const float* x = split + offsets[i] + k;
                right0 = _mm_add_ps (right0, _mm_mul_ps (w, _mm_loadu_ps (x)));
                right1 = _mm_add_ps (right1, _mm_mul_ps (w, _mm_loadu_ps (x + 4)));
            }
            store (k, _mm_mul_ps (_mm_add_ps (right0, left0), scale4));
            store (k + 4, _mm_mul_ps (_mm_add_ps (right1, left1), scale4));
        }
        for (; k < numOutputs; k += 4)
        {
            __m128 left = zero, right = zero;
            for (int i = 0; i < nL; ++i)
                left = _mm_add_ps (left, _mm_mul_ps (_mm_loadu_ps (coefficients + 4 * i),
                                                     _mm_loadu_ps (split + offsets[i] + k)));
            for (int i = nL; i < nL + nR; ++i)
                right = _mm_add_ps (right, _mm_mul_ps (_mm_loadu_ps (coefficients + 4 * i),
                                                       _mm_loadu_ps (split + offsets[i] + k)));
            store (k, _mm_mul_ps (_mm_add_ps (right, left), scale4));
        }
    }
}
#endif

// The vector path applies only with SSE2 and an integer time step from 1 to 64; for example, 48000
// to 12000 gives D = 4. Everything else goes to runPlain.
void CResampleFloat::runKernel (const float* samples, float* output, int numOutputs, double time, float scale,
                                float g)
{
#if defined(__SSE2__)
    const std::int64_t step = tableStep (g);
    const double timeStep = static_cast<double> (1.0f / g);
    const std::int64_t C = channels;
    if (timeStep >= 1.0 && timeStep <= 64.0 && timeStep == std::floor (timeStep))
    {
        // Whole-step conversion: runs of outputs whose frames lie D apart at one phase go the split way,
        // four at a time; short stretches (fewer than eight outputs, or where the time does not add
        // exactly and the phase moves) the plain way. The time runs on exactly as output by output.
        constexpr int group = 4;
        const auto D = static_cast<std::int64_t> (timeStep);
        int k = 0;
        while (k < numOutputs)
        {
            const auto T = static_cast<std::int64_t> (time * 32768.0);
            const std::int64_t frame = T >> 15;
            const std::int64_t phase = T & 32767;
            int run = 0;
            if (numOutputs - k < 2 * group)
                run = 0; // too few for a vector run
            else if (time >= 0.0 && addsExactly (time, timeStep, numOutputs - k))
                run = numOutputs - k; // every frame lies D further on, the phase stays
            else
            {
                // Counting stops at the first output whose fraction or frame leaves the pattern,
                // where rounding of the time shifts it.
                double t = time;
                for (; k + run < numOutputs; ++run)
                {
                    const auto U = static_cast<std::int64_t> (t * 32768.0);
                    if ((U & 32767) != phase || (U >> 15) != frame + D * run)
                        break;
                    t += timeStep;
                }
            }
            if (run >= 2 * group)
            {
                // Cached taps are reused while the phase and step stay the same; a key of -1
                // matches no phase.
                if (phase != cache.key || step != cache.step)
                    computePhase (phase, step);
                sumWholeSteps (samples, output + std::int64_t (k) * C, run, frame, static_cast<int> (D), scale);
                time = addRepeatedly (time, timeStep, run);
                k += run;
                continue;
            }
            // Short stretches take up to four outputs the plain way before a vector run is tried
            // again.
            const int plain = std::min (group, numOutputs - k);
            runPlain (samples, output + std::int64_t (k) * C, plain, time, scale, g);
            time = addRepeatedly (time, timeStep, plain);
            k += plain;
        }
        return;
    }
#endif
    runPlain (samples, output, numOutputs, time, scale, g);
}

//==============================================================================
CResampleInt::CResampleInt (int L, int maxInput, int numChannels)
    : CResampleTyped<std::int16_t> (L, maxInput, numChannels)
{
}

CResampleInt::~CResampleInt()
{
    CResampleInt::freeBuffers();
}

int CResampleInt::init()
{
    freeBuffers();
    allocateInputAndQueue();
    const auto bytes = 2 * std::uint64_t (tableLength) * sizeof (std::int16_t);
    values = static_cast<std::int16_t*> (VectorLib::allocate (bytes, 32));
    differences = static_cast<std::int16_t*> (VectorLib::allocate (bytes, 32));
    std::memset (values, 0, std::size_t (bytes));
    std::memset (differences, 0, std::size_t (bytes));
    buildTable (tableLength);
    return Status::ok;
}

void CResampleInt::freeBuffers()
{
    VectorLib::free (values);
    values = nullptr;
    VectorLib::free (differences);
    differences = nullptr;
    CResampleTyped<std::int16_t>::freeBuffers();
}

void CResampleInt::buildTable (int n)
{
    if (values == nullptr || n < 2 || n > 2 * tableLength)
        return;
    const float inverseI0OfBeta = 1.0f / besselI0 (kaiserBeta);
    // Values are scaled to 16 bits, with cutoff × 32767 at the centre, and rounded. The
    // differences are taken between the rounded values, so interpolation lands exactly on each
    // next entry.
    values[0] = static_cast<std::int16_t> (cutoff * 32767.0f);
    for (int i = 1; i < n; ++i)
    {
        const auto e = tableEntry (i, n, cutoff, inverseI0OfBeta);
        values[i] = static_cast<std::int16_t> (std::lrintf (e.window * (e.sinc * 32767.0f)));
    }
    for (int i = 1; i < n; ++i)
        differences[i - 1] = static_cast<std::int16_t> (values[i] - values[i - 1]);
    differences[n - 1] = 0;
}

void CResampleInt::runKernel (const std::int16_t* interleaved, std::int16_t* interleavedOutput, int numOutputs,
                              double startTime, float scale, float g)
{
    const std::int64_t step = tableStep (g);
    const std::int64_t end = std::int64_t (tableLength) * 128;
    const double timeStep = 1.0 / static_cast<double> (g);
    const std::int64_t C = channels;
    // The scale is held in 1/32768 units; for example, 0.5 gives 16384.
    const auto fixedScale = static_cast<std::int64_t> (scale * 32768.0f);

    // The coefficient is values plus differences × fraction / 128, in integers. Each product is
    // shifted down 8 bits, and the sum a further 7 before scaling. A coefficient of 32767 at scale
    // 1 therefore gives about s × 32767 / 32768 for sample s.
    const auto product = [this] (std::int64_t h, std::int16_t sample) {
        const auto index = static_cast<std::size_t> (h >> 7);
        const std::int64_t c = ((std::int64_t (differences[index]) * (h & 127)) >> 7) + values[index];
        return (c * sample) >> 8;
    };

    for (std::int64_t channel = 0; channel < C; ++channel)
    {
        const std::int16_t* samples = interleaved + channel;
        std::int16_t* output = interleavedOutput + channel;
        double time = startTime;
        for (int k = 0; k < numOutputs; ++k)
        {
            const auto T = static_cast<std::int64_t> (time * 32768.0);
            const std::int64_t frame = T >> 15;
            const std::int64_t phase = T & 32767;

            std::int64_t left = 0;
            std::int64_t h = (phase * step) >> 15;
            for (std::int64_t p = frame; h < end; --p, h += step)
                left += product (h, samples[p * C]);

            std::int64_t right = 0;
            const std::int64_t mirrored = (32768 - phase) & 32767;
            h = ((mirrored * step) >> 15) + (mirrored == 0 ? step : 0);
            for (std::int64_t p = frame + 1; h < end - 128; ++p, h += step)
                right += product (h, samples[p * C]);

            // Saturate rather than wrap: a wrapped 16-bit sample is a full-scale click.
            const std::int64_t value = (((left + right) >> 7) * fixedScale) >> 15;
            output[std::int64_t (k) * C] = static_cast<std::int16_t> (std::clamp<std::int64_t> (value, -32768, 32767));
            time += timeStep;
        }
    }
}

//==============================================================================
int createResampleCore (CResampleBase** core, int interpolatorLength, int maxInputFrames, int numChannels,
                        int sampleType, int /*flag*/)
{
    // VectorLib is set up on every call, before the arguments are checked.
    VectorLib::setup (VectorLib::Level::best);
    if (core == nullptr)
        return Status::invalidArgument;
    *core = nullptr;
    if (interpolatorLength < 1 || interpolatorLength > 120)
        return Status::invalidArgument;
    if (sampleType != SampleType::floatSamples && sampleType != SampleType::int16Samples)
        return Status::invalidArgument;

    // The buffer's two rooms must be countable in 32-bit sample counts.
    if (!CResampleBase::roomsFit (interpolatorLength, maxInputFrames, numChannels))
        return Status::invalidArgument;

    CResampleBase* created = nullptr;
    if (sampleType == SampleType::floatSamples)
    {
        // The object lives in VectorLib memory with its type's alignment and is built by placement
        // new, so destroyResampleCore ends it rather than delete.
        void* memory = VectorLib::allocate (sizeof (CResampleFloat), alignof (CResampleFloat));
        if (memory == nullptr)
            return Status::outOfMemory;
        created = new (memory) CResampleFloat (interpolatorLength, maxInputFrames, numChannels);
    }
    else
    {
        void* memory = VectorLib::allocate (sizeof (CResampleInt), alignof (CResampleInt));
        if (memory == nullptr)
            return Status::outOfMemory;
        created = new (memory) CResampleInt (interpolatorLength, maxInputFrames, numChannels);
    }

    int status = Status::ok;
    try
    {
        // If init throws, the object is destroyed and the exception passed on; an error status
        // destroys it as well. The caller receives either an initialized core or null.
        status = created->init();
    }
    catch (...)
    {
        destroyResampleCore (&created);
        throw;
    }
    if (status != Status::ok)
    {
        destroyResampleCore (&created);
        return status;
    }
    *core = created;
    return Status::ok;
}

void destroyResampleCore (CResampleBase** core)
{
    // A null pointer or a null core does nothing. Otherwise the caller's pointer is cleared first,
    // and the destructor runs through the base pointer before the memory is freed, matching
    // createResampleCore.
    if (core == nullptr || *core == nullptr)
        return;
    CResampleBase* doomed = *core;
    *core = nullptr;
    doomed->~CResampleBase();
    VectorLib::free (doomed);
}

} // namespace Resample
} // namespace vantor

/*
 * Runs a speech detector entirely inside one block of caller memory. speechEngineQueryMemorySize
 * gives the size for a rate and maximum block. speechEngineInit lays out the state header,
 * trackers, resampler, frame buffers and FIFO in that block and resets them. speechEngineProcess
 * then queues scaled input and runs one analysis frame each time enough samples are waiting. Every
 * frame feeds the feature trackers; after a warm-up, every eighth frame turns seven features into
 * a classifier decision that is returned until the next one.
 */
#include "metering/SpeechEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__) && defined(__GNUC__) && !(defined(KESTRA_SPEECH_SSE) && KESTRA_SPEECH_SSE == 0)
#include <emmintrin.h>
// The SSE paths need SSE2 and a GCC-compatible compiler; setting KESTRA_SPEECH_SSE to 0 turns them
// off.
#define KESTRA_SPEECH_ENGINE_SSE 1
#else
#define KESTRA_SPEECH_ENGINE_SSE 0
#endif

namespace vantor::Metering
{
namespace
{
// Describes how input at one rate is brought to frames at the native rate: the ratio, the filter,
// and the input samples and ring slots per frame.
struct RateRow
{
    int32_t sampleRate;
    int32_t up;
    int32_t down;
    int32_t filterLength;
    int32_t inputsPerFrame;
    int32_t ringSize;
    const float* coefficients;
};

// One tap of 1.0, so the only row passes samples through unchanged.
const float unitTap[1] = {1.0f};

// Only the native rate: input at any other rate is converted by the caller's resampler.
const RateRow rateTable[] = {
    {16000, 1, 1, 1, speechFrameSize, 1, unitTap},
};

const RateRow* findRate (int32_t sampleRate)
{
    // Any rate not in the table gives null, which callers treat as unsupported.
    for (const RateRow& row : rateTable)
        if (row.sampleRate == sampleRate)
            return &row;
    return nullptr;
}

// Keeps the state's size in 32-bit range so every count and position fits its field.
constexpr uint32_t largestBlockSize = 1u << 24;

std::size_t alignUp (std::size_t offset, std::size_t alignment)
{
    // Rounds up to a multiple of alignment, which must not be 0: 13 with 8 gives 16, and 16 stays
    // 16.
    return (offset + alignment - 1) / alignment * alignment;
}

struct Layout
{
    std::size_t spectralSlope, classifier, energyPeriodicity, energyDip, variancePeriodicity, spectralFlux,
        zeroCrossingMedian, zeroCrossingSkew, resampler, ring, scaledInput, inputFrame, frame, fifo, total;
    int32_t fifoCapacity;
};

Layout makeLayout (const RateRow& row, uint32_t maximumBlockSize)
{
    // Parts follow the state header at rising offsets, each aligned for its type. speechEngineInit
    // places them at these same offsets, so both depend on this one order.
    Layout l{};
    std::size_t at = sizeof (SpeechEngineState);
    auto place = [&at] (std::size_t bytes, std::size_t alignment)
    {
        at = alignUp (at, alignment);
        const std::size_t where = at;
        at += bytes;
        return where;
    };
    l.spectralSlope = place (sizeof (spectralSlopeTracker), alignof (spectralSlopeTracker));
    l.classifier = place (sizeof (stumpClassifier), alignof (stumpClassifier));
    l.energyPeriodicity = place (sizeof (energyPeriodicityTracker), alignof (energyPeriodicityTracker));
    l.energyDip = place (sizeof (energyDipTracker), alignof (energyDipTracker));
    l.variancePeriodicity = place (sizeof (variancePeriodicityTracker), alignof (variancePeriodicityTracker));
    l.spectralFlux = place (sizeof (spectralFluxTracker), alignof (spectralFluxTracker));
    l.zeroCrossingMedian = place (sizeof (zeroCrossingMedianTracker), alignof (zeroCrossingMedianTracker));
    l.zeroCrossingSkew = place (sizeof (zeroCrossingSkewTracker), alignof (zeroCrossingSkewTracker));
    l.resampler = place (sizeof (SpeechEngineResampler), alignof (SpeechEngineResampler));
    l.ring = place ((std::size_t)row.ringSize * sizeof (float), alignof (float));
    // Input is scaled straight into the queue and a frame is measured where it was taken: the
    // scaled-input and frame blocks stay so that the size callers are given does not change.
    l.scaledInput = place ((std::size_t)maximumBlockSize * sizeof (float), alignof (float));
    l.inputFrame = place ((std::size_t)row.inputsPerFrame * sizeof (float), alignof (float));
    l.frame = place ((std::size_t)speechFrameSize * sizeof (float), alignof (float));
    // Twice the larger of one frame and one block. After the frame loop, fewer than a frame's
    // samples remain (with pending at 0, as init leaves it), and one piece adds at most a block.
    // The queue therefore stays below capacity, where filled() would read a full queue as empty.
    l.fifoCapacity = 2 * std::max<int32_t> (row.inputsPerFrame, (int32_t)maximumBlockSize);
    // The FIFO header is followed directly by its capacity of floats.
    l.fifo = place (sizeof (SpeechEngineFifo) + (std::size_t)l.fifoCapacity * sizeof (float),
                    alignof (SpeechEngineFifo));
    l.total = at;
    return l;
}

// Starts the lifetime of a T at the offset (all parts are trivial, so this costs nothing).
template <typename T> T* at (void* memory, std::size_t offset)
{
    // This default-initialises rather than value-initialises; init sets the parts' values
    // afterwards.
    return new (static_cast<char*> (memory) + offset) T;
}

// The largest magnitude, NaNs passed over (as std::max passes them); its order does not matter.
float largestMagnitude (const float* x, int32_t n)
{
    // Starts at 0, so no samples give 0.
    float largest = 0.0f;
    int32_t i = 0;
#if KESTRA_SPEECH_ENGINE_SSE
    const __m128 signBit = _mm_set1_ps (-0.0f);
    __m128 lanes = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
        lanes = _mm_max_ps (_mm_andnot_ps (signBit, _mm_loadu_ps (x + i)), lanes);
    float each[4];
    _mm_storeu_ps (each, lanes);
    for (float v : each)
        largest = std::max (largest, v);
#endif
    for (; i < n; ++i)
        largest = std::max (largest, std::fabs (x[i]));
    return largest;
}

void scale (const float* samples, float* scaled, int32_t n)
{
    int32_t i = 0;
#if KESTRA_SPEECH_ENGINE_SSE
    // Scales to the 16-bit sample range: 1.0 becomes 32768.
    const __m128 factor = _mm_set1_ps (32768.0f);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (scaled + i, _mm_mul_ps (_mm_loadu_ps (samples + i), factor));
#endif
    for (; i < n; ++i)
        scaled[i] = samples[i] * 32768.0f;
}

void runFrame (SpeechEngineState& s, int32_t n)
{
    // Takes the next n queued samples, in order, into the frame buffer.
    s.fifo->remove (s.inputFrame, n);

    // Below one step of 16-bit audio is treated as digital silence.
    if (largestMagnitude (s.inputFrame, n) < 1.0f)
        std::fill (s.inputFrame, s.inputFrame + n, 0.0f);

    // The frame is measured where its samples were taken (a whole frame at the native rate).
    const float* frame = s.inputFrame;

    // The sums several trackers share are taken once; the trackers are independent of each
    // other, so each gets its values as its own update would have made them.
    speechFrameMeasures m;
    // Fills the per-frame sums: half-frame spectra, sums and peaks, plus energy and variance per
    // quarter.
    speechMeasureFrame (frame, m);
    s.spectralSlope->update (frame, m.halfMagnitudes[0], m.halfSum[0], m.halfPeak[0]);
    s.spectralSlope->update (frame + speechHalfFrameSize, m.halfMagnitudes[1], m.halfSum[1], m.halfPeak[1]);
    for (int q = 0; q < 4; ++q)
    {
        s.energyPeriodicity->record (m.energy[q]);
        s.energyDip->record (m.energy[q]);
        s.variancePeriodicity->record (m.variance[q]);
    }
    s.spectralFlux->update (frame, std::max (m.halfPeak[0], m.halfPeak[1]));

    // Both zero-crossing trackers count the same samples; while their sign states agree (they
    // start equal) one count serves both.
    for (int q = 0; q < 4; ++q)
    {
        const float* subBlock = frame + q * speechSubBlockSize;
        const int32_t stateBefore = s.zeroCrossingMedian->negativeState;
        const float crossings = speechZeroCrossings (subBlock, s.zeroCrossingMedian->negativeState);
        s.zeroCrossingMedian->record (crossings);
        // If the skew tracker's sign state matched the median tracker's before counting, its own
        // count would be the same. It then takes over the new state and the shared count;
        // otherwise it counts the sub-block itself.
        if (s.zeroCrossingSkew->negativeState == stateBefore)
        {
            s.zeroCrossingSkew->negativeState = s.zeroCrossingMedian->negativeState;
            s.zeroCrossingSkew->record (crossings);
        }
        else
            s.zeroCrossingSkew->update (subBlock);
    }

    // frameCounter starts at −24, so the first decision comes after 32 frames and each later one
    // after 8 more.
    if (++s.frameCounter == 8)
    {
        // The classifier sees the features in this fixed order.
        s.features[0] = s.spectralFlux->feature();
        s.features[1] = s.spectralSlope->feature();
        s.features[2] = s.energyDip->feature();
        s.features[3] = s.zeroCrossingSkew->feature();
        s.features[4] = s.zeroCrossingMedian->feature();
        s.features[5] = s.variancePeriodicity->feature();
        s.features[6] = s.energyPeriodicity->feature();
        s.latestDecision = s.classifier->decide (s.features);
        s.frameCounter = 0;
    }
}
} // namespace

int32_t SpeechEngineFifo::filled() const
{
    // C++ % keeps the dividend's sign, so a wrapped write position needs correcting: capacity 10,
    // write 2 and read 7 give −5, then 5.
    const int32_t count = (writePosition - readPosition) % capacity;
    return count < 0 ? count + capacity : count;
}

void SpeechEngineFifo::appendScaled (const float* values, int32_t count)
{
    float* buffer = data();
    // Writes up to the end of the buffer, then the rest from its start. With capacity 10, write
    // position 8 and 5 values, 2 go to slots 8 and 9 and 3 to slots 0 to 2, leaving the write
    // position at 3.
    const int32_t first = std::min (count, capacity - writePosition);
    scale (values, buffer + writePosition, first);
    scale (values + first, buffer, count - first);
    writePosition = (writePosition + count) % capacity;
}

void SpeechEngineFifo::remove (float* values, int32_t count)
{
    const float* buffer = data();
    // Reads in the same two parts that appendScaled writes.
    const int32_t first = std::min (count, capacity - readPosition);
    std::copy (buffer + readPosition, buffer + readPosition + first, values);
    std::copy (buffer, buffer + (count - first), values + first);
    readPosition = (readPosition + count) % capacity;
}

std::size_t speechEngineQueryMemorySize (int32_t sampleRate, uint32_t maximumBlockSize)
{
    const RateRow* row = findRate (sampleRate);
    // A return of 0 means refused: an unknown rate, a zero maximum block, or one above 2^24.
    if (row == nullptr || maximumBlockSize == 0 || maximumBlockSize > largestBlockSize)
        return 0;
    return makeLayout (*row, maximumBlockSize).total;
}

int32_t speechEngineInit (void* memory, std::size_t size, int32_t sampleRate, uint32_t maximumBlockSize)
{
    const std::size_t required = speechEngineQueryMemorySize (sampleRate, maximumBlockSize);
    // The header must start aligned for SpeechEngineState, since it is constructed in place.
    if (memory == nullptr || required == 0 || size < required ||
        reinterpret_cast<std::uintptr_t> (memory) % alignof (SpeechEngineState) != 0)
        return speechEngineInvalidArgument;

    // Cannot be null here, because a non-zero required size means the rate was found.
    const RateRow& row = *findRate (sampleRate);
    const Layout l = makeLayout (row, maximumBlockSize);
    SpeechEngineState& s = *new (memory) SpeechEngineState{};
    s.spectralSlope = at<spectralSlopeTracker> (memory, l.spectralSlope);
    s.classifier = at<stumpClassifier> (memory, l.classifier);
    s.energyPeriodicity = at<energyPeriodicityTracker> (memory, l.energyPeriodicity);
    s.energyDip = at<energyDipTracker> (memory, l.energyDip);
    s.variancePeriodicity = at<variancePeriodicityTracker> (memory, l.variancePeriodicity);
    s.spectralFlux = at<spectralFluxTracker> (memory, l.spectralFlux);
    s.zeroCrossingMedian = at<zeroCrossingMedianTracker> (memory, l.zeroCrossingMedian);
    s.zeroCrossingSkew = at<zeroCrossingSkewTracker> (memory, l.zeroCrossingSkew);
    s.resampler = at<SpeechEngineResampler> (memory, l.resampler);
    s.scaledInput = at<float> (memory, l.scaledInput);
    s.inputFrame = at<float> (memory, l.inputFrame);
    s.frame = at<float> (memory, l.frame);
    s.fifo = at<SpeechEngineFifo> (memory, l.fifo);

    // Keeps the one-time table set-up off the processing path.
    speechPrepareTables();
    s.spectralSlope->init();
    s.classifier->init();
    s.energyPeriodicity->init();
    s.energyDip->init();
    s.variancePeriodicity->init();
    s.spectralFlux->init();
    s.zeroCrossingMedian->init();
    s.zeroCrossingSkew->init();

    SpeechEngineResampler& r = *s.resampler;
    r.up = row.up;
    r.down = row.down;
    r.outputsPerFrame = speechFrameSize;
    r.inputsPerFrame = row.inputsPerFrame;
    r.filterLength = row.filterLength;
    r.ringSize = row.ringSize;
    // With the only row's single-slot ring, the mask is 0.
    r.ringMask = row.ringSize - 1;
    r.phase = 0;
    r.writePosition = 0;
    r.pending = 0;
    r.coefficients = row.coefficients;
    r.ring = at<float> (memory, l.ring);
    std::fill (r.ring, r.ring + row.ringSize, 0.0f);
    r.heldSample = 0.0f;
    r.primed = 0;

    s.sampleRate = sampleRate;
    s.fifo->capacity = l.fifoCapacity;
    s.fifo->readPosition = 0;
    s.fifo->writePosition = 0;
    std::fill (s.fifo->data(), s.fifo->data() + l.fifoCapacity, 0.0f);
    s.frameCounter = -24;
    // Until the first decision, process returns this.
    s.latestDecision = speechEngineNoDecision;
    s.maximumBlockSize = maximumBlockSize;
    return speechEngineOk;
}

int32_t speechEngineProcess (void* memory, const float* samples, uint32_t count)
{
    if (memory == nullptr)
        return speechEngineNoDecision;
    SpeechEngineState& s = *static_cast<SpeechEngineState*> (memory);
    if (samples == nullptr)
        return s.latestDecision;

    // The buffers hold one maximum block; a longer call is taken in pieces rather than overrun them.
    while (count > 0)
    {
        // Example: 10000 samples with a maximum block of 4096 are taken as 4096, 4096 and 1808.
        const int32_t piece = (int32_t)std::min (count, s.maximumBlockSize);
        s.fifo->appendScaled (samples, piece);

        // Frames run while a whole frame's samples are queued; n is recomputed from pending each
        // time.
        for (int32_t n = s.resampler->inputsPerFrame - s.resampler->pending; s.fifo->filled() >= n;
             n = s.resampler->inputsPerFrame - s.resampler->pending)
            runFrame (s, n);

        samples += piece;
        count -= (uint32_t)piece;
    }
    return s.latestDecision;
}
} // namespace vantor::Metering

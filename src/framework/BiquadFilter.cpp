/*
 * Runs one second-order section in transposed direct form II over float blocks. It also runs two
 * sections in series, either on one channel through SeriesRun or on up to four channels side by
 * side in vector lanes through processLanes. Coefficients arrive as runtime parameters and are
 * divided by a0 in changeCoefficients, with a1 and a2 stored negated so that every update is a
 * sum. Every path adds each filter's own noise table at index i & 511, keeps the state in locals
 * during the block and writes it back at the end. Every path also repeats the per-sample
 * arithmetic of process in the same order.
 */
#include "framework/BiquadFilter.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vantor
{
namespace
{
// The noise table is drawn from 15-bit random numbers (0 to 32767). The C library's rand has another
// range on some platforms, and drawing from it would disturb the host's own sequence, so the filters
// share a small generator of their own: the classic linear congruential one, shifted to 15 bits.
std::atomic<std::uint32_t> randomState{1};

// Advances the shared state by one step in a compare-and-swap loop, so constructors running at
// once each take a distinct step. A failed exchange reloads current and the step is recomputed
// from it. Bits 16 to 30 of the new state form the result, from 0 to 32767.
std::int32_t nextRandom15() noexcept
{
    std::uint32_t current = randomState.load (std::memory_order_relaxed);
    std::uint32_t next = 0;
    do
        next = current * 214013u + 2531011u;
    while (!randomState.compare_exchange_weak (current, next, std::memory_order_relaxed));
    return static_cast<std::int32_t> ((next >> 16) & 0x7fffu);
}

// Error texts that changeCoefficients and changeDelayContent add to a CheckResult.
const char* const orderMessage = "filter order of coefficients must match the biquad filter order";
const char* const feedbackSizeMessage = "size of feedback coefficients must be greater than 0";
const char* const firstFeedbackMessage = "first feedback coefficient must not be 0";
const char* const delayContentSizeMessage = "size of delay content must match the filter order";
} // namespace

// Each accessor returns one function-local static built on its first call, so every filter
// registers and compares against the same declaration object.
const Parameter<ReferenceWrapper<const Filter::Coefficients>>& BiquadFilter::coefficients()
{
    static const Parameter<ReferenceWrapper<const Filter::Coefficients>> declaration ("coefficients");
    return declaration;
}

const Parameter<ReferenceWrapper<const Vector<float>>>& BiquadFilter::delayContent()
{
    static const Parameter<ReferenceWrapper<const Vector<float>>> declaration ("delayContent");
    return declaration;
}

const Parameter<ReferenceWrapper<const Vector<float>>>& BiquadFilter::delayContentOutput()
{
    static const Parameter<ReferenceWrapper<const Vector<float>>> declaration ("delayContent");
    return declaration;
}

// delayContentView is built on the state array and order; getAuxOutputValue hands out a reference
// to this vector.
BiquadFilter::BiquadFilter (std::string instanceName)
    : Algorithm ("BiquadFilter", std::move (instanceName)), delayContentView (state, order, false)
{
    // Each entry is the sum of two draws, centred: r1 + r2 - 32767 runs from -32767 to 32767 with
    // a triangular spread, so entries lie in [-1e-20, 1e-20]. For example, r1 = 100 and r2 = 32767
    // give 100 / 32767 * 1e-20, about 3.05e-23. Each filter draws its own 512 entries, so two
    // stages in series add different noise.
    const float scale = 1e-20f;
    for (float& entry : antiDenormal)
    {
        const std::int32_t r1 = nextRandom15();
        const std::int32_t r2 = nextRandom15();
        entry = static_cast<float> (r1 - 32767 + r2) / 32767.0f * scale;
    }
    // The declarations registered here carry the names that checkParameterChange and
    // getAuxOutputValue compare against.
    addRuntimeParameter (coefficients());
    addRuntimeParameter (delayContent());
    addAuxOutput (delayContentOutput());
}

CheckResult BiquadFilter::canProcess (const Vector<float>& input, const Vector<float>& output) const
{
    // Only the lengths are checked; process also limits itself to the shorter of the two.
    if (output.getSize() != input.getSize())
        return CheckResult (false, "input and output must have the same length");
    return CheckResult (true);
}

void BiquadFilter::process (const Vector<float>& input, Vector<float>& output)
{
    // n is the shorter length, so vectors that canProcess would reject are still never read or
    // written past their ends.
    const std::int32_t n = input.getSize() < output.getSize() ? input.getSize() : output.getSize();
    const float* in = input.getData();
    float* out = output.getData();
    // Coefficients and state are copied into locals for the loop; the state is written back only
    // after the last sample.
    const float b0 = feedForward[0], b1 = feedForward[1], b2 = feedForward[2];
    const float a1 = feedBack[1], a2 = feedBack[2];
    float s1 = state[0], s2 = state[1];
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The noise index wraps with i & 511 because the table size is a power of two. It restarts
        // at 0 in every block, so each block adds the same noise sequence from its start.
        const float x = in[i] + antiDenormal[i & (antiDenormalTableSize - 1)];
        // y = b0 x + s1. Then s1 becomes b1 x + s2 + a1 y and s2 becomes b2 x + a2 y, where a1 and
        // a2 are already negated.
        const float y = b0 * x + s1;
        out[i] = y;
        // nextS2 is held aside because the s1 update still needs the old s2. The grouping (b1 x +
        // s2) + a1 y is the order that every series path repeats.
        const float nextS2 = a2 * y + b2 * x;
        s1 = (b1 * x + s2) + a1 * y;
        s2 = nextS2;
    }
    state[0] = s1;
    state[1] = s2;
}

/** The two stages of one channel in registers; step is the arithmetic of process, stage after stage. */
struct BiquadFilter::SeriesRun
{
    // Both stages' coefficients and states are copied into members so the loop works on values
    // rather than through the filters; nothing reaches the filters until finish.
    SeriesRun (BiquadFilter& firstStage, BiquadFilter& secondStage) noexcept
        : first (firstStage), second (secondStage), noiseA (firstStage.antiDenormal),
          noiseB (secondStage.antiDenormal), b0A (firstStage.feedForward[0]), b1A (firstStage.feedForward[1]),
          b2A (firstStage.feedForward[2]), a1A (firstStage.feedBack[1]), a2A (firstStage.feedBack[2]),
          b0B (secondStage.feedForward[0]), b1B (secondStage.feedForward[1]),
          b2B (secondStage.feedForward[2]), a1B (secondStage.feedBack[1]), a2B (secondStage.feedBack[2]),
          s1A (firstStage.state[0]), s2A (firstStage.state[1]), s1B (secondStage.state[0]),
          s2B (secondStage.state[1])
    {
    }

    inline float step (float input, std::int32_t i) noexcept
    {
        // Both stages read the same index k of their own tables, as two process calls over the
        // same block would.
        const std::int32_t k = i & (antiDenormalTableSize - 1);
        const float xA = input + noiseA[k];
        const float yA = b0A * xA + s1A;
        const float nextS2A = a2A * yA + b2A * xA;
        s1A = (b1A * xA + s2A) + a1A * yA;
        s2A = nextS2A;

        // The second stage's input is the first stage's output plus the second stage's own noise,
        // exactly what process on the second filter would add to an intermediate block.
        const float xB = yA + noiseB[k];
        const float yB = b0B * xB + s1B;
        const float nextS2B = a2B * yB + b2B * xB;
        s1B = (b1B * xB + s2B) + a1B * yB;
        s2B = nextS2B;
        return yB;
    }

    // Must follow the last step: it writes the four states back and marks both filters processed.
    // Without it the output stands, but the filters keep their old state.
    void finish() noexcept
    {
        first.state[0] = s1A;
        first.state[1] = s2A;
        second.state[0] = s1B;
        second.state[1] = s2B;
        first.setProcessed (true);
        second.setProcessed (true);
    }

    BiquadFilter& first;
    BiquadFilter& second;
    const float* noiseA;
    const float* noiseB;
    const float b0A, b1A, b2A, a1A, a2A;
    const float b0B, b1B, b2B, a1B, a2B;
    float s1A, s2A, s1B, s2B;
};

void BiquadFilter::processInSeries (BiquadFilter& first, BiquadFilter& second, const Vector<float>& input,
                                    Vector<float>& output)
{
    // The recursion of each stage is bound by latency, so running both in one loop lets the second
    // stage fill the first one's stalls. The arithmetic per sample is exactly that of process.
    const std::int32_t n = input.getSize() < output.getSize() ? input.getSize() : output.getSize();
    const float* in = input.getData();
    float* out = output.getData();
    // As in process, the sample count is the shorter vector length, and the run is closed with
    // finish after the loop.
    SeriesRun run (first, second);
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = run.step (in[i], i);
    run.finish();
}

namespace
{
// Four channels side by side; every lane does exactly the scalar float arithmetic of its own channel.
using Lanes = float __attribute__ ((vector_size (16)));
constexpr int laneCount = 4;

/** Four rows of four become four columns: element j of row l moves to element l of row j. */
inline __attribute__ ((always_inline)) void transpose (Lanes (&rows)[laneCount]) noexcept
{
#if defined(__SSE__)
    // _MM_TRANSPOSE4_PS performs the 4x4 transpose in registers.
    __m128 r0 = rows[0], r1 = rows[1], r2 = rows[2], r3 = rows[3];
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    rows[0] = r0;
    rows[1] = r1;
    rows[2] = r2;
    rows[3] = r3;
#else
    // The rows are copied first so that writing rows[j] cannot change values still to be read.
    const Lanes r0 = rows[0], r1 = rows[1], r2 = rows[2], r3 = rows[3];
    for (int j = 0; j < laneCount; ++j)
        rows[j] = Lanes{r0[j], r1[j], r2[j], r3[j]};
#endif
}
} // namespace

// count is how many lanes carry real channels, while the vector arithmetic always runs on all four
// lanes. Grouped samples come first, then a tail of at most three samples. Only the first count
// lanes are stored and written back to their filters.
template <int count> void BiquadFilter::processLanes (const SeriesChannel* channels, std::int32_t numSamples)
{
    static_assert (count >= 1 && count <= laneCount, "a pass takes one to four channels");
    // Lanes without a channel repeat the first one; their results are dropped.
    auto lane = [channels] (int l) -> const SeriesChannel& { return channels[l < count ? l : 0]; };
    // Builds one vector from a per-channel getter: lane l takes channel l, or channel 0 for a
    // filler lane.
    auto gather = [&lane] (auto get) {
        return Lanes{get (lane (0)), get (lane (1)), get (lane (2)), get (lane (3))};
    };
    const Lanes b0A = gather ([] (const SeriesChannel& c) { return c.first->feedForward[0]; });
    const Lanes b1A = gather ([] (const SeriesChannel& c) { return c.first->feedForward[1]; });
    const Lanes b2A = gather ([] (const SeriesChannel& c) { return c.first->feedForward[2]; });
    const Lanes a1A = gather ([] (const SeriesChannel& c) { return c.first->feedBack[1]; });
    const Lanes a2A = gather ([] (const SeriesChannel& c) { return c.first->feedBack[2]; });
    const Lanes b0B = gather ([] (const SeriesChannel& c) { return c.second->feedForward[0]; });
    const Lanes b1B = gather ([] (const SeriesChannel& c) { return c.second->feedForward[1]; });
    const Lanes b2B = gather ([] (const SeriesChannel& c) { return c.second->feedForward[2]; });
    const Lanes a1B = gather ([] (const SeriesChannel& c) { return c.second->feedBack[1]; });
    const Lanes a2B = gather ([] (const SeriesChannel& c) { return c.second->feedBack[2]; });
    // Filler lanes start from channel 0's state and evolve a separate copy of it; that copy is
    // never written back, so channel 0 keeps only its own lane's result.
    Lanes s1A = gather ([] (const SeriesChannel& c) { return c.first->state[0]; });
    Lanes s2A = gather ([] (const SeriesChannel& c) { return c.first->state[1]; });
    Lanes s1B = gather ([] (const SeriesChannel& c) { return c.second->state[0]; });
    Lanes s2B = gather ([] (const SeriesChannel& c) { return c.second->state[1]; });

    const float* in[laneCount];
    float* out[laneCount];
    const float* noiseA[laneCount];
    const float* noiseB[laneCount];
    // Filler lanes point at channel 0's buffers but only read from them, since every store below
    // stops at count.
    for (int l = 0; l < laneCount; ++l)
    {
        in[l] = lane (l).input;
        out[l] = lane (l).output;
        noiseA[l] = lane (l).first->antiDenormal;
        noiseB[l] = lane (l).second->antiDenormal;
    }

    // The arithmetic of one sample in every lane: the scalar step of SeriesRun, stage after stage.
    auto step = [&] (Lanes x, Lanes nA, Lanes nB) -> Lanes
    {
        // Each lane sees only its own channel's values, so its sums round exactly as the scalar
        // step would.
        const Lanes xA = x + nA;
        const Lanes yA = b0A * xA + s1A;
        const Lanes nextS2A = a2A * yA + b2A * xA;
        s1A = (b1A * xA + s2A) + a1A * yA;
        s2A = nextS2A;

        const Lanes xB = yA + nB;
        const Lanes yB = b0B * xB + s1B;
        const Lanes nextS2B = a2B * yB + b2B * xB;
        s1B = (b1B * xB + s2B) + a1B * yB;
        s2B = nextS2B;
        return yB;
    };

    // Whole groups of four samples: the samples are loaded four at a time per channel and turned into
    // one vector per sample, and the noise of a sample is one load from tables laid out the same way,
    // so that the loop is left with little more than the recursions. Inputs of a group are read before
    // its outputs are written, so a channel may filter in place.
    constexpr std::int32_t groupSize = 4;
    // numGrouped rounds down to a multiple of four: for example, 10 samples give 8 grouped samples
    // and a tail of 2.
    const std::int32_t numGrouped = numSamples - numSamples % groupSize;
    // Only as much of the noise is transposed as the grouped samples reach, at most 512 entries.
    // Because k = i & 511 is a multiple of four, k + j stays below tableLength in the group loop.
    const std::int32_t tableLength = numGrouped < antiDenormalTableSize ? numGrouped : antiDenormalTableSize;
    Lanes tableA[antiDenormalTableSize];
    Lanes tableB[antiDenormalTableSize];
    // For each four table positions, the four lanes' runs of noise are loaded and transposed, so
    // tableA[k + j] holds the noise of sample k + j for all four lanes.
    for (std::int32_t k = 0; k < tableLength; k += groupSize)
    {
        Lanes a[laneCount], b[laneCount];
#pragma GCC unroll 4
        for (int l = 0; l < laneCount; ++l)
        {
            // memcpy loads four floats without assuming vector alignment of the source.
            std::memcpy (&a[l], noiseA[l] + k, sizeof (Lanes));
            std::memcpy (&b[l], noiseB[l] + k, sizeof (Lanes));
        }
        transpose (a);
        transpose (b);
#pragma GCC unroll 4
        for (int j = 0; j < groupSize; ++j)
        {
            tableA[k + j] = a[j];
            tableB[k + j] = b[j];
        }
    }

    std::int32_t i = 0;
    for (; i < numGrouped; i += groupSize)
    {
        // i is a multiple of four, so k is too, and k + 3 never wraps past 511 inside one group.
        const std::int32_t k = i & (antiDenormalTableSize - 1);
        Lanes x[laneCount];
#pragma GCC unroll 4
        // Each lane's four consecutive samples are loaded and then transposed, so x[j] holds
        // sample i + j of every lane.
        for (int l = 0; l < laneCount; ++l)
            std::memcpy (&x[l], in[l] + i, sizeof (Lanes));
        transpose (x);
        Lanes y[groupSize];
#pragma GCC unroll 4
        // The samples of a group go through step in time order, j = 0 to 3, so each recursion sees
        // its samples in sequence.
        for (int j = 0; j < groupSize; ++j)
            y[j] = step (x[j], tableA[k + j], tableB[k + j]);
        // Outputs are turned back into one row per lane and stored as four consecutive floats per
        // channel, only for the real lanes.
        transpose (y);
#pragma GCC unroll 4
        for (int l = 0; l < count; ++l)
            std::memcpy (out[l] + i, &y[l], sizeof (Lanes));
    }

    // The tail reads noise straight from each filter's table at the same index k that process
    // would use.
    for (; i < numSamples; ++i)
    {
        const std::int32_t k = i & (antiDenormalTableSize - 1);
        const Lanes x{in[0][i], in[1][i], in[2][i], in[3][i]};
        const Lanes yB = step (x, Lanes{noiseA[0][k], noiseA[1][k], noiseA[2][k], noiseA[3][k]},
                               Lanes{noiseB[0][k], noiseB[1][k], noiseB[2][k], noiseB[3][k]});
        for (int l = 0; l < count; ++l)
            out[l][i] = yB[l];
    }

    // Only real channels get their states back and are marked processed.
    for (int l = 0; l < count; ++l)
    {
        BiquadFilter& first = *channels[l].first;
        BiquadFilter& second = *channels[l].second;
        first.state[0] = s1A[l];
        first.state[1] = s2A[l];
        second.state[0] = s1B[l];
        second.state[1] = s2B[l];
        first.setProcessed (true);
        second.setProcessed (true);
    }
}

void BiquadFilter::processInSeriesMulti (const SeriesChannel* channels, std::int32_t numChannels,
                                         std::int32_t numSamples)
{
    // Channels are taken four at a time. A remainder of two or three goes through processLanes
    // with that count, and a single leftover channel goes through the scalar SeriesRun. For
    // example, 7 channels run as a pass of 4 and a pass of 3, and 5 as a pass of 4 and one scalar
    // run; 0 channels run nothing.
    for (std::int32_t c = 0; c < numChannels; c += laneCount)
    {
        switch (numChannels - c)
        {
        case 1:
        {
            SeriesRun run (*channels[c].first, *channels[c].second);
            // numSamples is taken as the length of both buffers of the channel.
            for (std::int32_t i = 0; i < numSamples; ++i)
                channels[c].output[i] = run.step (channels[c].input[i], i);
            run.finish();
            break;
        }
        case 2:
            processLanes<2> (channels + c, numSamples);
            break;
        case 3:
            processLanes<3> (channels + c, numSamples);
            break;
        default:
            processLanes<4> (channels + c, numSamples);
            break;
        }
    }
}

CheckResultAndFlag BiquadFilter::checkParameterChange (const std::string& name, const any& value)
{
    if (name == coefficients().getName())
        return changeCoefficients (value);
    if (name == delayContent().getName())
        return changeDelayContent (value);
    // Names other than the two runtime parameters are accepted without any change.
    return CheckResultAndFlag (true);
}

CheckResultAndFlag BiquadFilter::changeCoefficients (const any& value)
{
    // any_cast on a pointer gives null when the value holds another type. That case reports the
    // declaration's own check result, and a reference that is not set gets its own message.
    const auto* reference = any_cast<ReferenceWrapper<const Filter::Coefficients>> (&value);
    if (reference == nullptr || !reference->isSet())
        return CheckResultAndFlag (reference == nullptr ? coefficients().check (value)
                                                        : CheckResult (false, "coefficients are not set"));
    const Filter::Coefficients& set = reference->get();

    // All errors are collected before anything is applied, so a rejected set leaves the previous
    // coefficients in place.
    CheckResult result (true);
    if (set.getOrder() != order)
        result.addError (orderMessage);
    if (set.feedBack.getSize() <= 0)
        result.addError (feedbackSizeMessage);
    else if (set.feedBack[0] == 0.0f)
        result.addError (firstFeedbackMessage);
    if (!result.hasMessages())
    {
        // Dividing by a0 and negating a1 and a2: for b = {2, 4, 2} and a = {2, -1, 0.5} the filter
        // keeps ff = {1, 2, 1} and fb = {1, 0.5, -0.25}. Missing trailing entries stay 0, entries
        // past the third are ignored, and fb[0] stays 1.
        const float a0 = set.feedBack[0];
        float ff[3] = {0.0f, 0.0f, 0.0f};
        float fb[3] = {1.0f, 0.0f, 0.0f};
        for (std::int32_t i = 0; i < set.feedForward.getSize() && i < 3; ++i)
            ff[i] = set.feedForward[i] / a0;
        for (std::int32_t i = 1; i < set.feedBack.getSize() && i < 3; ++i)
            fb[i] = -(set.feedBack[i] / a0);
        // The members change only here, after validation, and the state is left as it was.
        for (int i = 0; i < 3; ++i)
        {
            feedForward[i] = ff[i];
            feedBack[i] = fb[i];
        }
    }
    return CheckResultAndFlag (result);
}

CheckResultAndFlag BiquadFilter::changeDelayContent (const any& value)
{
    const auto* reference = any_cast<ReferenceWrapper<const Vector<float>>> (&value);
    if (reference == nullptr || !reference->isSet())
        return CheckResultAndFlag (reference == nullptr ? delayContent().check (value)
                                                        : CheckResult (false, "delay content is not set"));
    const Vector<float>& content = reference->get();
    // The content must hold exactly two values; on a mismatch the state is untouched.
    if (content.getSize() != order)
        return CheckResultAndFlag (CheckResult (false, delayContentSizeMessage));
    state[0] = content[0];
    state[1] = content[1];
    return CheckResultAndFlag (CheckResult (true));
}

any BiquadFilter::getAuxOutputValue (const std::string& name)
{
    if (name == delayContentOutput().getName())
        return any (ReferenceWrapper<const Vector<float>> (delayContentView));
    // Any other name yields an empty any.
    return any();
}

void BiquadFilter::onReset()
{
    // Only the state is cleared; the coefficients and the noise table stay.
    state[0] = 0.0f;
    state[1] = 0.0f;
}

} // namespace vantor

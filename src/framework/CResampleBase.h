#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantor
{
namespace Resample
{

namespace Status
{
constexpr int ok = 0;
constexpr int outOfMemory = 1000001;
constexpr int invalidArgument = 5000003;
} // namespace Status

namespace SampleType
{
constexpr int floatSamples = 0;
constexpr int int16Samples = 1;
} // namespace SampleType

// Band-limited interpolation with a tabulated Kaiser-windowed sinc (one wing, 256 entries per input
// sample, linearly interpolated). When the output rate is lower, the table is read with a smaller step
// so the same filter also removes what would alias. Frames are interleaved, channel count at most the
// one given at construction.
//
// The rooms of the input buffer hold blocks up to the maximum given at construction and history margins
// up to getMaxMargin() frames; process, processBuffered and prefill return -1 (or false) for anything
// beyond them, or for rates that are not positive, instead of touching memory outside the buffer.
class CResampleBase
{
public:
    CResampleBase (int interpolatorLength, int maxInputFrames, int numChannels);

    virtual int process (const void* input, void* output, float inputRate, float outputRate, int numChannels,
                         int numInputFrames) = 0;
    virtual void reset() {}
    virtual bool prefill (const void* samples, int numChannels, int numFrames) = 0;
    virtual int getNumOutputSamples (int numInputFrames, float inputRate, float outputRate) = 0;
    virtual int init() = 0;
    virtual void freeBuffers() = 0;
    virtual ~CResampleBase() = default;
    virtual void buildTable (int numEntries) = 0;

    int getNumInputSamples (int numOutputFrames, float inputRate, float outputRate) const;
    int getNumInputSamplesBuffered (int numOutputFrames, float inputRate, float outputRate) const;
    int getNumPrefillSamples (float inputRate, float outputRate) const;
    void resetWithOffset (double offset, float inputRate, float outputRate);
    int setGain (float gain);
    int processBuffered (const void* input, void* output, float inputRate, float outputRate, int numChannels,
                         int numInputFrames, int numOutputFramesWanted);

    // Whether process can run at these rates within the buffer's rooms.
    bool supportsRates (float inputRate, float outputRate) const;

    int getInterpolatorLength() const { return interpolatorLength; }
    int getTableLength() const { return tableLength; }
    int getHalfWidth() const { return halfWidth; }
    float getCutoff() const { return cutoff; }
    float getGain() const { return gain; }
    int getMargin() const { return margin; }
    int getCarry() const { return carry; }
    double getTimePosition() const { return timePosition; }
    int getNumQueuedFrames() const { return queuedFrames; }
    int getMaxMargin() const { return 500 * halfWidth; }

    // Whether a core of this interpolator length can run at these rates, and whether its buffer for
    // blocks of this size and channel count can be counted in 32-bit sample counts.
    static bool supportsRates (int interpolatorLength, float inputRate, float outputRate);
    static bool roomsFit (int interpolatorLength, int maxInputFrames, int numChannels);

    // Table step per input sample in 1/128 entries for a rate ratio.
    static int tableStep (float ratio);
    // Outputs that a number of steps yields at a rate ratio.
    static int outputsForSteps (int steps, float ratio);

protected:
    // The margin needed for the rates, never less than the current one; -1 for rates that are not
    // positive and finite.
    int marginFor (float inputRate, float outputRate) const;
    void resetState();
    std::int64_t frontRoomSamples() const;
    std::int64_t backRoomSamples() const;

    const int interpolatorLength;
    const int maxInputFrames;
    const int maxChannels;
    const int tableLength;
    const int halfWidth;
    const float cutoff;
    float gain = 0.99f;

    std::int64_t originOffset = 0; // samples from the allocation start to frame 0
    std::int64_t movedBack = 0;
    int margin = 0;
    int writeFrame = 0;
    int readFrame = 0;
    int carry = 0;
    double timePosition = 0.0;
    int creep = 0;
    bool firstCall = true;
    int channels = 1;

    // The arguments and state that getNumOutputSamples depends on, and its last answer.
    struct CountQuestion
    {
        int numInputFrames;
        float inputRate;
        float outputRate;
        int carry;
        int margin;
        bool firstCall;
        bool operator== (const CountQuestion& other) const
        {
            return numInputFrames == other.numInputFrames && inputRate == other.inputRate
                   && outputRate == other.outputRate && carry == other.carry && margin == other.margin
                   && firstCall == other.firstCall;
        }
    };
    std::optional<std::pair<CountQuestion, int>> lastCount;

    void* queue = nullptr;
    int queueCapacitySamples = 0;
    int queuedFrames = 0;
    int sampleBytes = 4;

private:
    virtual void growQueue (int numSamples) = 0;
};

// The shared machinery over one sample type; the kernel and the tables are the type's own.
template <typename Sample>
class CResampleTyped : public CResampleBase
{
public:
    CResampleTyped (int interpolatorLength, int maxInputFrames, int numChannels);
    ~CResampleTyped() override;

    int process (const void* input, void* output, float inputRate, float outputRate, int numChannels,
                 int numInputFrames) override;
    void reset() override;
    bool prefill (const void* samples, int numChannels, int numFrames) override;
    int getNumOutputSamples (int numInputFrames, float inputRate, float outputRate) override;
    void freeBuffers() override;

protected:
    Sample* origin() const { return buffer + originOffset; }
    // Computes numOutputs frames of every channel of the interleaved samples, starting at time.
    virtual void runKernel (const Sample* samples, Sample* output, int numOutputs, double time, float scale,
                            float ratio) = 0;
    void allocateInputAndQueue();

    Sample* buffer = nullptr;

private:
    void growQueue (int numSamples) override;
};

class CResampleFloat final : public CResampleTyped<float>
{
public:
    CResampleFloat (int interpolatorLength, int maxInputFrames, int numChannels);
    ~CResampleFloat() override;
    int init() override;
    void freeBuffers() override;
    void buildTable (int numEntries) override;

    const float* getValues() const { return values; }
    const float* getDifferences() const { return differences; }

private:
    void runKernel (const float* samples, float* output, int numOutputs, double time, float scale,
                    float ratio) override;
    // The coefficients of one phase: left wing first, then right wing.
    struct Phase
    {
        std::vector<float> coefficients;
        int left = 0;
        int right = 0;
        std::int64_t key = -1; // the phase, -1 while empty
        std::int64_t step = 0;
    };
    void computePhase (std::int64_t phase, std::int64_t step);
    void runPlain (const float* samples, float* output, int numOutputs, double time, float scale, float ratio) const;
    void sumWholeSteps (const float* samples, float* output, int numOutputs, std::int64_t frame, int step,
                        float scale);

    float* values = nullptr;
    float* differences = nullptr;

    // The coefficients depend only on the phase and the table step; when the time step is a whole number
    // every output has the same phase, and they are computed once.
    Phase cache;
    // Scratch of the whole-step path: the samples split into streams, the tap positions in them, and the
    // coefficients repeated for the four lanes.
    std::vector<float> streams;
    std::vector<std::int64_t> tapOffsets;
    std::vector<float> broadcast;
};

class CResampleInt final : public CResampleTyped<std::int16_t>
{
public:
    CResampleInt (int interpolatorLength, int maxInputFrames, int numChannels);
    ~CResampleInt() override;
    int init() override;
    void freeBuffers() override;
    void buildTable (int numEntries) override;

private:
    void runKernel (const std::int16_t* samples, std::int16_t* output, int numOutputs, double time, float scale,
                    float ratio) override;

    std::int16_t* values = nullptr;
    std::int16_t* differences = nullptr;
};

// Creates a core of interpolator length 1 to 120 for float (0) or 16-bit (1) samples. Returns a status
// code and leaves the pointer null on any failure; an allocation failure is passed on as std::bad_alloc.
// The last argument has no effect.
int createResampleCore (CResampleBase** core, int interpolatorLength, int maxInputFrames, int numChannels,
                        int sampleType, int flag = 0);
void destroyResampleCore (CResampleBase** core);

struct ResampleCoreDeleter
{
    void operator() (CResampleBase* core) const { destroyResampleCore (&core); }
};
using ResampleCorePtr = std::unique_ptr<CResampleBase, ResampleCoreDeleter>;

} // namespace Resample
} // namespace vantor

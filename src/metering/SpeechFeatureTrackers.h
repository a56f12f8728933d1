#pragma once

// The speech engine's feature trackers and its decision stumps. Every tracker is a plain block of
// floats and 32-bit integers, so the engine can lay all of them out in the one memory block it is
// given; nothing here allocates.
#include <cstdint>

namespace vantor::Metering
{
// Frame geometry at 16 kHz: sub-block 16 ms, half-frame 32 ms, frame 64 ms.
constexpr int speechSubBlockSize = 256;
constexpr int speechHalfFrameSize = 512;
constexpr int speechFrameSize = 1024;
constexpr int speechNumFeatures = 7;

// Unscaled forward complex DFT in place, radix 2 decimation in frequency, for n a power of two
// from 2 to 1024. Returns 0, or -1 (arrays untouched) for any other n.
int speechFft (float* real, float* imaginary, int n);
// The same transform with the instruction set capped at a level (0 portable, 1 SSE2, 2 AVX), so
// that tests can compare every level the processor has; all give the same bits.
int speechFftAtLevel (float* real, float* imaginary, int n, int level);

// Builds the transform's and the windows' tables, which are otherwise made on first use.
void speechPrepareTables();

// Sub-block measures shared by the trackers (256 samples each).
float speechSubBlockEnergy (const float* x);
float speechSubBlockVariance (const float* x);
// Counts sign changes; a sample of exactly zero keeps the state, which carries across calls.
float speechZeroCrossings (const float* x, int32_t& negativeState);

// The sums and peaks that several trackers take of one frame, made in one pass over it. Each
// value comes out exactly as the tracker's own loop makes it.
struct speechFrameMeasures
{
    float energy[4]; // per sub-block
    float variance[4]; // per sub-block
    float halfMagnitudes[2]; // sum of magnitudes per half-frame
    float halfSum[2]; // sum of samples per half-frame
    float halfPeak[2]; // the largest of 1 and the magnitudes per half-frame
};
void speechMeasureFrame (const float* frame, speechFrameMeasures& measures);

struct spectralFluxTracker
{
    float flux[32];
    int32_t position;
    float previousMagnitude[512];
    float real[1024];
    float imaginary[1024];

    void init();
    void update (const float* frame); // 1024 samples
    // With the frame's peak (the largest of 1 and its magnitudes) already known.
    void update (const float* frame, float peak);
    float feature() const;
};

struct spectralSlopeTracker
{
    float slopes[64];
    int32_t position;
    float peaks[16];
    int32_t peakPosition;
    float real[512];
    float imaginary[512];

    void init();
    void update (const float* halfFrame); // 512 samples
    // With the half-frame's sums and peak already known (see speechFrameMeasures).
    void update (const float* halfFrame, float magnitudes, float sum, float peak);
    float feature() const;
};

struct energyDipTracker
{
    float energies[128];
    int32_t position;

    void init();
    void update (const float* subBlock);
    void record (float energy);
    float feature() const;
};

struct zeroCrossingSkewTracker
{
    float counts[128];
    int32_t position;
    int32_t negativeState;

    void init();
    void update (const float* subBlock);
    // A count taken with this tracker's sign state, which the caller has moved on.
    void record (float crossings);
    float feature() const;
};

struct zeroCrossingMedianTracker
{
    float counts[128];
    int32_t position;
    int32_t negativeState;
    float sorted[128];

    void init();
    void update (const float* subBlock);
    void record (float crossings); // as for the skew tracker
    float feature(); // sorts into its scratch
};

struct variancePeriodicityTracker
{
    float variances[128];
    int32_t position;
    float previousCorrelation[128];
    float correlationBeforePrevious[128];
    float real[256];
    float imaginary[256];

    void init();
    void update (const float* subBlock);
    void record (float variance);
    float feature(); // remembers this decision's autocorrelation for the next two
};

struct energyPeriodicityTracker
{
    float energies[128];
    int32_t position;
    float olderEnergies[128]; // the 128 sub-blocks before the ring, oldest first
    float real[512];
    float imaginary[512];

    void init();
    void update (const float* subBlock);
    void record (float energy);
    float feature(); // moves the ring's oldest 32 entries into the older energies
};

struct stumpClassifier
{
    float scores[4];
    int32_t position;

    void init();
    // Weighted vote of the 20 stumps on one set of features.
    static float score (const float* features);
    // Stores the score and votes over the last four: 1 speech, 0 no speech.
    int32_t decide (const float* features);
};

static_assert (sizeof (spectralFluxTracker) == 2593 * 4, "flux tracker layout");
static_assert (sizeof (spectralSlopeTracker) == 1106 * 4, "slope tracker layout");
static_assert (sizeof (energyDipTracker) == 129 * 4, "energy dip tracker layout");
static_assert (sizeof (zeroCrossingSkewTracker) == 130 * 4, "zero-crossing skew tracker layout");
static_assert (sizeof (zeroCrossingMedianTracker) == 258 * 4, "zero-crossing median tracker layout");
static_assert (sizeof (variancePeriodicityTracker) == 897 * 4, "variance periodicity tracker layout");
static_assert (sizeof (energyPeriodicityTracker) == 1281 * 4, "energy periodicity tracker layout");
static_assert (sizeof (stumpClassifier) == 5 * 4, "stump classifier layout");
} // namespace vantor::Metering

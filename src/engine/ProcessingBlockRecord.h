#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Audio
{

// The stereo correlation of the left and right internal channels over the last half second:
// sum(l·r) / sqrt(sum(l²)·sum(r²)), 0 for silence and without a left/right pair. Runs on the worker;
// the sums follow the samples entering and leaving the window and are recomputed whenever the
// window has been filled once more, so rounding cannot build up. Each stretch of samples entering
// (or leaving) is summed on its own in independent partial sums and then added to the window's
// sums, which keeps the per-sample work free of one long chain of dependent additions.
class ProcessingBlockRecord
{
public:
    // Allocates the window (sample rate × 0.5 samples); a channel index of -1 means absent.
    void prepare (double sampleRate, int leftChannelIndex, int rightChannelIndex);
    void clear() noexcept;
    void push (const juce::AudioBuffer<float>& block, int numSamples) noexcept;

    // The three sums {l·r, l², r²} over n samples, products and sums in double.
    struct Sums
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;
    };
    static Sums sumsOf (const float* l, const float* r, std::size_t n) noexcept;

    float getCorrelation() const noexcept { return correlation; }

private:
    void recompute() noexcept;
    void updateCorrelation() noexcept;

    int left = -1;
    int right = -1;
    std::vector<float> leftCache, rightCache;
    std::size_t writePosition = 0;
    std::size_t filled = 0;
    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
    float correlation = 0.0f;
};

} // namespace Audio

#pragma once

// Programme material for the speech detection tests: synthetic sentences from espeak-ng and
// music-like signals generated in code. All signals are mono.
#include <cstddef>
#include <string>
#include <vector>

namespace speechsignals
{
// A few spoken paragraphs (several voices and speeds) at the given rate, read from files that
// espeak-ng and sox make once per test program in the test folder. Throws std::runtime_error
// when either tool is missing or fails.
std::vector<float> spokenSentences (double sampleRate);

// Sustained and changing pitched material and stationary signals, at the given rate.
std::vector<float> sineTone (double sampleRate, double frequency, double seconds);
std::vector<float> whiteNoise (double sampleRate, double seconds, unsigned seed = 7);
std::vector<float> pinkNoise (double sampleRate, double seconds, unsigned seed = 11);
// Four-note chords of harmonic tones, a new chord every second.
std::vector<float> chordSequence (double sampleRate, double seconds);
// Kick, snare and hi-hat bursts at 120 beats per minute.
std::vector<float> drumPattern (double sampleRate, double seconds);

// Named non-speech signals at the rate, for table-driven checks.
struct Named
{
    std::string name;
    std::vector<float> samples;
};
std::vector<Named> nonSpeechSignals (double sampleRate, double seconds);

// Interleaves a mono signal into stereo (the same on both channels).
std::vector<float> interleaveStereo (const std::vector<float>& mono);
} // namespace speechsignals

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Reads an audio file ahead of its measurement on a thread of its own: the file from its start in
// blocks of a fixed length, in order, into a small ring that the measuring thread takes them from.
// Decoding then costs the measurement no time as long as it is the faster of the two.
//
// The reader belongs to the reading thread from construction until stop (or destruction).
class AudioFileReadAhead
{
public:
    struct Block
    {
        // The reader's channels, the block length long; the samples after numSamples are zero.
        juce::AudioBuffer<float> buffer;
        // Samples of the file in the block: the block length, less for the last one.
        int numSamples = 0;
        // Where the block starts in the file.
        juce::int64 position = 0;
    };

    static constexpr int defaultNumBlocks = 16;

    AudioFileReadAhead (juce::AudioFormatReader& reader, int blockLength, int numBlocks = defaultNumBlocks);
    ~AudioFileReadAhead();

    // The next block, once it has been read; null after the last block, or when shouldStop says so
    // while waiting. The block stays the caller's until release.
    Block* next (const std::function<bool()>& shouldStop);
    // Hands the block from next back for reading.
    void release();
    // Ends the reading thread and waits for it; the blocks not taken yet are dropped.
    void stop();

private:
    void readAll();

    juce::AudioFormatReader& reader;
    const juce::int64 length;
    std::vector<Block> ring;

    // All guarded by lock.
    std::mutex lock;
    std::condition_variable readerWake, takerWake;
    int filled = 0;
    bool finished = false;
    bool stopping = false;
    bool readerSleeping = false;
    bool takerSleeping = false;

    // The taker's own: where its next block lies in the ring, and whether it holds one.
    int takeIndex = 0;
    bool holding = false;

    std::thread thread;

    AudioFileReadAhead (const AudioFileReadAhead&) = delete;
    AudioFileReadAhead& operator= (const AudioFileReadAhead&) = delete;
};

/*
 * Tests the block classifier, which takes a speech detector from a factory in its parameters and
 * answers speech, no speech or undetermined for each fixed block. Helpers build parameter maps,
 * cut a signal into 8192-sample blocks and turn the answers into a share of speech. The tests
 * cover declared names, block size, latency and the undetermined start. They also cover what reset
 * rebuilds, how each bad parameter fails, the answers while unprepared or released, and the
 * refusal of other block lengths. The last tests check speech shares on generated material and one
 * classifier per channel behind the multi-mono wrapper.
 */
#include "metering/SpeechClassifier.h"

#include "framework/MultiMonoAlgorithmWrapper.h"
#include "metering/DialogueDetector.h"

#include "common/SpeechTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

using namespace vantor;
using vantor::Metering::SpeechClassifier;
using vantor::Metering::SpeechClassifierBase;
using Class = SpeechClassifierBase::Class;

namespace
{
// Parameters for a classifier built on the dialogue detector. The rate is set by name as an
// untyped any, so the failure test can pass 0.0f through this same helper.
ParameterMap classifierParameters (any rate = any (16000.0f))
{
    ParameterMap map;
    map.set (SpeechClassifier::classifierFactory(), &vantor::Metering::createDialogueDetector);
    map.setValue ("sampleRate", std::move (rate));
    return map;
}

// Counts how often the classifier it makes is built and prepared.
struct CountingClassifier : SpeechClassifierBase
{
    // The counters are static because the classifier gets its instance from makeCounting, a free
    // function, and a free function has no object to hold state. Tests zero them before use.
    static inline int made = 0;
    static inline int resets = 0;
    bool prepare (float) override { return true; }
    Class process (const float*, int32_t) override { return Class::noSpeech; }
    void reset() override { ++resets; }
    // These two values reappear unchanged as the classifier's input length and latency in
    // ResetRebuildsOnlyTheClassifierState.
    float getBlockSize() const override { return 100.0f; }
    uint32_t getLatency() const override { return 7; }
};

// Each call is counted, so a test can see how many instances prepare creates.
SpeechClassifierBase* makeCounting()
{
    ++CountingClassifier::made;
    return new CountingClassifier();
}

// Feeds each whole 8192-sample block of the signal and collects one answer per block. A tail
// shorter than a block is dropped, so 40960 samples give five answers.
std::vector<Class> classify (SpeechClassifier& classifier, const std::vector<float>& signal)
{
    std::vector<Class> out;
    for (std::size_t at = 0; at + 8192 <= signal.size(); at += 8192)
    {
        // The const_cast only lets the const signal data be passed to Vector's constructor.
        Vector<float> block (const_cast<float*> (signal.data() + at), 8192, false);
        Class c = Class::undetermined;
        classifier.processChecked (block, c);
        out.push_back (c);
    }
    return out;
}

// The share of speech among blocks that carry a decision, and how many carry one.
std::pair<double, std::size_t> speechShare (const std::vector<Class>& classes)
{
    std::size_t decided = 0, speech = 0;
    for (Class c : classes)
    {
        decided += c != Class::undetermined ? 1 : 0;
        speech += c == Class::speech ? 1 : 0;
    }
    // With nothing decided the share is 0.0 instead of 0/0. For example, 3 speech blocks among 4
    // decided ones give 0.75. Undetermined warm-up blocks are left out of both counts.
    return {decided ? (double)speech / (double)decided : 0.0, decided};
}

// A property key for the signal: XML attribute names take no blanks.
std::string propertyName (std::string signalName)
{
    // For example, "a b" becomes "speechShareOn_a_b".
    for (char& c : signalName)
        c = c == ' ' ? '_' : c;
    return "speechShareOn_" + signalName;
}

std::string percent (double share)
{
    // Rounds to the nearest whole percent, so 0.666 gives "67%".
    return std::to_string ((int)std::lround (share * 100.0)) + "%";
}
} // namespace

TEST (SpeechClassifier, NamesAndDeclarations)
{
    SpeechClassifier c ("speech");
    EXPECT_EQ (c.getTypeName(), "SpeechClassifier");
    EXPECT_EQ (c.getInstanceName(), "speech");
    EXPECT_TRUE (c.getParameters().empty());
    EXPECT_TRUE (c.getRuntimeParameters().empty());
    EXPECT_TRUE (c.getAuxOutputs().empty());
    // This condition text is the one ParameterFailures later expects inside the rate-0 error
    // message.
    EXPECT_EQ (SpeechClassifier::sampleRate().getConditionText(), "> 0");
}

TEST (SpeechClassifier, BlockOf8192SamplesAndLatencyOfThreeBlocksAt16kHz)
{
    SpeechClassifier c ("");
    c.prepare (classifierParameters(), true);
    EXPECT_TRUE (c.getInputSpecification().isFixed());
    EXPECT_EQ (c.getInputSpecification().getFixedNumElements(), 8192);
    EXPECT_EQ (c.getMaximumInputSpecification().getFixedNumElements(), 8192);
    // Three blocks: 3 × 8192 = 24576 samples, both directly and through the extension helper.
    EXPECT_EQ (c.getLatency(), 24576u);
    EXPECT_EQ (AlgorithmExtensions::getLatency (c), 24576u);
}

TEST (SpeechClassifier, FirstThreeBlocksUndeterminedAlsoAfterReset)
{
    // 5 × 0.512 s at 16 kHz is 5 × 8192 = 40960 samples, exactly five blocks.
    const std::vector<float> tone = speechsignals::sineTone (16000, 440.0, 5 * 0.512);
    SpeechClassifier c ("");
    c.prepare (classifierParameters(), true);
    // The second round runs after reset and must repeat the three undetermined blocks, so reset
    // has to clear the detector's history.
    for (int round = 0; round < 2; ++round)
    {
        const std::vector<Class> classes = classify (c, tone);
        ASSERT_EQ (classes.size(), 5u);
        // Once it decides, a pure tone must be classed as no speech.
        for (std::size_t i = 0; i < classes.size(); ++i)
            EXPECT_EQ (classes[i], i < 3 ? Class::undetermined : Class::noSpeech)
                << "round " << round << " block " << i;
        c.reset();
    }
}

TEST (SpeechClassifier, ResetRebuildsOnlyTheClassifierState)
{
    // The counters are shared statics, so stale counts from an earlier run are cleared first.
    CountingClassifier::made = CountingClassifier::resets = 0;
    SpeechClassifier c ("");
    ParameterMap map;
    map.set (SpeechClassifier::classifierFactory(), &makeCounting);
    map.set (SpeechClassifier::sampleRate(), 16000.0f);
    c.prepare (map, true);
    EXPECT_EQ (CountingClassifier::made, 1);
    EXPECT_EQ (CountingClassifier::resets, 1) << "reset after prepare";
    c.reset();
    EXPECT_EQ (CountingClassifier::resets, 2);
    // Block size and latency come from the instance the factory built, here 100 and 7.
    EXPECT_EQ (c.getInputSpecification().getFixedNumElements(), 100);
    EXPECT_EQ (c.getLatency(), 7u);
}

TEST (SpeechClassifier, ParameterFailures)
{
    ParameterMap noFactory;
    noFactory.set (SpeechClassifier::sampleRate(), 16000.0f);
    ParameterMap noRate;
    noRate.set (SpeechClassifier::classifierFactory(), &vantor::Metering::createDialogueDetector);
    struct Case
    {
        const char* name;
        ParameterMap map;
        std::string expected;
    };
    // Each case must fail in prepare with a message containing the expected text and leave the
    // instance unprepared.
    const Case cases[] = {
        {"no factory", noFactory, "Missing required parameter: classifierFactory"},
        {"no rate", noRate, "Missing required parameter: sampleRate"},
        {"rate 0", classifierParameters (any (0.0f)),
         "Invalid parameter value: key: sampleRate; value: 0; violated condition: > 0"},
    };
    for (const Case& k : cases)
    {
        SpeechClassifier c ("");
        try
        {
            c.prepare (k.map, true);
            ADD_FAILURE() << k.name << ": prepare succeeded";
        }
        catch (const AlgorithmExceptions::Error& e)
        {
            // Only a substring is checked, so any text the exception puts around the expected one
            // does not matter.
            EXPECT_NE (std::string (e.what()).find (k.expected), std::string::npos)
                << k.name << ": " << e.what();
        }
        EXPECT_FALSE (c.isPrepared()) << k.name;
    }

    // A factory stored with the wrong type surfaces as bad_any_cast, not as an algorithm error.
    ParameterMap wrongType;
    wrongType.setValue ("classifierFactory", any (42));
    wrongType.set (SpeechClassifier::sampleRate(), 16000.0f);
    SpeechClassifier c ("");
    EXPECT_THROW (c.prepare (wrongType, true), bad_any_cast);

    // A factory that is present but null is an invalid value rather than a missing one. The
    // instance c is reused after its failed prepare.
    ParameterMap emptyFactory = classifierParameters();
    emptyFactory.set (SpeechClassifier::classifierFactory(),
                      static_cast<Metering::SpeechClassifierFactory> (nullptr));
    EXPECT_THROW (c.prepare (emptyFactory, true), AlgorithmExceptions::InvalidParameterValue);
    EXPECT_FALSE (c.isPrepared());
}

TEST (SpeechClassifier, FailedClassifierPrepareIsNotIgnored)
{
    // The dialogue detector cannot be prepared at these rates. The classifier must pass that
    // failure on as CannotPrepare, and the message must name the rate.
    for (float rate : {44100.0f, 48000.0f, 32000.0f})
    {
        SpeechClassifier c ("speech");
        try
        {
            c.prepare (classifierParameters (any (rate)), true);
            ADD_FAILURE() << rate << ": prepare succeeded";
        }
        catch (const AlgorithmExceptions::CannotPrepare& e)
        {
            const std::string text = e.what();
            EXPECT_NE (text.find ("Cannot prepare instance"), std::string::npos) << text;
            EXPECT_NE (text.find ("could not be prepared for a sample rate of " + toString (rate) + " Hz"),
                       std::string::npos)
                << text;
        }
        EXPECT_FALSE (c.isPrepared());
        // An unprepared classifier refuses even this arbitrary 22579-sample block. Only the
        // unchecked process call runs, and it answers undetermined.
        std::vector<float> samples (22579, 0.5f);
        Vector<float> block (samples.data(), (int32_t)samples.size(), false);
        Class out = Class::speech;
        EXPECT_FALSE (c.canProcess (block, out).success());
        EXPECT_THROW (c.processChecked (block, out), AlgorithmExceptions::CannotProcess);
        c.process (block, out);
        EXPECT_EQ (out, Class::undetermined);
    }
}

TEST (SpeechClassifier, UnpreparedOrReleasedAnswersUndetermined)
{
    std::vector<float> samples (8192, 0.25f);
    Vector<float> block (samples.data(), 8192, false);
    SpeechClassifier c ("");
    Class out = Class::speech;
    // Before any prepare, the check says why it refuses, the unchecked call answers undetermined
    // and latency is 0. Reset and release must not throw.
    EXPECT_EQ (c.canProcess (block, out).getMessage(), "was not prepared");
    c.process (block, out);
    EXPECT_EQ (out, Class::undetermined);
    EXPECT_EQ (c.getLatency(), 0u);
    c.reset();
    c.release();

    c.prepare (classifierParameters(), true);
    // After release the classifier answers as an unprepared one does. A later prepare builds a
    // fresh classifier.
    c.release();
    out = Class::speech;
    c.process (block, out);
    EXPECT_EQ (out, Class::undetermined);
    c.prepare (classifierParameters(), true);
    EXPECT_TRUE (c.isPrepared()) << "released, then prepared again with a new classifier";
}

TEST (SpeechClassifier, RefusesBlocksOfAnotherLength)
{
    SpeechClassifier c ("speech");
    c.prepare (classifierParameters(), true);
    std::vector<float> samples (8191, 0.0f);
    Vector<float> block (samples.data(), 8191, false);
    Class out = Class::speech;
    // The block is one sample short of 8192. The message must begin with "invalid input: " (rfind
    // at position 0 tests the prefix), and nothing may count as processed.
    const CheckResult r = c.canProcess (block, out);
    EXPECT_FALSE (r.success());
    EXPECT_EQ (r.getMessage().rfind ("invalid input: ", 0), 0u) << r.getMessage();
    EXPECT_THROW (c.processChecked (block, out), AlgorithmExceptions::CannotProcess);
    EXPECT_FALSE (c.hasProcessed());
}

TEST (SpeechClassifier, SpeechAndNonSpeechMaterial)
{
    SpeechClassifier c ("");
    // More than half of the decided blocks on spoken sentences must be speech, and fewer than half
    // on each non-speech signal.
    c.prepare (classifierParameters(), true);
    const auto [speechRate, speechBlocks] =
        speechShare (classify (c, speechsignals::spokenSentences (16000)));
    std::cout << "[ rate     ] speech blocks on spoken sentences: " << percent (speechRate) << " of "
              << speechBlocks << std::endl;
    // RecordProperty writes the share into the test report under a key per signal.
    RecordProperty ("speechShareOnSpeech", percent (speechRate));
    EXPECT_GT (speechRate, 0.5) << "speech blocks on spoken sentences: " << percent (speechRate);

    for (const auto& signal : speechsignals::nonSpeechSignals (16000, 30.0))
    {
        // The reset keeps the previous signal's history out of this signal's first decisions.
        c.reset();
        const auto [rate, blocks] = speechShare (classify (c, signal.samples));
        std::cout << "[ rate     ] speech blocks on " << signal.name << ": " << percent (rate) << " of "
                  << blocks << std::endl;
        RecordProperty (propertyName (signal.name), percent (rate));
        EXPECT_LT (rate, 0.5) << "speech blocks on " << signal.name << ": " << percent (rate);
    }
}

TEST (SpeechClassifier, OnePerChannelBehindTheMultiMonoWrapper)
{
    // Speech on the left, music on the right, as the dialogue measurement classifies its front channels.
    const std::vector<float> speech = speechsignals::spokenSentences (16000);
    const std::vector<float> music = speechsignals::chordSequence (16000, (double)speech.size() / 16000.0);
    const MultiChannelLayout& stereo = MultiChannelLayout::getGenericLayout (2);

    // Two classifiers, one per channel of the stereo layout. The wrapper takes the layout from the
    // same parameter map the classifiers read.
    MultiMonoAlgorithmWrapper<Vector<float>, Class> wrapper ("classifiers");
    wrapper.setAlgorithms ({new SpeechClassifier (""), new SpeechClassifier ("")}, true);
    ParameterMap map = classifierParameters();
    map.setValue ("channelLayout", any (ReferenceWrapper<const MultiChannelLayout> (stereo)));
    wrapper.prepare (map, true);
    // The wrapper reports the same 24576-sample latency as a single classifier.
    EXPECT_EQ (AlgorithmExtensions::getLatency (wrapper), 24576u);

    MultiChannel<Vector<float>> block (stereo, NumElementsSpecification (8192));
    MultiChannel<Class> classes (stereo);
    std::size_t decided = 0, leftSpeech = 0, rightSpeech = 0;
    // Both channels have the same latency, so blocks are counted from the first one where the left
    // channel has decided.
    for (std::size_t at = 0; at + 8192 <= speech.size(); at += 8192)
    {
        std::copy (speech.begin() + (long)at, speech.begin() + (long)at + 8192, block.getChannelData (0));
        std::copy (music.begin() + (long)at, music.begin() + (long)at + 8192, block.getChannelData (1));
        wrapper.processChecked (block, classes);
        if (classes[0] == Class::undetermined)
            continue;
        ++decided;
        leftSpeech += classes[0] == Class::speech ? 1 : 0;
        rightSpeech += classes[1] == Class::speech ? 1 : 0;
    }
    // More than 20 decided blocks, so the shares below rest on enough answers.
    ASSERT_GT (decided, 20u);
    std::cout << "[ rate     ] speech blocks, left (spoken) " << percent ((double)leftSpeech / decided)
              << ", right (chords) " << percent ((double)rightSpeech / decided) << " of " << decided
              << std::endl;
    // Integer form of "left share above 50%, right share below 50%".
    EXPECT_GT (leftSpeech * 2, decided);
    EXPECT_LT (rightSpeech * 2, decided);
}

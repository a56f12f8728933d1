/*
 * Checks Algorithm through two subclasses: PeakMeter turns a block of floats into its peak and
 * bounds the block length by the stored parameter maxBlockSize, and StereoSink takes two-channel
 * input and produces no output. A Fixture puts a fresh meter into one of three states, unprepared,
 * prepared or processed. A table runs each operation in each state and compares the message.
 * Further tests show that processChecked checks the input against the input specification before
 * calling process, and that an exception from process leaves the instance unprocessed.
 */
#include "framework/Algorithm.h"
#include "framework/AlgorithmExceptions.h"
#include "framework/MultiChannel.h"
#include "framework/NoInputOrOutput.h"
#include "framework/Vector.h"

#include "ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace vantor;

namespace vantor
{
namespace Testing
{
/** Peak of a block of up to "maxBlockSize" samples; the aux output "peak" is the last result. */
class PeakMeter : public Algorithm<Vector<float>, float>
{
public:
    // Only values above zero pass, and the value is the upper bound of the block length in
    // getInputSpecification.
    static const Parameter<int>& maxBlockSize()
    {
        static const Parameter<int> declaration ("maxBlockSize", new IsGreaterThan<int> (0));
        return declaration;
    }
    static const Parameter<float>& peak()
    {
        static const Parameter<float> declaration ("peak");
        return declaration;
    }

    explicit PeakMeter (std::string instance = {}) : Algorithm ("PeakMeter", std::move (instance))
    {
        addParameter (maxBlockSize());
        addAuxOutput (peak());
    }

    // The size range is rebuilt from the stored parameter on every call, giving [1, 4] when
    // prepared with 4. Before prepare getParameter has nothing to read and throws.
    Specification<Vector<float>> getInputSpecification() const override
    {
        return Specification<Vector<float>> (optional<int> (1),
                                             optional<int> (getParameter (maxBlockSize())));
    }

    // The peak is the largest absolute sample, so the fixture block 0.5, -0.75 gives 0.75.
    // failNextBlock throws before output or lastPeak change, and the class never clears it.
    void process (const Vector<float>& input, float& output) override
    {
        if (failNextBlock)
            throw std::runtime_error ("block failed");
        output = 0.0f;
        for (float sample : input)
            output = std::max (output, std::fabs (sample));
        lastPeak = output;
    }

    bool failNextBlock = false;

protected:
    // lastPeak changes only in process, so reset keeps the peak.
    any getAuxOutputValue (const std::string& name) override
    {
        return name == peak().getName() ? any (lastPeak) : any();
    }
    // Accepts only the name "reference", ignores the value and never forwards; any other name,
    // such as "gain", is refused without a message.
    CheckResultAndFlag checkParameterChange (const std::string& name, const any&) override
    {
        return CheckResultAndFlag (CheckResult (name == "reference"), false);
    }

private:
    float lastPeak = 0.0f;
};

/** Takes stereo blocks only; delivers nothing but aux outputs. */
class StereoSink : public Algorithm<MultiChannel<Vector<float>>, NoInputOrOutput_t>
{
public:
    StereoSink() : Algorithm ("StereoSink", "sink") {}
    // The generic two-channel layout makes any other channel count invalid, reported as the range
    // [2, 2].
    Specification<MultiChannel<Vector<float>>> getInputSpecification() const override
    {
        return Specification<MultiChannel<Vector<float>>> (MultiChannelLayout::getGenericLayout (2),
                                                           Specification<Vector<float>>());
    }
    // Counts calls, so the mismatch test can show that process was never reached.
    void process (const MultiChannel<Vector<float>>&, NoInputOrOutput_t&) override { ++blocks; }
    int blocks = 0;
};
} // namespace Testing
} // namespace vantor

namespace
{
using Testing::PeakMeter;

enum class State
{
    unprepared,
    prepared,
    processed
};

ParameterMap blockSizeMap (int size)
{
    ParameterMap map;
    map.set (PeakMeter::maxBlockSize(), size);
    return map;
}

// Prepared with block size 4 and true. The processed state runs one checked block, leaving result
// 0.75 and the processed flag set.
struct Fixture
{
    explicit Fixture (State state)
    {
        block[0] = 0.5f;
        block[1] = -0.75f;
        if (state != State::unprepared)
            meter.prepare (blockSizeMap (4), true);
        if (state == State::processed)
            meter.processChecked (block, result);
    }
    PeakMeter meter{"m"};
    Vector<float> block{2};
    float result = 0.0f;
};
} // namespace

// Each row runs on a fresh Fixture for each state; an empty expected string means the call
// succeeded or was refused without a message.
TEST (Algorithm, LifeCycleTable)
{
    struct Row
    {
        const char* operation;
        std::function<std::string (Fixture&)> run;
        const char* unprepared;
        const char* prepared;
        const char* processed;
    };
    const Row rows[] = {
        {"canPrepare", [] (Fixture& f) { return f.meter.canPrepare (blockSizeMap (4)).getMessage(); }, "",
         "was already prepared", "was already prepared"},
        {"prepare",
         [] (Fixture& f) { return errorText ([&] { f.meter.prepare (blockSizeMap (4), false); }); }, "",
         "[Testing::PeakMeter] Cannot prepare instance: was already prepared",
         "[Testing::PeakMeter] Cannot prepare instance: was already prepared"},
        {"canProcess", [] (Fixture& f) { return f.meter.canProcess (f.block, f.result).getMessage(); },
         "was not prepared", "", ""},
        {"processChecked",
         [] (Fixture& f) { return errorText ([&] { f.meter.processChecked (f.block, f.result); }); },
         "[Testing::PeakMeter] Instance cannot process: was not prepared", "", ""},
        {"setParameter", [] (Fixture& f) { return f.meter.setParameter ("gain", 1.0f).getMessage(); },
         "is not prepared", "", ""},
        {"aux output",
         [] (Fixture& f) { return f.meter.canComputeAuxOutput ("peak", &typeid (float)).getMessage(); },
         "was not prepared", "process() was not called yet", ""},
    };
    for (const auto& row : rows)
    {
        for (auto state : {State::unprepared, State::prepared, State::processed})
        {
            Fixture f (state);
            const char* expected = state == State::unprepared ? row.unprepared
                                   : state == State::prepared ? row.prepared
                                                              : row.processed;
            EXPECT_EQ (row.run (f), expected) << row.operation << " in state " << static_cast<int> (state);
        }
    }
}

// On an unprepared meter reset and release do nothing. After processing, reset keeps the processed
// flag and the peak, while release clears both flags, so the aux output falls back to -1.
TEST (Algorithm, StateTransitions)
{
    Fixture f (State::unprepared);
    f.meter.reset();
    f.meter.release();
    EXPECT_FALSE (f.meter.isPrepared());

    f.meter.prepare (blockSizeMap (4), true);
    EXPECT_TRUE (f.meter.isPrepared());
    EXPECT_FALSE (f.meter.hasProcessed());

    f.meter.processChecked (f.block, f.result);
    EXPECT_EQ (f.result, 0.75f);
    EXPECT_TRUE (f.meter.hasProcessed());
    EXPECT_EQ (f.meter.getAuxOutput (PeakMeter::peak()), 0.75f);

    f.meter.reset();
    EXPECT_TRUE (f.meter.hasProcessed());
    EXPECT_EQ (f.meter.getAuxOutputOr (PeakMeter::peak(), -1.0f), 0.75f);
    EXPECT_TRUE (f.meter.setParameter ("reference", 1.0f).success());

    f.meter.release();
    EXPECT_FALSE (f.meter.isPrepared());
    EXPECT_FALSE (f.meter.hasProcessed());
    EXPECT_EQ (f.meter.getAuxOutputOr (PeakMeter::peak(), -1.0f), -1.0f);
}

// A 5-sample block is outside [1, 4] and is refused before process. An exception thrown by process
// passes through with its own text and no prefix, and the processed flag stays unset.
TEST (Algorithm, ProcessCheckedRules)
{
    Fixture f (State::prepared);
    Vector<float> tooLong (5);
    EXPECT_EQ (errorText ([&] { f.meter.processChecked (tooLong, f.result); }),
               "[Testing::PeakMeter] Instance cannot process: invalid input: actual size: 5; specified size: "
               "[1, 4]");
    EXPECT_FALSE (f.meter.hasProcessed());

    f.meter.failNextBlock = true;
    EXPECT_EQ (errorText ([&] { f.meter.processChecked (f.block, f.result); }), "block failed");
    EXPECT_FALSE (f.meter.hasProcessed());

    // Specification getters read the stored parameters afresh: before prepare they cannot be computed,
    // and the check says so instead of throwing.
    PeakMeter fresh;
    // canProcess checks preparation first, so it reports "was not prepared" instead of letting the
    // specification getter throw.
    EXPECT_EQ (errorText ([&] { fresh.getInputSpecification(); }),
               "[Testing::PeakMeter] Missing required parameter: maxBlockSize");
    EXPECT_EQ (fresh.canProcess (f.block, f.result).getMessage(), "was not prepared");
}

// Six channels against a spec of exactly two is reported as invalid input and process is never
// called; a two-channel block then goes through once.
TEST (Algorithm, ChannelCountMismatchIsReportedAsInvalidInput)
{
    Testing::StereoSink sink;
    sink.prepare (ParameterMap(), true);
    MultiChannel<Vector<float>> six (MultiChannelLayout::getGenericLayout (6), NumElementsSpecification (8));
    const auto text = errorText ([&] { sink.processChecked (six, NoInputOrOutput); });
    EXPECT_EQ (text,
               "[Testing::StereoSink] Instance cannot process: invalid input: actual number of channels: 6; "
               "specified number of channels: [2, 2]");
    EXPECT_FALSE (sink.hasProcessed());
    EXPECT_EQ (sink.blocks, 0);

    MultiChannel<Vector<float>> two (MultiChannelLayout::getGenericLayout (2), NumElementsSpecification (8));
    sink.processChecked (two, NoInputOrOutput);
    EXPECT_TRUE (sink.hasProcessed());
    EXPECT_EQ (sink.blocks, 1);
}

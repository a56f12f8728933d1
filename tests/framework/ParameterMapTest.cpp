/*
 * Tests ParameterMap look-ups, where get, find and check take a declaration and an optional asking
 * algorithm. A key "InstanceName::name" is used before "TypeName::name", which is used before the
 * plain name. An optional parameter falls back to its default value. The tests also cover wrong
 * value types, missing values and failed conditions, with the reader's type added to messages from
 * get, as well as the declarations and ParameterInfo. ParameterReader is an AlgorithmBase with
 * only a type and an instance name, used as the asking algorithm.
 */
#include "framework/ParameterMap.h"
#include "framework/AlgorithmBase.h"
#include "framework/AlgorithmExceptions.h"

#include "ErrorText.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace vantor;

namespace vantor
{
namespace Metering
{
/** A bare algorithm that only reads parameters. */
class ParameterReader : public AlgorithmBase
{
public:
    ParameterReader (std::string type, std::string instance)
        : AlgorithmBase (std::move (type), std::move (instance))
    {
    }
};
} // namespace Metering
} // namespace vantor

namespace
{
using Metering::ParameterReader;

// Required, and its condition is greater than 0.
const Parameter<float>& sampleRate()
{
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

// Optional with default -1, which itself violates the > 0 condition.
// DefaultsAreValidatedOnlyWhenRead relies on this.
const OptionalParameter<int>& blockSize()
{
    static const OptionalParameter<int> declaration ("blockSize", -1, new IsGreaterThan<int> (0));
    return declaration;
}

const OptionalParameter<unsigned int>& hopSize()
{
    // Optional with default 100u and no condition, so an empty condition text is reported.
    static const OptionalParameter<unsigned int> declaration ("hopSize", 100u);
    return declaration;
}

const Parameter<std::int64_t>& startTime()
{
    // Required with no condition and a 64-bit type. Declarations stores 2^33 in it to show values
    // beyond 32 bits survive.
    static const Parameter<std::int64_t> declaration ("startTimeOfNextInputInSamples");
    return declaration;
}
} // namespace

TEST (ParameterMap, ScopedLookUp)
{
    ParameterReader range ("TimeAlignedLoudnessMeter", "LoudnessRangeMeter");
    ParameterReader other ("TimeAlignedLoudnessMeter", "MomentaryMeter");
    ParameterReader unrelated ("KFilter", "Filter");

    ParameterMap map;
    map.set (sampleRate(), 48000.0f);
    map["LoudnessRangeMeter::sampleRate"] = 16000.0f;
    map["TimeAlignedLoudnessMeter::hopSize"] = 10u;
    map["MomentaryMeter::hopSize"] = 7u;

    // The instance-scoped 16000 applies to range only. other and unrelated have no scoped key and
    // get the plain 48000.
    EXPECT_EQ (map.get (sampleRate(), &range), 16000.0f);
    EXPECT_EQ (map.get (sampleRate(), &other), 48000.0f);
    EXPECT_EQ (map.get (sampleRate(), &unrelated), 48000.0f);
    EXPECT_EQ (map.get (sampleRate()), 48000.0f);

    // For hopSize, other's instance key (7) beats the type key (10), range has only the type key,
    // and unrelated falls back to the default 100.
    EXPECT_EQ (map.get (hopSize(), &range), 10u);
    EXPECT_EQ (map.get (hopSize(), &other), 7u);
    EXPECT_EQ (map.get (hopSize(), &unrelated), 100u);
    EXPECT_EQ (map.get (hopSize()), 100u);

    // A scoped entry of the wrong type is passed over by the typed look-up only.
    map["LoudnessRangeMeter::sampleRate"] = 16000;
    EXPECT_EQ (map.get (sampleRate(), &range), 48000.0f);
    EXPECT_EQ (map.find<float> ("sampleRate", &range), map.getValue ("sampleRate"));
    // The untyped find still returns the scoped int. The untyped check reports its type, while
    // check<float> passes on the plain entry.
    EXPECT_EQ (map.find ("sampleRate", &range), map.getValue ("LoudnessRangeMeter::sampleRate"));
    EXPECT_EQ (map.check (sampleRate(), &range).getMessage(), "invalid type: int; expected: float");
    EXPECT_TRUE (map.check<float> (sampleRate(), &range).success());
}

// Scoped keys are matched without building their text: keys that differ only around the scope's
// separator or by a prefix must not match, and erasing the last scoped key leaves plain look-ups.
TEST (ParameterMap, ScopedLookUpAmongNearKeys)
{
    ParameterReader meter ("TimeAlignedLoudnessMeter", "Meter");
    ParameterMap map;
    map.set (hopSize(), 5u);
    // None of these keys equals "Meter::hopSize" or "TimeAlignedLoudnessMeter::hopSize", so the
    // plain 5 still applies.
    for (const char* key : {"Meter::hopSiz", "Meter::hopSizeX", "Meter:hopSize", "Meter:::hopSize", "Mete::hopSize",
                            "MeterX::hopSize", "Meter::", "Meter"})
        map[key] = 1u;
    EXPECT_EQ (map.get (hopSize(), &meter), 5u);

    map["TimeAlignedLoudnessMeter::hopSize"] = 6u;
    EXPECT_EQ (map.get (hopSize(), &meter), 6u);
    // setValue with the instance key gives 7, which beats the type key's 6.
    map.setValue ("Meter::hopSize", any (7u));
    EXPECT_EQ (map.get (hopSize(), &meter), 7u);

    // The copy keeps its own entries. erase reports true once and false for a key already gone.
    // Afterwards map falls back to the type key (6) while the copy still reads 7.
    const ParameterMap copy (map);
    EXPECT_TRUE (map.erase ("Meter::hopSize"));
    EXPECT_FALSE (map.erase ("Meter::hopSize"));
    EXPECT_EQ (map.get (hopSize(), &meter), 6u);
    EXPECT_EQ (copy.get (hopSize(), &meter), 7u);

    // After clear, adding and then erasing the only scoped key leaves plain look-ups working (9).
    map.clear();
    map["Meter::hopSize"] = 8u;
    EXPECT_EQ (map.get (hopSize(), &meter), 8u);
    EXPECT_TRUE (map.erase ("Meter::hopSize"));
    map.set (hopSize(), 9u);
    EXPECT_EQ (map.get (hopSize(), &meter), 9u);
}

TEST (ParameterMap, TypeErrorsAndMissingValues)
{
    ParameterReader reader ("Reader", "r");
    ParameterMap map;
    // An int under a float parameter fails the untyped check by type. get treats it as missing and
    // adds the reader's type. check<float> reports it missing with no type text.
    map["sampleRate"] = 44100;
    EXPECT_EQ (map.check (sampleRate(), &reader).getMessage(), "invalid type: int; expected: float");
    EXPECT_EQ (errorText ([&] { map.get (sampleRate(), &reader); }),
               "[Metering::ParameterReader] Missing required parameter: sampleRate");
    EXPECT_EQ (map.check<float> (sampleRate(), &reader).getMessage(),
               "Missing required parameter: sampleRate");

    // An empty any reports its type as void.
    map["sampleRate"] = any();
    EXPECT_EQ (map.check (sampleRate(), &reader).getMessage(), "invalid type: void; expected: float");

    map.erase ("sampleRate");
    EXPECT_EQ (map.check (sampleRate(), &reader).getMessage(), "Missing required parameter: sampleRate");
    // Without a reader, the message carries no type prefix.
    EXPECT_EQ (errorText ([&] { map.get (sampleRate()); }), "Missing required parameter: sampleRate");

    map.set (sampleRate(), -1.0f);
    // -1 fails > 0. get's message adds the key name and the reader's type.
    EXPECT_EQ (map.check (sampleRate(), &reader).getMessage(), "value: -1; violated condition: > 0");
    EXPECT_EQ (errorText ([&] { map.get (sampleRate(), &reader); }),
               "[Metering::ParameterReader] Invalid parameter value: key: sampleRate; value: -1; violated "
               "condition: > 0");

    map["sampleRate"] = 7;
    // set overwrites a value of another type, so the entry becomes a float.
    map.set (sampleRate(), 48000.0f); // replaces the value whatever its type
    EXPECT_EQ (map.getValue ("sampleRate")->type(), typeid (float));
    EXPECT_EQ (map.get (sampleRate(), &reader), 48000.0f);
}

TEST (ParameterMap, DefaultsAreValidatedOnlyWhenRead)
{
    ParameterReader reader ("Reader", "r");
    ParameterMap map;
    // The untyped check accepts an absent optional parameter without checking its default.
    // check<int> and get check the default -1 against > 0 and fail.
    EXPECT_TRUE (map.check (blockSize(), &reader).success());
    EXPECT_EQ (map.check<int> (blockSize(), &reader).getMessage(), "value: -1; violated condition: > 0");
    EXPECT_EQ (errorText ([&] { map.get (blockSize(), &reader); }),
               "[Metering::ParameterReader] Invalid parameter value: key: blockSize; value: -1; violated "
               "condition: > 0");
    // An explicit 512 satisfies > 0, so the default is no longer used.
    map.set (blockSize(), 512);
    EXPECT_EQ (map.get (blockSize(), &reader), 512);
}

TEST (ParameterMap, Declarations)
{
    EXPECT_TRUE (sampleRate().isRequired());
    EXPECT_FALSE (hopSize().isRequired());
    EXPECT_EQ (sampleRate().getConditionText(), "> 0");
    EXPECT_EQ (hopSize().getConditionText(), "");
    EXPECT_EQ (*hopSize().getDefaultValue(), 100u);
    EXPECT_EQ (startTime().getType(), typeid (std::int64_t));

    ParameterMap map;
    map.set (startTime(), std::int64_t{1} << 33);
    EXPECT_EQ (map.get (startTime()), std::int64_t{1} << 33);

    ParameterReader reader ("Reader", "");
    // ParameterInfo pairs the reader with the declaration. A copy still refers to the same
    // declaration object and applies its condition, so 0 fails > 0.
    const ParameterInfo info (&reader, sampleRate());
    const ParameterInfo copy (info);
    EXPECT_EQ (&copy.getDeclaration(), &sampleRate());
    EXPECT_EQ (copy.getName(), "sampleRate");
    EXPECT_TRUE (copy.isRequired());
    EXPECT_EQ (copy.getConditionText(), "> 0");
    EXPECT_EQ (copy.check (any (0.0f)).getMessage(), "value: 0; violated condition: > 0");
}

/*
 * Exercises AlgorithmBase through Recorder, a subclass that requires a positive sampleRate,
 * accepts runtime changes only for names in acceptedChanges, and returns currentLevel as the aux
 * output level. Each hook call can be appended, prefixed by the instance name, to a vector that
 * parent and child share, so the log shows their relative order. The tests link instances with
 * addChild and then check naming, child order, how a child's prepare failure is nested into the
 * parent's message, the hook order of prepare, reset and release, how setParameter routes a
 * change, and when aux outputs can be read.
 */
#include "framework/AlgorithmBase.h"
#include "framework/AlgorithmExceptions.h"

#include "ErrorText.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace vantor;

namespace vantor
{
namespace Testing
{
/** An algorithm that logs its hooks, needs "sampleRate", accepts chosen runtime changes and
    delivers the aux output "level". */
class Recorder : public AlgorithmBase
{
public:
    // A function-local static, so every call returns the same declaration; the validator rejects
    // values not greater than zero, and the constructor registers it as a required parameter.
    static const Parameter<float>& sampleRate()
    {
        static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
        return declaration;
    }
    // One declaration serves as the runtime parameter that setParameter changes and as the aux
    // output that returns currentLevel, so both go by the name "level".
    static const Parameter<float>& level()
    {
        static const Parameter<float> declaration ("level");
        return declaration;
    }

    // hookLog may be null, in which case record drops every entry.
    Recorder (std::string instance, std::vector<std::string>* hookLog = nullptr)
        : AlgorithmBase ("Recorder", std::move (instance)), log (hookLog)
    {
        addParameter (sampleRate());
        addRuntimeParameter (level());
        addAuxOutput (level());
    }

    using AlgorithmBase::addChild;

    // Names that checkParameterChange accepts; every other name is refused, and an empty set
    // refuses all changes.
    std::set<std::string> acceptedChanges;
    // Returned as the flag with every check, accepted or refused; the ParameterChanges test shows
    // that false keeps a refused change from reaching the children.
    bool forwardChanges = true;
    float currentLevel = 0.0f;
    float preparedRate = 0.0f;

protected:
    void onPrepare (const ParameterMap& parameterMap) override
    {
        // Keeps the validated rate so a test can see which value each instance was prepared with.
        preparedRate = parameterMap.get (sampleRate(), this);
        record ("onPrepare");
    }
    void onReset() override
    {
        record ("onReset");
        // The base hook adds the "onRelease:1" and "onPrepare" entries that follow each "onReset"
        // in the logs, so during a reset the stored parameters are still present.
        AlgorithmBase::onReset();
    }
    // The stored parameter count shows when parameters are cleared: 1 inside a reset, where they
    // are kept, and 0 inside release, where they are gone before the hook runs.
    void onRelease() override { record ("onRelease:" + std::to_string (getStoredParameters().size())); }
    // A refused name returns false and leaves currentLevel alone; an accepted one must carry a
    // float, since any_cast throws for other types, as the int value in ParameterChanges shows.
    CheckResultAndFlag checkParameterChange (const std::string& name, const any& value) override
    {
        if (acceptedChanges.count (name) == 0)
            return CheckResultAndFlag (CheckResult (false), forwardChanges);
        currentLevel = any_cast<float> (value);
        record ("accepted " + name);
        return CheckResultAndFlag (CheckResult (true), forwardChanges);
    }
    any getAuxOutputValue (const std::string& name) override
    {
        if (name == level().getName())
            return currentLevel;
        return any();
    }

private:
    void record (const std::string& what)
    {
        if (log != nullptr)
            log->push_back (getInstanceName() + " " + what);
    }
    std::vector<std::string>* log;
};
} // namespace Testing
} // namespace vantor

namespace
{
using Testing::Recorder;

// Sets only the unscoped sampleRate, which parent and child both read, as the child's preparedRate
// of 48000 shows.
ParameterMap withRate (float rate)
{
    ParameterMap map;
    map.set (Recorder::sampleRate(), rate);
    return map;
}
} // namespace

// The description is "[type] instance"; an empty instance name is replaced by a generated name
// that is non-empty and differs between two instances.
TEST (AlgorithmBase, NamesAndDescription)
{
    Recorder named ("p");
    EXPECT_EQ (named.getTypeName(), "Recorder");
    EXPECT_EQ (named.getDescription(), "[Recorder] p");

    Recorder a (""), b ("");
    EXPECT_FALSE (a.getInstanceName().empty());
    EXPECT_NE (a.getInstanceName(), b.getInstanceName());
    EXPECT_EQ (a.getDescription(), "[Recorder] " + a.getInstanceName());
}

// Without a position addChild appends, 0 inserts at the front and -1 appends, giving second,
// first, third. ChildOptions::none turns exposeAuxOutputs off, and removeChild drops the child
// together with its options.
TEST (AlgorithmBase, ChildOrderAndOptions)
{
    Recorder parent ("p"), first ("a"), second ("b"), third ("c");
    parent.addChild (&first);
    parent.addChild (&second, AlgorithmBase::ChildOptions::none, 0);
    parent.addChild (&third, AlgorithmBase::ChildOptions(), -1);
    ASSERT_EQ (parent.getChildren(), (std::vector<AlgorithmBase*>{&second, &first, &third}));
    EXPECT_EQ (second.getParent(), &parent);
    EXPECT_FALSE (parent.getChildOptions (&second)->exposeAuxOutputs);
    EXPECT_TRUE (parent.getChildOptions (&first)->forwardParameterChanges);

    parent.removeChild (&second);
    EXPECT_EQ (parent.getChildren(), (std::vector<AlgorithmBase*>{&first, &third}));
    EXPECT_EQ (parent.getChildOptions (&second), nullptr);
}

// Only the parent has its instance-scoped rate, so the child fails. Each level prefixes its own
// description, so the message names the path from parent to child, and a failed prepare leaves
// both unprepared with nothing stored.
TEST (AlgorithmBase, NestedMissingParameterMessage)
{
    Recorder parent ("p"), child ("c");
    parent.addChild (&child);
    ParameterMap map;
    map["p::sampleRate"] = 48000.0f; // only the parent gets a rate

    const auto check = parent.canPrepare (map);
    EXPECT_FALSE (check.success());
    ASSERT_EQ (check.getMessages().size(), 1u);
    EXPECT_EQ (check.getMessage(), "[Recorder] p: [Recorder] c: Missing required parameter: sampleRate");

    EXPECT_EQ (errorText ([&] { parent.prepare (map, true); }),
               "[Testing::Recorder] Cannot prepare instance: [Recorder] p: [Recorder] c: Missing required "
               "parameter: sampleRate");
    EXPECT_FALSE (parent.isPrepared());
    EXPECT_FALSE (child.isPrepared());
    EXPECT_TRUE (parent.getStoredParameters().empty());
}

// An int where a float is declared fails for both instances; canPrepare goes on after the first
// failure and joins the messages with "; ".
TEST (AlgorithmBase, CanPrepareCollectsEveryFailure)
{
    Recorder parent ("p"), child ("c");
    parent.addChild (&child);
    ParameterMap map;
    map["sampleRate"] = 1; // wrong type for both
    EXPECT_EQ (parent.canPrepare (map).getMessage(),
               "[Recorder] p: invalid type: int; expected: float; "
               "[Recorder] p: [Recorder] c: invalid type: int; expected: float");
}

TEST (AlgorithmBase, LifeCycleHooks)
{
    std::vector<std::string> log;
    Recorder parent ("p", &log), child ("c", &log);
    parent.addChild (&child, AlgorithmBase::ChildOptions::none);

    // Reset and release of an instance that was never prepared call no hook.
    parent.reset();
    parent.release();
    EXPECT_TRUE (log.empty());

    // Prepare with true runs onPrepare child first, then resets child then parent. Each reset logs
    // onReset, then the base hook's onRelease and onPrepare.
    parent.prepare (withRate (48000.0f), true);
    EXPECT_EQ (log, (std::vector<std::string>{"c onPrepare", "p onPrepare", "c onReset", "c onRelease:1",
                                              "c onPrepare", "p onReset", "p onRelease:1", "p onPrepare"}));
    EXPECT_TRUE (parent.isPrepared());
    EXPECT_TRUE (child.isPrepared());
    EXPECT_EQ (child.preparedRate, 48000.0f);

    // A second prepare throws and keeps the first preparation; canPrepare returns the same reason
    // without the prefix.
    EXPECT_EQ (errorText ([&] { parent.prepare (withRate (44100.0f), false); }),
               "[Testing::Recorder] Cannot prepare instance: was already prepared");
    EXPECT_TRUE (parent.isPrepared());
    EXPECT_EQ (parent.canPrepare (withRate (44100.0f)).getMessage(), "was already prepared");

    log.clear();
    // After setProcessed, reset repeats the sequence of the reset inside prepare and keeps the
    // processed flag.
    parent.setProcessed (true);
    parent.reset();
    EXPECT_EQ (log, (std::vector<std::string>{"c onReset", "c onRelease:1", "c onPrepare", "p onReset",
                                              "p onRelease:1", "p onPrepare"}));
    EXPECT_TRUE (parent.hasProcessed());

    log.clear();
    // Release runs child before parent, clears the stored parameters before the hooks run, and
    // clears both flags, so a later prepare with another rate succeeds.
    parent.release();
    EXPECT_EQ (log, (std::vector<std::string>{"c onRelease:0", "p onRelease:0"}));
    EXPECT_FALSE (parent.isPrepared());
    EXPECT_FALSE (parent.hasProcessed());
    EXPECT_FALSE (child.isPrepared());
    EXPECT_TRUE (parent.getStoredParameters().empty());

    parent.prepare (withRate (44100.0f), false);
    EXPECT_EQ (parent.preparedRate, 44100.0f);
}

TEST (AlgorithmBase, ParameterChanges)
{
    Recorder parent ("p"), first ("a"), second ("b"), hidden ("h");
    // Before prepare every change is refused with a message.
    EXPECT_EQ (parent.setParameter ("level", 1.0f).getMessage(), "is not prepared");

    parent.prepare (withRate (48000.0f), false);
    // A refusal by an instance without children fails with no message and stores no runtime value.
    const auto refused = parent.setParameter ("level", 1.0f);
    EXPECT_FALSE (refused.success());
    EXPECT_FALSE (refused.hasMessages());
    EXPECT_TRUE (parent.getRuntimeValues().empty());
    parent.release();

    // The hidden child, added with ChildOptions (false, true), never receives changes although it
    // accepts them; the other two use default options.
    parent.addChild (&hidden, AlgorithmBase::ChildOptions (false, true));
    parent.addChild (&first);
    parent.addChild (&second);
    hidden.acceptedChanges = first.acceptedChanges = second.acceptedChanges = {"level"};
    parent.prepare (withRate (48000.0f), false);

    // The parent refuses, so the children are asked in order and the first that accepts ends the
    // search. The value is stored only in that child's runtime values.
    EXPECT_TRUE (parent.setParameter ("level", 2.0f).success());
    EXPECT_EQ (hidden.currentLevel, 0.0f);
    EXPECT_EQ (first.currentLevel, 2.0f);
    EXPECT_EQ (second.currentLevel, 0.0f); // only the first that accepts receives it
    EXPECT_EQ (parent.getRuntimeValues().getValue ("level"), nullptr);
    EXPECT_EQ (any_cast<float> (*first.getRuntimeValues().getValue ("level")), 2.0f);

    parent.acceptedChanges = {"level"};
    EXPECT_TRUE (parent.setParameter ("level", 3.0f).success());
    EXPECT_EQ (parent.currentLevel, 3.0f);
    EXPECT_EQ (first.currentLevel, 2.0f); // the parent accepted, so no child is asked

    // With forwardChanges false the parent's refusal is final: no child is asked, so the call
    // fails and first keeps 2.
    parent.forwardChanges = false;
    parent.acceptedChanges.clear();
    EXPECT_FALSE (parent.setParameter ("level", 4.0f).success());
    EXPECT_EQ (first.currentLevel, 2.0f);

    // A change that throws is reported, not thrown.
    parent.acceptedChanges = {"level"};
    // 5 is an int, so any_cast inside checkParameterChange throws, and setParameter returns the
    // exception as its message.
    EXPECT_EQ (parent.setParameter ("level", 5).getMessage(), "std::exception");
}

TEST (AlgorithmBase, AuxOutputAvailability)
{
    Recorder parent ("p"), child ("c");
    const auto& level = Recorder::level();
    parent.currentLevel = 1.5f;

    // Before prepare canComputeAuxOutput reports the reason, getAuxOutput throws it after its own
    // prefix, and getAuxOutputOr returns the fallback.
    EXPECT_EQ (parent.canComputeAuxOutput ("level", &typeid (float)).getMessage(), "was not prepared");
    EXPECT_EQ (errorText ([&] { parent.getAuxOutput (level); }),
               "[Testing::Recorder] Instance cannot compute aux output: was not prepared");
    EXPECT_EQ (parent.getAuxOutputOr (level, -1.0f), -1.0f);

    parent.prepare (withRate (48000.0f), false);
    EXPECT_EQ (parent.canComputeAuxOutput ("level", &typeid (float)).getMessage(),
               "process() was not called yet");
    EXPECT_EQ (parent.getAuxOutputOr (level, -1.0f), -1.0f);

    // Only after a processed block is the value readable; reset keeps that state, release ends it.
    parent.setProcessed (true);
    EXPECT_EQ (parent.getAuxOutput (level), 1.5f);
    parent.reset();
    EXPECT_EQ (parent.getAuxOutput (level), 1.5f);
    parent.release();
    EXPECT_EQ (parent.canComputeAuxOutput ("level", &typeid (float)).getMessage(), "was not prepared");

    // Asked while unprepared, yet the message is about support, so name and type are checked
    // before state. An unknown name, a float output asked as int, or no type are all unsupported.
    const auto unknown = parent.canComputeAuxOutput ("loudness", &typeid (float));
    EXPECT_FALSE (unknown.flag);
    EXPECT_EQ (unknown.getMessage(), "requested aux output is not supported");
    EXPECT_EQ (parent.canComputeAuxOutput ("level", &typeid (int)).getMessage(),
               "requested aux output is not supported");
    EXPECT_EQ (parent.canComputeAuxOutput ("level", nullptr).getMessage(),
               "requested aux output is not supported");

    // A Parameter<int> of the same name gets the fallback because the declared type is float.
    const Parameter<int> wrongType ("level");
    EXPECT_EQ (parent.getAuxOutputOr (wrongType, 7), 7);
}

TEST (AlgorithmBase, AuxOutputsOfChildren)
{
    // A parent that declares nothing sees a child's aux output only when the child exposes it.
    struct Plain : AlgorithmBase
    {
        Plain() : AlgorithmBase ("Plain", "parent") {}
        using AlgorithmBase::addChild;
    };
    Plain parent;
    Recorder child ("c");
    child.currentLevel = 2.5f;
    // ChildOptions::none hides the child's level, so the parent reports it as unsupported.
    parent.addChild (&child, AlgorithmBase::ChildOptions::none);
    parent.prepare (withRate (48000.0f), false);
    parent.setProcessed (true);
    EXPECT_EQ (parent.canComputeAuxOutput ("level", &typeid (float)).getMessage(),
               "requested aux output is not supported");
    EXPECT_EQ (parent.getAuxOutputOr (Recorder::level(), -1.0f), -1.0f);
    parent.release();

    parent.removeChild (&child);
    // Re-added with default options, the child's level is exposed and read through the parent.
    parent.addChild (&child);
    parent.prepare (withRate (48000.0f), false);
    parent.setProcessed (true);
    EXPECT_EQ (parent.getAuxOutput (Recorder::level()), 2.5f);

    // The parent's own declaration of the same name wins.
    Recorder owner ("o"), exposed ("e");
    owner.currentLevel = 1.0f;
    exposed.currentLevel = 9.0f;
    // Both declare level; the owner returns its own 1.0, not the child's 9.0.
    owner.addChild (&exposed);
    owner.prepare (withRate (48000.0f), false);
    owner.setProcessed (true);
    EXPECT_EQ (owner.getAuxOutput (Recorder::level()), 1.0f);
}

/*
 * Exercises the validation result type, its flag-plus-flag companion, the type-name helpers and
 * the exception classes that build their text from both. CheckResult holds a success flag and an
 * ordered list of messages. Adding an error, combining with &= or merging another result can clear
 * the flag, and each appends text; getMessage joins the list with "; ". TypeName gives either the
 * fully qualified name or a clean form without the vantor namespace and class/struct keywords. The
 * exceptions prefix their text with the clean dynamic type of the object passed as their source.
 */
#include "framework/CheckResult.h"
#include "framework/AlgorithmExceptions.h"
#include "framework/TypeName.h"

#include <gtest/gtest.h>

namespace vantor
{
namespace Metering
{
struct ExampleLoudnessMeter
{
    // The virtual destructor makes the type polymorphic, which lets cleanOf report the dynamic
    // type behind a base reference instead of the static one.
    virtual ~ExampleLoudnessMeter() = default;
};
struct DerivedLoudnessMeter : ExampleLoudnessMeter
{
};
} // namespace Metering
template <class T> struct TestSpecification
{
};
template <class T> struct TestMultiChannel
{
};
} // namespace vantor
template <class T> struct TestVector
{
};

using namespace vantor;

TEST (CheckResult, MessagesJoinAndAllocateOnlyWhenNeeded)
{
    CheckResult none (true);
    EXPECT_TRUE (none.success());
    EXPECT_EQ (none.getMessage(), "");
    EXPECT_FALSE (none.hasMessages());

    // An empty message is not stored, so a failed result can still report that it has no messages.
    CheckResult emptyText (false, "");
    EXPECT_FALSE (emptyText.success());
    EXPECT_FALSE (emptyText.hasMessages());

    CheckResult two (true);
    two.addError ("a");
    two.addError (std::string ("b"));
    EXPECT_FALSE (two.success());
    EXPECT_EQ (two.getMessage(), "a; b");

    // The copy owns its own message list: adding "c" to it leaves the original at "a; b".
    CheckResult copy (two);
    copy.addError ("c");
    EXPECT_EQ (two.getMessage(), "a; b");
    EXPECT_EQ (copy.getMessage(), "a; b; c");
}

TEST (CheckResult, CombineKeepsOrderAndFlag)
{
    CheckResult a (true);
    // &= ands the flags, so a failure without text turns a passing result false while adding no
    // message.
    a &= CheckResult (false);
    EXPECT_FALSE (a.success());
    EXPECT_FALSE (a.hasMessages());

    CheckResult b (true);
    // A passing result may carry a message; combining keeps the flag true and still appends the
    // note.
    b &= CheckResult (true, "note");
    EXPECT_TRUE (b.success());
    EXPECT_EQ (b.getMessage(), "note");

    CheckResult c (false, "first");
    // Combining a result with itself appends its own messages again, so one "first" becomes two.
    c &= c;
    EXPECT_EQ (c.getMessage(), "first; first");
}

TEST (CheckResult, MergePrefixesEachMessage)
{
    CheckResult other (false, "a");
    other.addError ("b");
    CheckResult r (true);
    // merge writes "prefix: message" for each entry of the other result, keeps their order, and
    // takes on its failure.
    r.merge ("invalid input", other);
    EXPECT_FALSE (r.success());
    ASSERT_EQ (r.getMessages().size(), 2u);
    EXPECT_EQ (r.getMessages()[0], "invalid input: a");
    EXPECT_EQ (r.getMessages()[1], "invalid input: b");
    EXPECT_EQ (r.getMessage(), "invalid input: a; invalid input: b");
}

TEST (CheckResultAndFlag, Constructors)
{
    CheckResultAndFlag a (CheckResult (true));
    EXPECT_TRUE (a.flag);
    EXPECT_TRUE (a.success());
    CheckResultAndFlag b (CheckResult (true), false);
    EXPECT_FALSE (b.flag);
    // A bare bool sets the flag and leaves a failed result with no messages.
    CheckResultAndFlag c (true);
    EXPECT_TRUE (c.flag);
    EXPECT_FALSE (c.success());
    EXPECT_FALSE (c.result.hasMessages());
}

TEST (TypeName, ReadableAndClean)
{
    EXPECT_EQ (TypeName::readable<int>(), "int");
    EXPECT_EQ (TypeName::readable<float>(), "float");
    EXPECT_EQ (TypeName::readable<void>(), "void");
    // The clean form drops the vantor:: namespace but keeps inner namespaces such as Metering.
    EXPECT_EQ (TypeName::clean<Metering::ExampleLoudnessMeter>(), "Metering::ExampleLoudnessMeter");
    EXPECT_EQ ((TypeName::clean<TestSpecification<TestMultiChannel<TestVector<float>>>>()),
               "TestSpecification<TestMultiChannel<TestVector<float>>>");
    // readable keeps every namespace; TestVector is declared at global scope, so it gets no
    // prefix.
    EXPECT_EQ ((TypeName::readable<TestSpecification<TestMultiChannel<TestVector<float>>>>()),
               "vantor::TestSpecification<vantor::TestMultiChannel<TestVector<float>>>");
    // Compiler-style spellings are cleaned too: the class/struct keywords, the namespace and the
    // space between closing brackets all go.
    EXPECT_EQ (TypeName::cleanName ("class vantor::A<struct vantor::B<int> >"), "A<B<int>>");

    Metering::DerivedLoudnessMeter derived;
    const Metering::ExampleLoudnessMeter& base = derived;
    EXPECT_EQ (TypeName::cleanOf (base), "Metering::DerivedLoudnessMeter");
}

TEST (AlgorithmExceptions, Texts)
{
    Metering::ExampleLoudnessMeter meter;
    const Metering::ExampleLoudnessMeter* source = &meter;
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // Each text is "[clean type of source] base text", followed by ": detail" only when the detail
    // is not empty; a null source drops the bracketed part.
    const Case cases[] = {
        {AlgorithmExceptions::MissingRequiredParameter (source, "hopSize").what(),
         "[Metering::ExampleLoudnessMeter] Missing required parameter: hopSize"},
        {AlgorithmExceptions::InvalidParameterValue (source, "sampleRate",
                                                     "value: -1; violated condition: > 0")
             .what(),
         "[Metering::ExampleLoudnessMeter] Invalid parameter value: key: sampleRate; value: -1; violated "
         "condition: > 0"},
        {AlgorithmExceptions::CannotProcess (source, "").what(),
         "[Metering::ExampleLoudnessMeter] Instance cannot process"},
        {AlgorithmExceptions::CannotPrepare (source, "was already prepared").what(),
         "[Metering::ExampleLoudnessMeter] Cannot prepare instance: was already prepared"},
        {AlgorithmExceptions::CannotComputeAuxOutput (source, "x").what(),
         "[Metering::ExampleLoudnessMeter] Instance cannot compute aux output: x"},
        {AlgorithmExceptions::InvalidArgument (nullptr, "channel index out of bounds").what(),
         "Invalid argument(s) given: channel index out of bounds"},
        {AlgorithmExceptions::InvalidState (nullptr, "").what(), "Instance is in an invalid state"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);

    try
    {
        // The exceptions derive from std::runtime_error, so catching that base still yields the
        // full text.
        throw AlgorithmExceptions::InvalidState (source, "d");
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "[Metering::ExampleLoudnessMeter] Instance is in an invalid state: d");
    }
}

#pragma once

#include "framework/AlgorithmBase.h"
#include "framework/AlgorithmExceptions.h"
#include "framework/CheckResult.h"
#include "framework/Specification.h"

#include <exception>

namespace vantor
{

/** An algorithm with a typed input and output and a Specification object for each.

    Callers run it with processChecked, which tests the block against its Specification objects first. */
template <class In, class Out> class Algorithm : public AlgorithmBase
{
public:
    using InputType = In;
    using OutputType = Out;

    using AlgorithmBase::AlgorithmBase;

    /** The largest input accepted in one call. */
    virtual Specification<In> getMaximumInputSpecification() const { return getInputSpecification(); }
    /** The inputs canProcess accepts; unbounded unless an algorithm says otherwise. */
    virtual Specification<In> getInputSpecification() const { return Specification<In>(); }
    /** The largest output one call produces. */
    virtual Specification<Out> getMaximumOutputSpecification() const { return getOutputSpecification(); }
    /** The outputs canProcess accepts. */
    virtual Specification<Out> getOutputSpecification() const { return Specification<Out>(); }

    /** Never throws: the block against the current specifications; exceptions of the checks become
        failed results. */
    virtual CheckResult canProcess (const In& input, const Out& output) const
    {
        try
        {
            if (!isPrepared())
                return CheckResult (false, "was not prepared");
            CheckResult result (true);
            result.merge ("invalid input", getInputSpecification().check (input));
            result.merge ("invalid output", getOutputSpecification().check (output));
            return result;
        }
        catch (const std::exception& e)
        {
            return CheckResult (false, e.what());
        }
        catch (...)
        {
            return CheckResult (false, "unknown exception");
        }
    }

    virtual void process (const In& input, Out& output) = 0;

    /** canProcess, then process; throws AlgorithmExceptions::CannotProcess when the check fails.
        The processed flag is set only when process returns. */
    void processChecked (const In& input, Out& output)
    {
        const auto check = canProcess (input, output);
        if (!check.success())
            throw AlgorithmExceptions::CannotProcess (this, check.getMessage());
        process (input, output);
        setProcessed (true);
    }
};

} // namespace vantor

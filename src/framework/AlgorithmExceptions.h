#pragma once

#include "framework/TypeName.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace vantor
{
namespace AlgorithmExceptions
{

/** Base of the framework's failures. The text is "[" source class "] " kind ": " details, built
    once at construction; the source class is left out when there is no source object. */
class Error : public std::runtime_error
{
public:
    /** The composed text for a source class name (may be empty), a kind text and details. */
    static std::string composeText (const std::string& sourceName, const std::string& kindText,
                                    const std::string& details);

    /** The cleaned class name of the object whose operation failed, empty for none. */
    template <class Source> static std::string sourceNameOf (const Source* source)
    {
        return source != nullptr ? TypeName::cleanOf (*source) : std::string();
    }
    static std::string sourceNameOf (std::nullptr_t) { return {}; }

protected:
    Error (const std::string& sourceName, const char* kindText, const std::string& details)
        : std::runtime_error (composeText (sourceName, kindText, details))
    {
    }
};

#define KESTRA_ALGORITHM_ERROR_KIND(ClassName, kindText)                                                     \
    class ClassName : public Error                                                                           \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr const char* kind = kindText;                                                        \
        template <class Source>                                                                              \
        ClassName (const Source* source, const std::string& details)                                         \
            : Error (sourceNameOf (source), kind, details)                                                   \
        {                                                                                                    \
        }                                                                                                    \
        ClassName (std::nullptr_t, const std::string& details) : Error (std::string(), kind, details) {}     \
    };

/** Source object (or none), details. */
KESTRA_ALGORITHM_ERROR_KIND (InvalidArgument, "Invalid argument(s) given")
KESTRA_ALGORITHM_ERROR_KIND (InvalidState, "Instance is in an invalid state")
/** Algorithm, details. */
KESTRA_ALGORITHM_ERROR_KIND (CannotPrepare, "Cannot prepare instance")
KESTRA_ALGORITHM_ERROR_KIND (CannotProcess, "Instance cannot process")
KESTRA_ALGORITHM_ERROR_KIND (CannotComputeAuxOutput, "Instance cannot compute aux output")
/** Algorithm, parameter name. */
KESTRA_ALGORITHM_ERROR_KIND (MissingRequiredParameter, "Missing required parameter")

#undef KESTRA_ALGORITHM_ERROR_KIND

/** Algorithm, parameter name and the validator's messages; details "key: " name "; " messages. */
class InvalidParameterValue : public Error
{
public:
    static constexpr const char* kind = "Invalid parameter value";

    template <class Source>
    InvalidParameterValue (const Source* source, const std::string& parameterName,
                           const std::string& messages)
        : Error (sourceNameOf (source), kind, details (parameterName, messages))
    {
    }
    InvalidParameterValue (std::nullptr_t, const std::string& parameterName, const std::string& messages)
        : Error (std::string(), kind, details (parameterName, messages))
    {
    }

private:
    static std::string details (const std::string& parameterName, const std::string& messages)
    {
        return "key: " + parameterName + "; " + messages;
    }
};

} // namespace AlgorithmExceptions
} // namespace vantor

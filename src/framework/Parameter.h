#pragma once

#include "framework/Any.h"
#include "framework/CheckResult.h"
#include "framework/TypeName.h"
#include "framework/Validator.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace vantor
{

class AlgorithmBase;

/** A named declaration of an algorithm parameter or aux output and the type of its value.

    Declarations are static objects shared by all instances of an algorithm class. Declare them as
    function-local statics (a static member function returning a reference to a local static), so
    they are built on first use and never depend on the order in which translation units are
    initialised:

        static const Parameter<float>& sampleRate()
        {
            static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
            return declaration;
        }
*/
class ParameterBase
{
public:
    ParameterBase (std::string parameterName, const std::type_info& valueType)
        : name (std::move (parameterName)), type (&valueType)
    {
    }
    virtual ~ParameterBase() = default;

    virtual bool isRequired() const = 0;
    /** The validator's condition text, empty without validator. */
    virtual std::string getConditionText() const = 0;
    /** Type test, then the validator. */
    virtual CheckResult check (const any& value) const = 0;

    const std::string& getName() const noexcept { return name; }
    const std::type_info& getType() const noexcept { return *type; }

protected:
    ParameterBase (const ParameterBase&) = default;
    ParameterBase& operator= (const ParameterBase&) = default;

private:
    std::string name;
    const std::type_info* type;
};

template <class T> class TypedParameterBase : public ParameterBase
{
public:
    using ValueType = T;

    TypedParameterBase (const TypedParameterBase&) = delete;
    TypedParameterBase& operator= (const TypedParameterBase&) = delete;

    bool isRequired() const override { return defaultValue == nullptr; }

    std::string getConditionText() const override
    {
        return validator != nullptr ? validator->getCondition() : std::string();
    }

    CheckResult check (const any& value) const override
    {
        if (value.type() != typeid (T))
            return CheckResult (false, "invalid type: " + TypeName::readable (value.type()) +
                                           "; expected: " + TypeName::readable (typeid (T)));
        if (validator != nullptr)
            return validator->validate (any_cast<const T&> (value));
        return CheckResult (true);
    }

    /** Null for a required parameter. */
    const T* getDefaultValue() const noexcept { return defaultValue.get(); }
    /** Null when there is none. */
    const Validator<T>* getValidator() const noexcept { return validator.get(); }

protected:
    /** Takes ownership of the validator (may be null). */
    TypedParameterBase (std::string parameterName, std::unique_ptr<T> defaultVal,
                        Validator<T>* validatorToOwn)
        : ParameterBase (std::move (parameterName), typeid (T)), defaultValue (std::move (defaultVal)),
          validator (validatorToOwn)
    {
    }

private:
    std::unique_ptr<T> defaultValue;
    std::unique_ptr<Validator<T>> validator;
};

/** A required parameter (no default); also the declaration of an aux output. */
template <class T> class Parameter : public TypedParameterBase<T>
{
public:
    explicit Parameter (std::string parameterName, Validator<T>* validatorToOwn = nullptr)
        : TypedParameterBase<T> (std::move (parameterName), nullptr, validatorToOwn)
    {
    }
};

/** A parameter with a default value, used when the map has no entry. */
template <class T> class OptionalParameter : public TypedParameterBase<T>
{
public:
    OptionalParameter (std::string parameterName, const T& defaultVal, Validator<T>* validatorToOwn = nullptr)
        : TypedParameterBase<T> (std::move (parameterName), std::make_unique<T> (defaultVal), validatorToOwn)
    {
    }
};

/** A declaration bound to one algorithm instance; copies refer to the same declaration. */
class ParameterInfo : public ParameterBase
{
public:
    ParameterInfo (const AlgorithmBase* owningAlgorithm, const ParameterBase& declarationToUse)
        : ParameterBase (declarationToUse.getName(), declarationToUse.getType()), algorithm (owningAlgorithm),
          declaration (&declarationToUse)
    {
    }
    ParameterInfo (const ParameterInfo&) = default;
    ParameterInfo& operator= (const ParameterInfo&) = default;

    bool isRequired() const override { return declaration->isRequired(); }
    std::string getConditionText() const override { return declaration->getConditionText(); }
    CheckResult check (const any& value) const override { return declaration->check (value); }

    const AlgorithmBase* getAlgorithm() const noexcept { return algorithm; }
    const ParameterBase& getDeclaration() const noexcept { return *declaration; }

private:
    const AlgorithmBase* algorithm;
    const ParameterBase* declaration;
};

} // namespace vantor

#include "framework/ParameterMap.h"

#include "framework/AlgorithmBase.h"
#include "framework/AlgorithmExceptions.h"

namespace vantor
{

const any* ParameterMap::findEntry (const std::string& name, const AlgorithmBase* algorithm,
                                    const std::type_info* type) const
{
    const auto lookUp = [this, type] (const std::string& key) -> const any*
    {
        const auto found = entries.find (key);
        if (found == entries.end())
            return nullptr;
        if (type != nullptr && found->second.type() != *type)
            return nullptr;
        return &found->second;
    };

    if (algorithm != nullptr)
    {
        if (const any* entry = lookUp (algorithm->getInstanceName() + "::" + name))
            return entry;
        if (const any* entry = lookUp (algorithm->getTypeName() + "::" + name))
            return entry;
    }
    return lookUp (name);
}

const any* ParameterMap::getValue (const std::string& key) const
{
    const auto found = entries.find (key);
    return found != entries.end() ? &found->second : nullptr;
}

CheckResult ParameterMap::check (const ParameterBase& declaration, const AlgorithmBase* algorithm) const
{
    if (const any* entry = find (declaration.getName(), algorithm))
        return declaration.check (*entry);
    if (declaration.isRequired())
        return CheckResult (false, "Missing required parameter: " + declaration.getName());
    return CheckResult (true);
}

void ParameterMap::throwMissingRequiredParameter (const AlgorithmBase* algorithm, const std::string& name)
{
    throw AlgorithmExceptions::MissingRequiredParameter (algorithm, name);
}

void ParameterMap::throwInvalidParameterValue (const AlgorithmBase* algorithm, const std::string& name,
                                               const std::string& messages)
{
    throw AlgorithmExceptions::InvalidParameterValue (algorithm, name, messages);
}

} // namespace vantor

/*
 * Implements the life cycle that every algorithm in a tree shares. Construction names the
 * algorithm, and addChild and removeChild keep the child list together with each child's options;
 * prepare, reset, release and setParameter then walk that list. prepare first runs canPrepare,
 * which checks this algorithm's parameters and calls each child's canPrepare recursively, so
 * nothing is prepared unless the whole tree accepts the map; children are then prepared before
 * onPrepare runs. Aux outputs are looked up in this algorithm first and then in children whose
 * options expose them, stopping at the first that claims the name. The virtual defaults at the end
 * let a subclass override only the steps it needs.
 */
#include "framework/AlgorithmBase.h"

#include "framework/ToString.h"

#include <exception>

namespace vantor
{

namespace
{
// An algorithm given no instance name is named after its own address, so descriptions can still
// tell instances apart.
std::string nameOrAddress (std::string instanceName, const void* address)
{
    return instanceName.empty() ? addressToString (address) : instanceName;
}
} // namespace

// this is used only as an address here, while the object is still being built.
AlgorithmBase::AlgorithmBase (std::string type, std::string instance)
    : typeName (std::move (type)), instanceName (nameOrAddress (std::move (instance), this))
{
}

AlgorithmBase::~AlgorithmBase() = default;

std::string AlgorithmBase::getDescription() const
{
    // For example, type "Gain" and instance "left" give "[Gain] left".
    std::string description = "[" + typeName + "]";
    if (!instanceName.empty())
        description += " " + instanceName;
    return description;
}

// Children ----------------------------------------------------------------------------------------

void AlgorithmBase::addChild (AlgorithmBase* child, const ChildOptions& options, int position)
{
    // A null child is refused with an exception before anything is stored.
    if (child == nullptr)
        throw AlgorithmExceptions::InvalidArgument (this, "child must not be null");
    // Adding the same child again replaces its options.
    childOptions[child] = options;
    child->setParent (this);
    insertChild (child, position);
}

void AlgorithmBase::removeChild (AlgorithmBase* child)
{
    childOptions.erase (child);
    // The parent is cleared only when eraseChild reports that the child was in the list and the
    // child still names this algorithm as its parent, so a child that now has another parent keeps
    // it.
    if (eraseChild (child) && child != nullptr && child->getParent() == this)
        child->setParent (nullptr);
}

const AlgorithmBase::ChildOptions* AlgorithmBase::getChildOptions (const AlgorithmBase* child) const
{
    const auto found = childOptions.find (child);
    // Null for a pointer that was not added through addChild.
    return found != childOptions.end() ? &found->second : nullptr;
}

// Declarations ------------------------------------------------------------------------------------

void AlgorithmBase::addParameter (const ParameterBase& declaration)
{
    // Each declaration is stored together with this algorithm's pointer; checkParameters later
    // tests every one of them against the map given to prepare.
    parameters.emplace_back (this, declaration);
}

void AlgorithmBase::addRuntimeParameter (const ParameterBase& declaration)
{
    runtimeParameters.emplace_back (this, declaration);
}

void AlgorithmBase::addAuxOutput (const ParameterBase& declaration)
{
    auxOutputs.emplace_back (this, declaration);
}

// Life cycle --------------------------------------------------------------------------------------

CheckResult AlgorithmBase::checkForPrepare (const ParameterMap& parameterMap) const
{
    // Every parameter and every child is checked, even after a failure, and the results are
    // combined with &=.
    CheckResult result (true);
    result &= checkParameters (parameterMap);
    for (auto* child : getChildren())
        result &= checkChild (parameterMap, child);
    // The combined result is merged under this algorithm's description.
    return CheckResult (true).merge (getDescription(), result);
}

CheckResult AlgorithmBase::canPrepare (const ParameterMap& parameterMap) const
{
    // A second prepare without a release in between is refused, so prepare then throws
    // CannotPrepare.
    if (prepared)
        return CheckResult (false, "was already prepared");
    try
    {
        // checkForPrepare calls each child's canPrepare, so an exception from anywhere in the
        // subtree ends up here as a failed result.
        return checkForPrepare (parameterMap);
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

void AlgorithmBase::prepare (const ParameterMap& parameterMap, bool resetAfterPrepare)
{
    const auto check = canPrepare (parameterMap);
    if (!check.success())
        throw AlgorithmExceptions::CannotPrepare (this, check.getMessage());

    // Children are prepared before this algorithm's onPrepare, always without their own reset; the
    // reset of the whole tree follows below once everything is prepared.
    for (auto* child : getChildren())
        prepareChild (parameterMap, child);
    onPrepare (parameterMap);
    // The address test avoids assigning storedParameters to itself when that is the map passed in.
    if (&parameterMap != &storedParameters)
        storedParameters = parameterMap;
    // prepared is set only after onPrepare returns, so if a child or onPrepare throws, this
    // algorithm stays unprepared.
    prepared = true;

    if (resetAfterPrepare)
    {
        for (auto* child : getChildren())
            child->reset();
        onReset();
    }
}

void AlgorithmBase::reset()
{
    // A reset before prepare does nothing; otherwise children are reset before this algorithm.
    if (!prepared)
        return;
    for (auto* child : getChildren())
        child->reset();
    onReset();
}

void AlgorithmBase::release()
{
    if (!prepared)
        return;
    // The flags and stored values are cleared before the children and onRelease run, so onRelease
    // sees the algorithm as already unprepared.
    prepared = false;
    processed = false;
    storedParameters.clear();
    runtimeValues.clear();
    for (auto* child : getChildren())
        child->release();
    onRelease();
}

CheckResult AlgorithmBase::setParameter (const std::string& name, const any& value)
{
    if (!prepared)
        return CheckResult (false, "is not prepared");
    try
    {
        // An accepted change is stored among the runtime values; the flag tells whether this
        // algorithm handled the name.
        const auto change = checkParameterChange (name, value);
        if (change.success())
            runtimeValues.setValue (name, value);
        // When the flag is unset, the own result is returned at once and no child is asked.
        if (!change.flag)
            return change.result;

        bool accepted = change.success();
        // Children are asked only while nothing has accepted the value, and only those whose
        // options forward parameter changes; the first child that accepts ends the loop.
        for (auto* child : getChildren())
        {
            if (accepted)
                break;
            const auto* options = getChildOptions (child);
            if (options != nullptr && options->forwardParameterChanges)
                accepted = child->setParameter (name, value).success();
        }
        // The result carries only whether anyone accepted, not the messages of the refusals.
        return CheckResult (accepted);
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

// Aux outputs -------------------------------------------------------------------------------------

CheckResultAndFlag AlgorithmBase::unsupportedAuxOutput()
{
    return CheckResultAndFlag (CheckResult (false, "requested aux output is not supported"), false);
}

bool AlgorithmBase::declaresAuxOutput (const std::string& name, const std::type_info& type) const
{
    // A declaration matches only when both its name and its type are equal.
    for (const auto& declaration : auxOutputs)
        if (declaration.getName() == name && declaration.getType() == type)
            return true;
    for (auto* child : getChildren())
    {
        const auto* options = getChildOptions (child);
        // A child counts only when its options expose aux outputs, and the search then recurses
        // through it.
        if (options != nullptr && options->exposeAuxOutputs && child->declaresAuxOutput (name, type))
            return true;
    }
    return false;
}

CheckResultAndFlag AlgorithmBase::canComputeAuxOutput (const std::string& name,
                                                       const std::type_info* type) const
{
    try
    {
        // A set flag means this level knows the aux output, whether or not it can compute it now,
        // and it ends the search.
        auto own = checkAuxOutput (name, type);
        if (own.flag)
            return own;
        for (auto* child : getChildren())
        {
            const auto* options = getChildOptions (child);
            if (options == nullptr || !options->exposeAuxOutputs)
                continue;
            auto fromChild = child->canComputeAuxOutput (name, type);
            if (fromChild.flag)
                return fromChild;
        }
        // No level claimed the name, so the result is the unsupported one with the flag unset.
        return unsupportedAuxOutput();
    }
    catch (const std::exception& e)
    {
        // Stop the search here: the failure belongs to whoever knows this aux output.
        return CheckResultAndFlag (CheckResult (false, e.what()), true);
    }
    catch (...)
    {
        return CheckResultAndFlag (CheckResult (false, "unknown exception"), true);
    }
}

any AlgorithmBase::computeAuxOutput (const std::string& name)
{
    // A value from this algorithm wins; an empty any means it has none, and the exposed children
    // are then asked in order.
    any value = getAuxOutputValue (name);
    if (value.has_value())
        return value;
    for (auto* child : getChildren())
    {
        const auto* options = getChildOptions (child);
        if (options == nullptr || !options->exposeAuxOutputs)
            continue;
        value = child->computeAuxOutput (name);
        if (value.has_value())
            return value;
    }
    // Empty when neither this algorithm nor any exposed child gives a value.
    return any();
}

void AlgorithmBase::throwCannotComputeAuxOutput (const std::string& details) const
{
    throw AlgorithmExceptions::CannotComputeAuxOutput (this, details);
}

// Framework defaults ------------------------------------------------------------------------------

CheckResult AlgorithmBase::checkParameters (const ParameterMap& parameterMap) const
{
    CheckResult result (true);
    for (const auto& declaration : parameters)
        result &= parameterMap.check (declaration, this);
    return result;
}

CheckResult AlgorithmBase::checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const
{
    // Each child is checked with the map that getChildParameters derives for it, which by default
    // is the whole map.
    return child->canPrepare (getChildParameters (parameterMap, child));
}

void AlgorithmBase::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    // false, because prepare resets the whole tree itself after everything is prepared.
    child->prepare (getChildParameters (parameterMap, child), false);
}

ParameterMap AlgorithmBase::getChildParameters (const ParameterMap& parameterMap, const AlgorithmBase*) const
{
    return parameterMap;
}

void AlgorithmBase::onPrepare (const ParameterMap&) {}

CheckResultAndFlag AlgorithmBase::checkParameterChange (const std::string&, const any&)
{
    // The default accepts any change without looking at its name or value.
    return CheckResultAndFlag (true);
}

CheckResultAndFlag AlgorithmBase::checkAuxOutput (const std::string& name, const std::type_info* type) const
{
    // Without a type nothing can match a declaration, so the output is unsupported.
    if (type == nullptr)
        return unsupportedAuxOutput();

    if (!declaresAuxOutput (name, *type))
        return unsupportedAuxOutput();
    // Past the declaration test the flag is set, so a declared output that is not ready yet fails
    // here without asking any child.
    if (!prepared)
        return CheckResultAndFlag (CheckResult (false, "was not prepared"), true);
    if (!processed)
        return CheckResultAndFlag (CheckResult (false, "process() was not called yet"), true);
    return CheckResultAndFlag (CheckResult (true), true);
}

any AlgorithmBase::getAuxOutputValue (const std::string&)
{
    return any();
}

void AlgorithmBase::onReset()
{
    onRelease();
    // The default reset is a release followed by a prepare with the parameters of the last
    // prepare; it prepares from a copy, so onPrepare sees those values even if storedParameters
    // changes during the call.
    const ParameterMap parametersCopy (storedParameters);
    onPrepare (parametersCopy);
}

void AlgorithmBase::onRelease() {}

} // namespace vantor

#pragma once

#include "framework/AlgorithmExceptions.h"
#include "framework/Any.h"
#include "framework/CheckResult.h"
#include "framework/Parameter.h"
#include "framework/ParameterMap.h"
#include "framework/TreeNode.h"

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace vantor
{

/** The part of every algorithm that does not depend on its input and output types: names, the
    tree of children, the declarations, the life cycle, parameter changes and aux outputs.

    Tests report through check results; operations that cannot do their job throw a kind of
    AlgorithmExceptions::Error. An algorithm tree is driven by one thread at a time. */
class AlgorithmBase : public Tree::Node<AlgorithmBase>
{
public:
    struct ChildOptions
    {
        /** Both flags set. */
        constexpr ChildOptions() noexcept : forwardParameterChanges (true), exposeAuxOutputs (true) {}
        constexpr ChildOptions (bool forward, bool expose) noexcept
            : forwardParameterChanges (forward), exposeAuxOutputs (expose)
        {
        }

        /** setParameter on the parent may pass a change on to this child. */
        bool forwardParameterChanges;
        /** The parent's aux-output queries search this child and its exposed descendants. */
        bool exposeAuxOutputs;

        /** Both flags cleared. */
        static const ChildOptions none;
    };

    /** An empty instance name is replaced by the text of the instance's address. */
    AlgorithmBase (std::string typeName, std::string instanceName);
    /** Does not release the algorithm and does not touch its children. */
    ~AlgorithmBase() override;

    const std::string& getTypeName() const noexcept { return typeName; }
    const std::string& getInstanceName() const noexcept { return instanceName; }
    /** "[" type name "]", then a blank and the instance name; the prefix of check messages. */
    std::string getDescription() const;

    bool isPrepared() const noexcept { return prepared; }
    bool hasProcessed() const noexcept { return processed; }
    /** For meters restoring a saved state. */
    void setProcessed (bool hasProcessedInput) noexcept { processed = hasProcessedInput; }

    // Children -------------------------------------------------------------------------------
    /** Registers a child (replacing earlier options of the same child) before the child at the
        position; a negative position, or one past the last child, appends. */
    void addChild (AlgorithmBase* child, const ChildOptions& options = ChildOptions(), int position = -1);
    void removeChild (AlgorithmBase* child);
    /** The options of a registered child, or none when it is not one. */
    const ChildOptions* getChildOptions (const AlgorithmBase* child) const;

    // Declarations ---------------------------------------------------------------------------
    const std::vector<ParameterInfo>& getParameters() const noexcept { return parameters; }
    const std::vector<ParameterInfo>& getRuntimeParameters() const noexcept { return runtimeParameters; }
    const std::vector<ParameterInfo>& getAuxOutputs() const noexcept { return auxOutputs; }

    // Life cycle -----------------------------------------------------------------------------
    /** Never throws: exceptions of the checks become failed results. */
    CheckResult canPrepare (const ParameterMap& parameterMap) const;
    /** Throws AlgorithmExceptions::CannotPrepare when canPrepare fails, changing nothing. */
    virtual void prepare (const ParameterMap& parameterMap, bool resetAfterPrepare);
    void reset();
    void release();

    /** A change while prepared; never throws (exceptions become failed results). */
    CheckResult setParameter (const std::string& name, const any& value);

    /** The map given to the last successful prepare; empty when not prepared. */
    const ParameterMap& getStoredParameters() const noexcept { return storedParameters; }
    /** The last value accepted through setParameter under each name. */
    const ParameterMap& getRuntimeValues() const noexcept { return runtimeValues; }

    /** A parameter read from the stored parameters on behalf of this instance. */
    template <class T> T getParameter (const TypedParameterBase<T>& declaration) const
    {
        return storedParameters.get (declaration, this);
    }

    // Aux outputs ----------------------------------------------------------------------------
    /** Never throws; the flag says whether someone in the tree knows the aux output. */
    CheckResultAndFlag canComputeAuxOutput (const std::string& name, const std::type_info* type) const;
    /** Empty when nobody delivers the value. */
    any computeAuxOutput (const std::string& name);

    /** Throws AlgorithmExceptions::CannotComputeAuxOutput, or bad_any_cast for an empty or
        wrongly typed value. */
    template <class T> T getAuxOutput (const TypedParameterBase<T>& declaration)
    {
        const auto check = canComputeAuxOutput (declaration.getName(), &declaration.getType());
        if (!check.success())
            throwCannotComputeAuxOutput (check.getMessage());
        return any_cast<T> (computeAuxOutput (declaration.getName()));
    }

    /** The fallback when the aux output cannot be computed or has another type. */
    template <class T>
    T getAuxOutputOr (const TypedParameterBase<T>& declaration, const NonDeduced<T>& fallback)
    {
        if (!canComputeAuxOutput (declaration.getName(), &declaration.getType()).success())
            return fallback;
        const any value = computeAuxOutput (declaration.getName());
        const T* held = any_cast<T> (&value);
        return held != nullptr ? *held : fallback;
    }

    /** The failed result "requested aux output is not supported", flag clear. */
    static CheckResultAndFlag unsupportedAuxOutput();

protected:
    void addParameter (const ParameterBase& declaration);
    void addRuntimeParameter (const ParameterBase& declaration);
    void addAuxOutput (const ParameterBase& declaration);

    // Customisation points, in the order of the framework's slots -----------------------------
    /** Tests every registered declaration against the map; collects all failures. */
    virtual CheckResult checkParameters (const ParameterMap& parameterMap) const;
    /** The child's canPrepare on getChildParameters. */
    virtual CheckResult checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const;
    /** The child's prepare on getChildParameters, without reset. */
    virtual void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child);
    /** A copy of the parent's parameters. */
    virtual ParameterMap getChildParameters (const ParameterMap& parameterMap,
                                             const AlgorithmBase* child) const;
    virtual void onPrepare (const ParameterMap& parameterMap);
    /** Applies an accepted change. Flag: pass the change on to the children. Refuses by default. */
    virtual CheckResultAndFlag checkParameterChange (const std::string& name, const any& value);
    /** Flag: this instance (or an exposing child) declares the aux output. */
    virtual CheckResultAndFlag checkAuxOutput (const std::string& name, const std::type_info* type) const;
    virtual any getAuxOutputValue (const std::string& name);
    /** onRelease, then onPrepare with the stored parameters. */
    virtual void onReset();
    virtual void onRelease();

private:
    [[noreturn]] void throwCannotComputeAuxOutput (const std::string& details) const;
    CheckResult checkForPrepare (const ParameterMap& parameterMap) const;
    /** Own declarations, then those of exposing children, recursively. */
    bool declaresAuxOutput (const std::string& name, const std::type_info& type) const;

    const std::string typeName;
    const std::string instanceName;
    std::map<const AlgorithmBase*, ChildOptions> childOptions;
    bool prepared = false;
    bool processed = false;
    std::vector<ParameterInfo> parameters;
    ParameterMap storedParameters;
    std::vector<ParameterInfo> runtimeParameters;
    ParameterMap runtimeValues;
    std::vector<ParameterInfo> auxOutputs;
};

inline constexpr AlgorithmBase::ChildOptions AlgorithmBase::ChildOptions::none{false, false};

} // namespace vantor

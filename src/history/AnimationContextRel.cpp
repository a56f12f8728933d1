#include "history/AnimationContextRel.h"

bool AnimationContextRel::operator== (const AnimationContextRel& other) const
{
    return timeA == other.timeA && timeB == other.timeB && rangeA == other.rangeA && rangeB == other.rangeB &&
           numberA == other.numberA && numberB == other.numberB;
}

namespace juce
{

AnimationContextRel VariantConverter<AnimationContextRel>::fromVar (const var& v)
{
    const auto* elements = v.getArray();
    if (elements == nullptr || elements->size() != 5)
        return {};

    AnimationContextRel context;
    context.timeA = VariantConverter<Audio::Time>::fromVar (elements->getReference (0));
    context.timeB = VariantConverter<Audio::Time>::fromVar (elements->getReference (1));
    context.rangeA = VariantConverter<Audio::TimeRange>::fromVar (elements->getReference (2));
    context.rangeB = VariantConverter<Audio::TimeRange>::fromVar (elements->getReference (3));

    const auto* numbers = elements->getReference (4).getArray();
    const bool pair = numbers != nullptr && numbers->size() == 2;
    context.numberA = pair ? (double)numbers->getFirst() : 0.0;
    context.numberB = pair ? (double)numbers->getLast() : 0.0;
    return context;
}

var VariantConverter<AnimationContextRel>::toVar (const AnimationContextRel& context)
{
    return Array<var> ({VariantConverter<Audio::Time>::toVar (context.timeA),
                        VariantConverter<Audio::Time>::toVar (context.timeB),
                        VariantConverter<Audio::TimeRange>::toVar (context.rangeA),
                        VariantConverter<Audio::TimeRange>::toVar (context.rangeB),
                        Array<var> ({context.numberA, context.numberB})});
}

} // namespace juce

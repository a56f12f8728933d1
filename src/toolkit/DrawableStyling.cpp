/*
 * Finds components in a tree by a list of selectors, each matching children at one level by
 * dynamic type name, name or component ID. The same search is used to recolour a drawable's shapes
 * and to add blurred shadows behind its paths. matchesSelector tests one component and
 * findMatchingChildren one level. findComponentsByPath walks the levels recursively, with "**"
 * letting the next selector match at any depth.
 */
#include "toolkit/DrawableStyling.h"

#include "toolkit/BlurredPath.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

namespace vantor
{
namespace
{
const juce::String anyChild ("*");
const juce::String anyDepth ("**");

// Strips every leading '!', so "!!x" is compared the same way as "!x".
juce::String withoutNegation (const juce::String& selector)
{
    int i = 0;
    while (i < selector.length() && selector[i] == '!')
        ++i;
    return selector.substring (i);
}
} // namespace

juce::String getTypeName (const std::type_info& type)
{
    // type.name() is implementation-defined, but selectors and components both go through here, so
    // they compare alike.
    return juce::String (type.name());
}

SelectorKind getSelectorKind (const juce::String& selector)
{
    auto rest = withoutNegation (selector);
    if (rest.startsWithChar ('['))
        return SelectorKind::type;
    if (rest.startsWithChar ('{'))
        return SelectorKind::name;
    return SelectorKind::id;
}

juce::String describeComponent (juce::Component* c, SelectorKind kind)
{
    if (c == nullptr)
        return {};
    switch (kind)
    {
    case SelectorKind::type:
        // typeid of the dereferenced pointer gives the dynamic type, so a type selector matches
        // only components of exactly that class, not of subclasses.
        return "[" + getTypeName (typeid (*c)) + "]";
    case SelectorKind::name:
        return "{" + c->getName() + "}";
    case SelectorKind::id:
        break;
    }
    return c->getComponentID();
}

bool matchesSelector (const juce::String& selector, juce::Component* c)
{
    if (selector.isEmpty() || c == nullptr)
        return false;
    if (selector == anyChild || selector == anyDepth)
        return true;
    auto kind = getSelectorKind (selector);
    // A negated selector matches every component whose description differs, including those with
    // an empty name or ID.
    if (selector.startsWithChar ('!'))
        return describeComponent (c, kind) != withoutNegation (selector);
    return describeComponent (c, kind) == selector;
}

juce::Array<juce::Component*> findMatchingChildren (const juce::String& selector, juce::Component* parent)
{
    juce::Array<juce::Component*> result;
    if (parent != nullptr)
        for (auto* child : parent->getChildren())
            if (matchesSelector (selector, child))
                result.add (child);
    return result;
}

juce::Array<juce::Component*> findComponentsByPath (juce::StringArray path, juce::Component* start)
{
    juce::Array<juce::Component*> result;
    if (start == nullptr)
        return result;
    if (path.isEmpty())
    {
        result.add (start);
        return result;
    }

    auto matches = findMatchingChildren (path[0], start);
    // For a plain selector, each matching child is searched with the rest of the path; an emptied
    // path returns those children themselves.
    if (path[0] != anyDepth)
    {
        path.remove (0);
    }
    else if (path.size() == 1)
    {
        // A lone "**" collects every child here, and the loop below descends into each one, giving
        // all descendants but not start itself.
        result.addArray (matches);
    }
    else
    {
        // Children matching the selector after "**" are taken and not searched further under "**";
        // all other children are searched with the full path. Example: for {"**", "{icon}"}, child
        // A named icon is returned, and sibling B is descended so its child named icon is returned
        // too.
        auto taken = findMatchingChildren (path[1], start);
        matches.removeValuesIn (taken);
        if (path.size() == 2)
            result.addArray (taken);
        else
        {
            juce::StringArray rest (path);
            rest.removeRange (0, 2);
            for (auto* c : taken)
                result.addArray (findComponentsByPath (rest, c));
        }
    }

    for (auto* c : matches)
        result.addArray (findComponentsByPath (path, c));
    return result;
}

void setDrawableColour (juce::Component* root, juce::Colour colour)
{
    juce::Array<juce::Component*> shapes;
    // The root counts if it is any DrawableShape; descendants count only if they are exactly a
    // DrawablePath.
    if (dynamic_cast<juce::DrawableShape*> (root) != nullptr)
        shapes.add (root);
    shapes.addArray (findComponentsByPath ({anyDepth, getTypeSelector<juce::DrawablePath>()}, root));

    for (auto* c : shapes)
        if (auto* shape = dynamic_cast<juce::DrawableShape*> (c))
        {
            // Invisible fills and strokes stay invisible, so an outline-only path gets no fill.
            if (!shape->getFill().isInvisible())
                shape->setFill (colour);
            if (!shape->getStrokeFill().isInvisible())
                shape->setStrokeFill (colour);
        }
}

void addBlurredPathShadows (juce::Component* root, const juce::DropShadow& shadow)
{
    if (root == nullptr || shadow.colour.getAlpha() == 0)
        return;
    // The match list is complete before the loop adds children, so the new shadows are not
    // themselves visited.
    for (auto* c : findComponentsByPath ({anyDepth, getTypeSelector<juce::DrawablePath>()}, root))
        if (auto* pathComponent = dynamic_cast<juce::DrawablePath*> (c))
        {
            auto blurred = std::make_unique<BlurredPath> (pathComponent->getPath(), shadow);
            blurred->setVisible (true);
            // Index 0 puts the shadow behind every existing child.
            root->addChildComponent (blurred.get(), 0);
            // A drawable composite deletes its children with itself; any other root gets a helper
            // that does, so the shadows never outlive it nor leak.
            if (dynamic_cast<juce::DrawableComposite*> (root) != nullptr)
                blurred.release();
            else
                ComponentOwnedObjectDeleteHelper<BlurredPath>::create (*root, std::move (blurred), false);
        }
}

} // namespace vantor

/*
 * Implements the layout tree. Each section owns its child sections through an owned array, and
 * append keeps that ownership single and free of cycles. setParentLink keeps each section's
 * component a child of the root section's component, so the component hierarchy stays flat, and
 * updateComponentOrder puts each component behind its descendants' components. getLimits merges a
 * section's own limits with what its arranger derives from the children. setBounds then places the
 * component inside margin and inset, hands the padded content area to the arranger and runs the
 * layout callbacks. The component listener feeds external resizes of the component back into the
 * section's bounds.
 */
#include "toolkit/Section.h"

#include "toolkit/BasicArranger.h"
#include "toolkit/DebugOutput.h"

#include <algorithm>

namespace vantor::Layout
{
// Every section starts with a default-constructed BasicArranger, so children are arranged even if
// no arranger is set.
Section::Section (const juce::String& sectionName)
    : name (sectionName), arranger (std::make_unique<BasicArranger>())
{
}

// The released component belongs to the section from here on and is deleted with it.
Section::Section (const juce::String& sectionName, std::unique_ptr<juce::Component> ownedComponent)
    : Section (sectionName)
{
    setComponent (ownedComponent.release(), true);
}

// Teardown order: the component is detached first, then the child sections are deleted, and each
// of them detaches its own component in turn.
Section::~Section()
{
    if (auto* c = component.get())
    {
        c->removeComponentListener (this);
        if (auto* p = c->getParentComponent())
            p->removeChildComponent (c);
        // Only a component handed over with ownership is deleted; a borrowed one merely leaves its
        // parent component.
        if (ownsComponent)
            delete c;
    }
    component = nullptr;
    layoutCallbacks.clear();
    children.clear (true);
    arranger.reset();
}

// ---------------------------------------------------------------------------------------------------
// The tree

Section* Section::addSection (const juce::String& childName)
{
    // Lays out again at once, but only after a first layout has given the section a size; see
    // layOutAgain.
    auto* child = append (new Section (childName));
    layOutAgain();
    return child;
}

Section* Section::addSection (std::unique_ptr<Section> section)
{
    // The tree takes over the released section; unlike the name overload, nothing is laid out
    // again here.
    auto* s = section.release();
    return append (s);
}

Section* Section::addSection (Section* section)
{
    // The owned array takes over the raw pointer, so the caller must not delete it afterwards.
    return append (section);
}

Section* Section::addComponent (juce::Component* c)
{
    // The child is named after the component ID, which may be empty, and the component stays owned
    // by the caller.
    auto* child = append (new Section (c != nullptr ? c->getComponentID() : juce::String()));
    if (c != nullptr)
        child->setComponent (c, false);
    layOutAgain();
    return child;
}

Section* Section::addComponent (juce::Component* c, bool takeOwnership)
{
    juce::String childName;
    // Falls back to the component name when the ID is empty, so ID "" and name "gain" gives a
    // child named "gain".
    if (c != nullptr)
        childName = c->getComponentID().isNotEmpty() ? c->getComponentID() : c->getName();
    auto* child = new Section (childName);
    if (c != nullptr)
        child->setComponent (c, takeOwnership);
    append (child);
    layOutAgain();
    return child;
}

Section* Section::append (Section* child)
{
    if (child == nullptr)
        return nullptr;
    // Walks from this section up to the root: if the child is this section or one of its
    // ancestors, adding it would close a cycle, so it is returned without being added.
    for (auto* s = this; s != nullptr; s = s->parent)
        if (s == child)
            return child; // a section cannot become its own descendant

    // A section moved from another tree leaves it first, so it is owned exactly once.
    if (child->parent != nullptr)
        child->parent->children.removeObject (child, false);

    // The owned array takes ownership here.
    children.add (child);
    // Reparents the child's whole subtree, moving its components under this tree's root component.
    child->setParentLink (this);
    return child;
}

void Section::layOutAgain()
{
    // A section that has never been laid out has empty bounds and is skipped; otherwise its
    // current bounds are applied again so the arranger also places the new children.
    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
        setBounds (bounds);
}

void Section::removeSection (Section* child)
{
    if (child == nullptr)
        return;
    if (auto* c = child->getComponent())
        if (auto* p = c->getParentComponent())
            p->removeChildComponent (c);
    if (!children.contains (child))
        return;
    // Deleting the child also deletes its subtree and any components the subtree owns.
    children.removeObject (child, true);
    layOutAgain();
}

void Section::removeAllSections()
{
    // Deletes every child, and through them their owned components, without laying out again.
    children.clear (true);
}

juce::Array<Section*> Section::getChildren() const
{
    // The pointers are copied out; the sections stay owned by this one.
    juce::Array<Section*> result;
    for (auto* c : children)
        result.add (c);
    return result;
}

juce::String Section::getPath() const
{
    juce::StringArray names;
    // The loop stops before the root, so the root's name never appears: for root "main", then
    // "top", then "meter", the path is "top/meter", and the root itself gives "".
    for (auto* s = this; s->parent != nullptr; s = s->parent)
        names.insert (0, s->name);
    return names.joinIntoString (pathSeparator);
}

Section* Section::findSection (const juce::String& path, bool reportIfMissing)
{
    // Leading and trailing separators are stripped, so "/a/b/" is searched as "a/b", and an empty
    // path resolves to this section.
    auto trimmed = path;
    while (trimmed.startsWith (pathSeparator))
        trimmed = trimmed.substring (pathSeparator.length());
    while (trimmed.endsWith (pathSeparator))
        trimmed = trimmed.dropLastCharacters (pathSeparator.length());

    juce::StringArray names;
    if (trimmed.isNotEmpty())
    {
        // Empty names between two separators stay names of their own.
        int start = 0;
        // Each search starts just past the previous separator, so "a//b" splits into "a", "" and
        // "b".
        for (int at = trimmed.indexOf (pathSeparator); at >= 0; at = trimmed.indexOf (start, pathSeparator))
        {
            names.add (trimmed.substring (start, at));
            start = at + pathSeparator.length();
        }
        names.add (trimmed.substring (start));
    }

    if (auto* found = find (names, 0))
        return found;

    if (reportIfMissing)
    {
        // The starting point is named only for a non-root section, since the root's path is empty.
        const auto context = parent != nullptr ? ", starting from '" + getPath() + "'" : juce::String();
        vantor::writeDebugOutput ("vantor::Layout::Section: path '" + path + "' could not be found" +
                                  context + "!");
    }
    return nullptr;
}

Section* Section::find (const juce::StringArray& names, int first)
{
    // Resolves names[first] onward relative to this section, one name per step of recursion.
    const auto remaining = names.size() - first;
    if (remaining <= 0)
        return this;
    const auto& head = names[first];
    if (remaining == 2 && head == wildcard && names[first + 1] == name)
        return this;
    // ".." climbs to the parent; at the root it fails with nullptr.
    if (head == "..")
        return parent != nullptr ? parent->find (names, first + 1) : nullptr;
    if (head == wildcard)
    {
        for (auto* child : children)
        {
            if (remaining >= 2 && child->name == names[first + 1])
                return child->find (names, first + 2);
            if (auto* found = child->find (names, first))
                return found;
        }
        return nullptr;
    }
    // Only the first child with a matching name is followed; a later sibling with the same name is
    // never searched.
    for (auto* child : children)
        if (child->name == head)
            return child->find (names, first + 1);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The component

juce::Component* Section::setComponent (juce::Component* newComponent, bool takeOwnership)
{
    // The ownership flag must be read before releaseComponent clears it.
    const bool ownedPrevious = ownsComponent;
    auto* previous = releaseComponent();

    component = newComponent;
    if (newComponent != nullptr)
    {
        // The new component is placed at the current bounds less margin, then less inset.
        newComponent->setBounds (componentInset.subtractedFrom (margin.subtractedFrom (bounds)));
        newComponent->addComponentListener (this);
        // Moves the component under the root section's component; a root section's own component
        // isn't reparented, since the root has no parent.
        setParentLink (parent);
        ownsComponent = takeOwnership;
        updateComponentOrder();
    }

    // Setting the same component again doesn't delete it; only its ownership flag is replaced.
    if (ownedPrevious && previous != newComponent)
        delete previous;
    return newComponent;
}

juce::Component* Section::releaseComponent()
{
    // The reference is weak, so a component deleted elsewhere comes back as nullptr.
    auto* c = component.get();
    if (c != nullptr)
    {
        c->removeComponentListener (this);
        if (auto* p = c->getParentComponent())
            p->removeChildComponent (c);
    }
    component = nullptr;
    // The caller owns the returned component from here on.
    ownsComponent = false;
    return c;
}

Section* Section::findRoot()
{
    auto* s = this;
    while (s->parent != nullptr)
        s = s->parent;
    return s;
}

void Section::setParentLink (Section* newParent)
{
    parent = newParent;
    // The root's own component is never added to itself, and one already under the root component
    // stays where it is.
    if (auto* c = component.get(); c != nullptr && parent != nullptr)
    {
        auto* rootComponent = findRoot()->getComponent();
        if (rootComponent != nullptr && c->getParentComponent() != rootComponent && c != rootComponent)
        {
            c->setVisible (true);
            rootComponent->addAndMakeVisible (c);
            // Corrects the visibility just forced on to the section's effective visibility.
            showComponentIfVisible();
        }
    }
    // Recurses, so attaching a subtree moves every component in it.
    for (auto* child : children)
        child->setParentLink (this);
}

// Works bottom-up and returns the topmost components of the subtree: the own component if there is
// one, otherwise those gathered from the children.
juce::Array<juce::Component*> Section::updateComponentOrder()
{
    juce::Array<juce::Component*> below;
    for (auto* child : children)
        below.addArray (child->updateComponentOrder());

    auto* own = component.get();
    if (own == nullptr)
        return below;

    // The own component goes directly behind the lowest of its descendants' components.
    juce::Component* lowest = nullptr;
    // Only components under the same parent component as the own one count: with descendants at
    // z-index 3 and 5, the own component goes behind index 3, so it is painted below all of them.
    for (auto* c : below)
        if (c->getParentComponent() != nullptr && c->getParentComponent() == own->getParentComponent())
            if (lowest == nullptr || c->getParentComponent()->getIndexOfChildComponent (c) <
                                         lowest->getParentComponent()->getIndexOfChildComponent (lowest))
                lowest = c;
    if (lowest != nullptr)
        own->toBehind (lowest);
    return {own};
}

void Section::showComponentIfVisible()
{
    if (auto* c = component.get())
        c->setVisible (isEffectivelyVisible());
}

void Section::updateComponentVisibility()
{
    // Recurses, since effective visibility depends on every ancestor.
    showComponentIfVisible();
    for (auto* child : children)
        child->updateComponentVisibility();
}

void Section::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Ignores pure moves, other components, and resizes this section caused itself while placing
    // the component.
    if (!wasResized || placingComponent || &c != component.get())
        return;
    // Grows the component's new bounds by inset and margin: a component resized to 100x50 with a
    // 4-pixel margin and no inset gives a 108x58 section. Its component already matches, so it
    // isn't resized again.
    setBounds (margin.addedTo (componentInset.addedTo (c.getBounds())));
}

void Section::componentParentHierarchyChanged (juce::Component& c)
{
    // Applies the section's visibility again once the component has a parent.
    if (&c == component.get() && c.getParentComponent() != nullptr)
        showComponentIfVisible();
}

void Section::componentBeingDeleted (juce::Component& c)
{
    if (&c != component.get())
        return;
    c.removeComponentListener (this);
    // The weak reference clears itself; dropping ownership keeps the destructor from deleting it a
    // second time.
    ownsComponent = false;
}

// ---------------------------------------------------------------------------------------------------
// Limits: every setter decides both include-children flags at once.

void Section::setWidth (int w)
{
    // Minimum and maximum are set to the same value to pin the width. setWidthFlags then turns
    // adapting to content on for both axes, not just this one.
    limits.setLimit (Axis::horizontal, false, w, true);
    limits.setLimit (Axis::horizontal, true, w, true);
    setWidthFlags (true);
}
void Section::setMinWidth (int w)
{
    limits.setLimit (Axis::horizontal, false, w, true);
    setWidthFlags (true);
}
void Section::setMaxWidth (int w)
{
    limits.setLimit (Axis::horizontal, true, w, true);
    setWidthFlags (true);
}
void Section::setRelativeWidth (float f)
{
    limits.setRelativeLimit (Axis::horizontal, false, f);
    limits.setRelativeLimit (Axis::horizontal, true, f);
    setWidthFlags (true);
}
void Section::setMinRelativeWidth (float f)
{
    limits.setRelativeLimit (Axis::horizontal, false, f);
    setWidthFlags (true);
}
void Section::setMaxRelativeWidth (float f)
{
    limits.setRelativeLimit (Axis::horizontal, true, f);
    setWidthFlags (true);
}
void Section::setHeight (int h)
{
    limits.setLimit (Axis::vertical, false, h, true);
    limits.setLimit (Axis::vertical, true, h, true);
    // Height setters turn adapting to content off on both axes, so setSize, which sets the width
    // first, ends with both off.
    setWidthFlags (false);
}
void Section::setMinHeight (int h)
{
    limits.setLimit (Axis::vertical, false, h, true);
    setWidthFlags (false);
}
void Section::setMaxHeight (int h)
{
    limits.setLimit (Axis::vertical, true, h, true);
    setWidthFlags (false);
}
void Section::setRelativeHeight (float f)
{
    limits.setRelativeLimit (Axis::vertical, false, f);
    limits.setRelativeLimit (Axis::vertical, true, f);
    setWidthFlags (false);
}
void Section::setMinRelativeHeight (float f)
{
    limits.setRelativeLimit (Axis::vertical, false, f);
    setWidthFlags (false);
}
void Section::setMaxRelativeHeight (float f)
{
    limits.setRelativeLimit (Axis::vertical, true, f);
    setWidthFlags (false);
}
void Section::setSize (int w, int h)
{
    setWidth (w);
    setHeight (h);
}
void Section::setMinSize (int w, int h)
{
    setSizeLimits (false, w, h);
}
void Section::setMaxSize (int w, int h)
{
    setSizeLimits (true, w, h);
}
void Section::setRelativeSize (float fw, float fh)
{
    setRelativeSizeLimits (false, fw, fh);
    setRelativeSizeLimits (true, fw, fh);
}
void Section::setMinRelativeSize (float fw, float fh)
{
    setRelativeSizeLimits (false, fw, fh);
}
void Section::setMaxRelativeSize (float fw, float fh)
{
    setRelativeSizeLimits (true, fw, fh);
}
void Section::setSizeLimits (bool isMax, int w, int h)
{
    limits.setLimit (Axis::horizontal, isMax, w, true);
    limits.setLimit (Axis::vertical, isMax, h, true);
    // Turns adapting to content off on both axes.
    setWidthFlags (false);
}
void Section::setRelativeSizeLimits (bool isMax, float fw, float fh)
{
    limits.setRelativeLimit (Axis::horizontal, isMax, fw);
    limits.setRelativeLimit (Axis::vertical, isMax, fh);
    setWidthFlags (false);
}
void Section::setLimit (Axis axis, bool isMax, int value)
{
    limits.setLimit (axis, isMax, value, true);
    // A horizontal limit turns adapting on for both axes, a vertical one turns it off for both.
    setWidthFlags (axis == Axis::horizontal);
}
void Section::setRelativeLimit (Axis axis, bool isMax, float f)
{
    limits.setRelativeLimit (axis, isMax, f);
    setWidthFlags (axis == Axis::horizontal);
}
void Section::setAdaptsToContent (bool on, Axis axis)
{
    // Sets one axis alone; any later limit setter overwrites both flags again.
    limitsIncludeChildren[(size_t)axis] = on;
}
void Section::setAdaptsToContent (bool on)
{
    limitsIncludeChildren = {on, on};
}

SectionLimits Section::getLimits()
{
    // A collapsed section, or one under a collapsed ancestor, takes no space at all, margin
    // included.
    if (getEffectiveVisibility() == collapsed)
        return SectionLimits::zero();

    auto result = limits;
    // Children count only when at least one axis adapts to content, an arranger exists and there
    // are children; otherwise the own limits pass through, relative limits included.
    if ((limitsIncludeChildren[0] || limitsIncludeChildren[1]) && arranger != nullptr && !children.isEmpty())
    {
        auto fromChildren = arranger->getLimits (getChildren());
        fromChildren.addBorder (padding);
        for (auto axis : {Axis::horizontal, Axis::vertical})
        {
            if (limitsIncludeChildren[(size_t)axis])
            {
                // An adapting axis keeps the children's range, padding included, cut to the
                // section's own effective range.
                fromChildren.clipTo (axis, limits.effective (axis));
            }
            else
            {
                // A non-adapting axis takes the own range, clamped to 0..maxSize with min never
                // above max: own min 300 and max 200 become 200..200.
                auto own = limits.effective (axis);
                own.min = std::max (own.min, 0);
                own.max = std::min (own.max, SectionLimits::maxSize);
                own.min = std::min (own.min, own.max);
                fromChildren.effective (axis) = own;
            }
            // The merged result is absolute, so it carries no relative limits.
            fromChildren.relative (axis) = {SectionLimits::unsetRelative, SectionLimits::unsetRelative};
        }
        result = fromChildren;
    }
    // Margin is added in every case, whether or not children were included.
    result.addBorder (margin);
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Other settings

void Section::setVisibility (int value)
{
    if (value == visibility)
        return;
    visibility = value;
    // Only the components are shown or hidden; nothing is laid out again.
    updateComponentVisibility();
}

int Section::getEffectiveVisibility() const
{
    // The nearest ancestor, or this section, whose value isn't visible decides: visible under
    // collapsed under hidden gives collapsed.
    for (auto* s = this; s != nullptr; s = s->parent)
        if (s->visibility != visible)
            return s->visibility;
    return visible;
}

void Section::setArranger (std::unique_ptr<ArrangerBase> newArranger)
{
    // A null arranger is allowed: children are then neither arranged nor counted in getLimits.
    arranger = std::move (newArranger);
}

void Section::arrangeVertically (int spacing)
{
    // The spacing range has equal minimum and maximum, so the gaps between children are fixed.
    arranger = std::make_unique<BasicArranger> (
        BasicArranger::vertical, SectionLimits::IntRange{spacing, spacing}, BasicArranger::between);
}

void Section::arrangeHorizontally (int spacing)
{
    arranger = std::make_unique<BasicArranger> (
        BasicArranger::horizontal, SectionLimits::IntRange{spacing, spacing}, BasicArranger::between);
}

// ---------------------------------------------------------------------------------------------------
// Layout

void Section::setBounds (juce::Rectangle<int> r)
{
    if (getEffectiveVisibility() == collapsed)
    {
        // A collapsed section keeps its position at zero size, hides its component and leaves its
        // children unarranged; the callbacks still run.
        bounds = {r.getX(), r.getY(), 0, 0};
        if (auto* c = component.get())
            c->setVisible (false);
    }
    else
    {
        bounds = r;
        const auto content = margin.subtractedFrom (r);
        if (auto* c = component.get())
        {
            c->setVisible (isEffectivelyVisible());
            const auto target = componentInset.subtractedFrom (content);
            // The component is set only when its bounds change, and placingComponent stops
            // componentMovedOrResized from feeding the change back.
            if (c->getBounds() != target)
            {
                const juce::ScopedValueSetter<bool> placing (placingComponent, true);
                c->setBounds (target);
            }
        }
        // Padding applies only when there are children to arrange.
        if (arranger != nullptr)
            arranger->arrange (getChildren(),
                               children.isEmpty() ? content : padding.subtractedFrom (content));
    }

    // Copied, so a callback may add further callbacks without disturbing this run.
    const auto callbacks = layoutCallbacks;
    // The map is ordered, so callbacks run in the order they were added.
    for (auto& entry : callbacks)
        entry.second (*this);
}

void Section::updateLayout()
{
    // With a component, the section is sized from the component's current bounds plus inset and
    // margin; without one, from the size the children need, at its current position.
    if (auto* c = component.get())
        setBounds (margin.addedTo (componentInset.addedTo (c->getBounds())));
    else
        setBounds (getRequiredBounds());
}

juce::Rectangle<int> Section::getRequiredSize()
{
    // Without an arranger or children, the current size is the answer.
    juce::Rectangle<int> result (0, 0, bounds.getWidth(), bounds.getHeight());
    if (arranger != nullptr && !children.isEmpty())
    {
        const auto needed = arranger->getRequiredSize (getChildren());
        // An arranger needing 100x40 with a 2-pixel margin and 5-pixel padding gives 104x44 here
        // and 114x54 after the padding step.
        result = {0, 0, needed.getWidth() + margin.getLeftAndRight(),
                  needed.getHeight() + margin.getTopAndBottom()};
    }
    // Padding is added whenever there are children, even without an arranger.
    if (!children.isEmpty())
        result.setSize (result.getWidth() + padding.getLeftAndRight(),
                        result.getHeight() + padding.getTopAndBottom());
    return result;
}

int Section::addLayoutCallback (std::function<void (Section&)> callback)
{
    // Ids start at 1 and only grow, so each one returned is a distinct key.
    layoutCallbacks[++nextCallbackId] = std::move (callback);
    return nextCallbackId;
}
} // namespace vantor::Layout

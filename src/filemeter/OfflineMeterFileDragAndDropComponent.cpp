/*
 * Shows one of two owned contents as its only child: the normal content at rest, and the drop
 * content while an acceptable file hovers. setContent detaches whatever child is showing, adds the
 * chosen content and places it by resolving its relative rectangle against this target. resized
 * places it again. A file is acceptable only when it is the single file and classifyFile calls it
 * audio or session. A drop restores the normal content and hands the first file, with the editor,
 * to the opener.
 */
#include "filemeter/OfflineMeterFileDragAndDropComponent.h"

#include "filemeter/FileMeterComponent.h"
#include "toolkit/VantorLogo.h"

namespace
{
// Wraps a filled path in a component, so both logo contents can be placed like any other child by
// relative bounds.
std::unique_ptr<juce::Component> drawingOf (const juce::Path& path, juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (path);
    drawable->setFill (colour);
    return std::make_unique<vantor::DrawableComponent> (std::move (drawable));
}
} // namespace

// The editor is held by SafePointer, so once the editor is deleted a later drop opens nothing.
OfflineMeterFileDragAndDropComponent::OfflineMeterFileDragAndDropComponent (juce::Component& editorToCover)
    : editor (&editorToCover), opener ([] (const juce::File& file, juce::Component& e)
                                       { FileMeterComponent::showFileMeter (file, e); })
{
}

std::unique_ptr<OfflineMeterFileDragAndDropComponent>
OfflineMeterFileDragAndDropComponent::createApplicationLogo (juce::Component& editor, const juce::Path& logo,
                                                             const juce::Path& dropIcon,
                                                             std::function<void()> onClick)
{
    auto target = std::make_unique<OfflineMeterFileDragAndDropComponent> (editor);
    target->setNormalContent (drawingOf (logo, juce::Colour (logoColour)),
                              juce::RelativeRectangle ("0, 0, parent.width, parent.height"));
    // For a 100 × 50 target the drop icon resolves to x 20 to 80 and y 10 to 40.
    target->setDropContent (drawingOf (dropIcon, juce::Colour (logoColour)),
                            juce::RelativeRectangle ("parent.width * 0.2, parent.height * 0.2, "
                                                     "parent.width * 0.8, parent.height * 0.8"));
    target->onClick = std::move (onClick);
    return target;
}

OfflineMeterFileDragAndDropComponent::~OfflineMeterFileDragAndDropComponent()
{
    // The records own the contents: they leave the child list before they go.
    removeAllChildren();
}

void OfflineMeterFileDragAndDropComponent::setNormalContent (std::unique_ptr<juce::Component> component,
                                                             const juce::RelativeRectangle& bounds)
{
    // The old content leaves the child list before its owner replaces it. The new normal content
    // is shown at once.
    if (normalContent.component != nullptr)
        removeChildComponent (normalContent.component.get());
    normalContent.component = std::move (component);
    normalContent.bounds = bounds;
    setContent (normalContent);
}

void OfflineMeterFileDragAndDropComponent::setDropContent (std::unique_ptr<juce::Component> component,
                                                           const juce::RelativeRectangle& bounds)
{
    // The drop content is only stored; it is shown when a hovering file is accepted.
    if (dropContent.component != nullptr)
        removeChildComponent (dropContent.component.get());
    dropContent.component = std::move (component);
    dropContent.bounds = bounds;
}

void OfflineMeterFileDragAndDropComponent::setContent (RelativeBoundsChild& content)
{
    // Only one content is a child at a time, so clearing every child detaches whichever one was
    // showing.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
    // A null content leaves the target empty.
    if (content.component == nullptr)
        return;
    // Clicks on the content are the target's own: mouseUp runs once per release.
    content.component->setInterceptsMouseClicks (false, false);
    content.component->setVisible (true);
    addAndMakeVisible (content.component.get());
    place (content);
}

void OfflineMeterFileDragAndDropComponent::place (RelativeBoundsChild& content)
{
    // Evaluated against the target as the content's parent, once per layout: no positioner
    // object follows the component around.
    const juce::RelativeCoordinatePositionerBase::ComponentScope scope (*content.component);
    // Rounds outwards: on a 101-wide target, 0.2 × 101 = 20.2 and 0.8 × 101 = 80.8 become 20 and
    // 81.
    content.component->setBounds (content.bounds.resolve (&scope).getSmallestIntegerContainer());
}

void OfflineMeterFileDragAndDropComponent::resized()
{
    // Contents are placed by their relative bounds, not the full size, because the next loop
    // places them again.
    for (auto* child : getChildren())
        child->setBounds (getLocalBounds());
    // Relative bounds are evaluated against the target's new size.
    for (auto* content : {&normalContent, &dropContent})
        if (content->component != nullptr && content->component->getParentComponent() == this)
            place (*content);
}

void OfflineMeterFileDragAndDropComponent::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

bool OfflineMeterFileDragAndDropComponent::isAcceptable (const juce::StringArray& files)
{
    // An empty list is classified as an empty File.
    if (files.size() > 1)
        return false;
    const juce::File file (files.isEmpty() ? juce::String() : files[0]);
    const auto kind = FileMeterComponent::classifyFile (file);
    return kind == FileMeterComponent::audioFile || kind == FileMeterComponent::sessionFile;
}

bool OfflineMeterFileDragAndDropComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    const bool accepted = isAcceptable (files);
    // Runs on each hover check, so the icon always matches whether the files are acceptable.
    setContent (accepted ? dropContent : normalContent);
    return accepted;
}

void OfflineMeterFileDragAndDropComponent::fileDragExit (const juce::StringArray&)
{
    // With no normal content the drop content stays shown, because setContent would otherwise
    // leave the target empty.
    if (normalContent.component != nullptr)
        setContent (normalContent);
}

void OfflineMeterFileDragAndDropComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (normalContent.component != nullptr)
        setContent (normalContent);
    // The logo is restored even when nothing can be opened.
    if (editor == nullptr || !opener)
        return;
    // Only the first file is opened; acceptance already refused drags of several files.
    opener (juce::File (files.isEmpty() ? juce::String() : files[0]), *editor);
}

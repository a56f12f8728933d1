#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The editor's logo, which also takes a dropped file to measure offline: at rest it shows its
// normal content (the logo); while exactly one file the file meter can open hovers over it, its
// drop content (a plus icon); a drop brings the logo back and opens the file meter over the editor.
// A click anywhere on it runs onClick. Message thread.
class OfflineMeterFileDragAndDropComponent : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    // A content: the component (owned here, only ever added as a child) and where it goes,
    // relative to the drop target.
    struct RelativeBoundsChild
    {
        std::unique_ptr<juce::Component> component;
        juce::RelativeRectangle bounds{juce::RelativeCoordinate (0.0), juce::RelativeCoordinate (0.0),
                                       juce::RelativeCoordinate (0.0), juce::RelativeCoordinate (0.0)};
    };

    // Opens the file meter for a dropped file over the editor; the default is the file meter's own.
    using Opener = std::function<void (const juce::File&, juce::Component& editor)>;

    explicit OfflineMeterFileDragAndDropComponent (juce::Component& editor);
    ~OfflineMeterFileDragAndDropComponent() override;

    // The colour of the head's logo and of its drop icon.
    static constexpr juce::uint32 logoColour = 0xff515b64;

    // The head's application logo as the editor places it: the logo drawing over the whole target
    // at rest, the drop icon in its middle 60 % while a file hovers, both in logoColour; a click
    // runs onClick (the editor's About box).
    static std::unique_ptr<OfflineMeterFileDragAndDropComponent>
    createApplicationLogo (juce::Component& editor, const juce::Path& logo, const juce::Path& dropIcon,
                           std::function<void()> onClick);

    void setNormalContent (std::unique_ptr<juce::Component> component, const juce::RelativeRectangle& bounds);
    void setDropContent (std::unique_ptr<juce::Component> component, const juce::RelativeRectangle& bounds);
    void setOpener (Opener newOpener) { opener = std::move (newOpener); }

    juce::Component* getNormalContent() const noexcept { return normalContent.component.get(); }
    juce::Component* getDropContent() const noexcept { return dropContent.component.get(); }

    // Whether the files are exactly one the file meter can open.
    static bool isAcceptable (const juce::StringArray& files);

    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    std::function<void()> onClick;

private:
    void setContent (RelativeBoundsChild& content);
    void place (RelativeBoundsChild& content);

    juce::Component::SafePointer<juce::Component> editor;
    RelativeBoundsChild dropContent;
    RelativeBoundsChild normalContent;
    Opener opener;

    JUCE_DECLARE_NON_COPYABLE (OfflineMeterFileDragAndDropComponent)
};

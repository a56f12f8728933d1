#pragma once

#include "toolkit/DropShadowFX.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantor::Layout
{
class LayoutRoot;
}
struct HideableDialogPanel;

namespace vantor
{
// Lays components over a target, each in its own full-size container. A modal topmost overlay
// refuses further ones until its container has gone. Message thread only.
class OverlayPlacer
{
public:
    struct Coordinates
    {
        juce::Rectangle<int> bounds;
        int relativeTo = 0; // 0: the container's parent, 1: the screen
    };

    // How a container hides: the defaults close at once; anything that moves or fades the
    // content animates it and deletes the container when the animation ends.
    struct HideAnimation
    {
        juce::Point<int> offset;
        int finalWidth = 0, finalHeight = 0;
        float finalAlpha = 1.0f;
        int durationMs = 200;
        bool useProxy = false;
        double startSpeed = 1.0, endSpeed = 0.0;
    };

    struct Options
    {
        int mode = 0; // 0 non-modal, 1 modal
        std::function<Coordinates (const juce::Component&)> coordinates;
        std::function<bool (const juce::MouseEvent*, const juce::KeyPress*)> dismissTest;
        // Optional settings, unused by the placer's own overlays.
        std::function<void (juce::Component&, juce::Graphics&)> backgroundPainter;
        std::function<void()> onClose; // run once, when the closing begins
        HideAnimation hideAnimation;
    };

    class Container;

    // Mixin for a content that wants to reach or dismiss its own container.
    struct Overlay
    {
        virtual ~Overlay() = default;
        juce::WeakReference<juce::Component> getContent() const;
        void dismiss (bool async);
        juce::WeakReference<Container> container;
    };

    class Container : public juce::Component,
                      public juce::ComponentListener,
                      public juce::DeletedAtShutdown,
                      public juce::ChangeListener
    {
    public:
        // Null when no container could be made (no parent); the content is destroyed then.
        static juce::WeakReference<Container> create (std::unique_ptr<juce::Component> content,
                                                      juce::Component& target, const Options& options);
        ~Container() override;

        void setContentBounds (const Coordinates& coordinates);
        void dismiss (bool async);
        // Deletes the container at once, whatever dismissal is under way.
        void deleteNow();
        bool isDismissing() const { return dismissing; }
        juce::Component* getContent() const { return content.get(); }

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    private:
        Container (std::unique_ptr<juce::Component>& content, juce::Component& target,
                   const Options& options);
        void runCloseCallbackOnce();
        void deleteLater();

        std::unique_ptr<juce::Component> content;
        Options options;
        bool dismissing = false;
        bool closeCallbackCalled = false;
        juce::WeakReference<juce::Component> parent;
        juce::ComponentAnimator animator;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Container)
        JUCE_DECLARE_NON_COPYABLE (Container)
    };

    struct Entry
    {
        juce::Uuid id;
        juce::WeakReference<Container> container;
        Options options;
    };

    // The layout root, when given, places dialogs over its "*/MainPanel" section.
    explicit OverlayPlacer (juce::Component& target, vantor::Layout::LayoutRoot* layoutRoot = nullptr);
    ~OverlayPlacer();

    // Shows the component over the whole target, non-modal. False when refused (a modal overlay is
    // on top) or when no container could be made; the component is destroyed then.
    bool addOverlay (std::unique_ptr<juce::Component> component);
    // Shows the panel over the main panel section (the whole parent without one). False as above;
    // onClose is then never run.
    bool addDialog (std::unique_ptr<HideableDialogPanel> panel, bool modal,
                    std::function<void()> onClose = {});
    // Deletes every container still alive at once, even one whose posted deletion is pending.
    void removeAllOverlays();

    const std::vector<std::unique_ptr<Entry>>& getOverlays() const { return overlays; }

private:
    bool add (std::unique_ptr<juce::Component> component, Options options, bool isDialog,
              std::function<void()> onClose);
    Coordinates mainPanelCoordinates (const juce::Component& parent) const;

    juce::Component& target;
    vantor::Layout::LayoutRoot* layoutRoot;
    std::vector<std::unique_ptr<Entry>> overlays;

    JUCE_DECLARE_NON_COPYABLE (OverlayPlacer)
};
} // namespace vantor

// Two shadow strips left and right of a followed component; deletes itself after that goes.
struct ComponentFollowingShadowFrame : juce::Component, juce::ComponentListener
{
    ComponentFollowingShadowFrame (juce::WeakReference<juce::Component> followed,
                                   juce::BorderSize<int> sizes);
    ~ComponentFollowingShadowFrame() override;
    static void create (juce::Component& followed, juce::BorderSize<int> sizes);

    void resized() override;
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& c) override;
    void componentBeingDeleted (juce::Component& c) override;

    juce::WeakReference<juce::Component> followed;
    juce::BorderSize<int> shadowSizes;
    DropShadowEdgeComponent leftEdge{3};
    DropShadowEdgeComponent rightEdge{1};

private:
    void updateBounds();
    void placeBehind();
};

// A filled rounded rectangle that takes no mouse clicks.
struct BackgroundComponent : juce::Component
{
    BackgroundComponent (juce::FillType fill, int cornerSize);
    void paint (juce::Graphics& g) override;
    juce::FillType fill;
    int cornerSize;
};

// A dark area with the logo emblem pulsing in its centre (transparent at the start of each
// 800 ms cycle, opaque in its middle). The clock is replaceable for tests.
struct ProgressOverlay : juce::Component, juce::Timer
{
    ProgressOverlay();
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The emblem's alpha for a time since the cycle began.
    static juce::uint8 alphaAt (juce::int64 elapsedMs);

    juce::int64 startTimeMs = 0;
    bool restartPulse = true;
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };
};

#pragma once

#include "history/LayeredTimeLineView.h"
#include "history/LegendComponent.h"
#include "toolkit/EventBasedMousePosition.h"

#include <map>
#include <optional>
#include <string>

// The read-out layer of the history: while the mouse moves over it (or at "inspectionTime") it asks
// every registered inspectable layer for its value nearest the time, lists the answers in its
// floating legend and draws a cursor line with a time box. Alt snaps a horizontal line to the
// nearest curve and shows its value; Ctrl+Alt shows a ruler with the scale value at the mouse.
class InspectionLayer : public LayeredTimeLineView::LayerBaseView
{
public:
    using AbstractInspectionDataSource = ::AbstractInspectionDataSource;
    using InspectionValue = ::InspectionValue;

    struct ViewableIDs
    {
        static const juce::Identifier inspectionTime;
        static const juce::Identifier ignoreMousePositionForInspectionTime;
        static const juce::Identifier referenceTime;
        static const juce::Identifier implicitSearchToleranceInSec;
        static const juce::Identifier showCursorOnInspectionTime;
        static const juce::Identifier showLegend;
    };

    enum ColourIds
    {
        cursorColourId = 0xffff001,
        textColourId = 0xffff002
    };

    enum Mode
    {
        plain = 0,
        ruler = 1,
        curve = 2
    };

    explicit InspectionLayer (const juce::String& name);
    ~InspectionLayer() override;

    // Registers a source under a legend label; a tolerance above 0 replaces the implicit one.
    void addDataSource (AbstractInspectionDataSource* source, const std::string& label,
                        double toleranceSec = 0.0);
    // Only for registered sources.
    void setSearchTolerance (AbstractInspectionDataSource* source, double toleranceSec);

    // Inspects the time under the mouse while the mouse inspects, else "inspectionTime" if set.
    virtual void refreshInspection();
    // Asks every source for its value near the time; false when the time cannot be inspected.
    bool inspect (Audio::Time time);
    // The time at a horizontal position of the layer; invalid without a valid range.
    Audio::Time getTimeAtX (int x) const;
    bool isMouseInspecting() const;
    // The mode for a set of modifier keys: Ctrl+Alt ruler, Alt curve, else plain.
    static int modeFor (const juce::ModifierKeys& mods);
    void setMode (int newMode);

    LegendComponent* getLegend() const;
    EventBasedMousePosition& getMousePosition() noexcept { return mousePosition; }
    int getMode() const noexcept { return mode; }
    bool hasFound() const noexcept { return found; }
    bool isSelectionMade() const noexcept { return selectionMade; }
    Audio::Time getShownTime() const noexcept { return shownTime; }
    double getSelectedValue() const noexcept { return selectedValue; }
    AbstractInspectionDataSource* getSelectedSource() const noexcept { return selectedSource; }
    juce::Rectangle<int> getLastRepaintArea() const noexcept { return lastRepaintArea; }

    // The time box beside an anchor point, kept inside the layer.
    juce::Rectangle<int> getTimeBox (juce::Point<int> anchor) const;
    // The first line of the time box: the time from the reference, in tenths.
    juce::String getTimeBoxText() const;
    // The second line in the ruler and curve modes; empty when there is none.
    juce::String getValueBoxText() const;
    // A legend value: one decimal, or an en dash, blank-padded on the left to six characters.
    static juce::String formatLegendValue (const juce::var& value, bool counts);

    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;
    void scaleDescriptionChanged() override;
    void viewResized() override;
    void modifierKeysChanged (const juce::ModifierKeys& mods) override;

private:
    Audio::TimeRange getValidRange() const;
    int getCursorX() const;
    int getRulerY() const;
    Audio::Time getBoxTime() const;
    bool cursorFollowsFoundTime() const;

    juce::Font font;
    float timeTextWidth = 0.0f;
    juce::Rectangle<int> lastRepaintArea;
    int mode = plain;
    AbstractInspectionDataSource* selectedSource = nullptr;
    bool found = false;
    bool selectionMade = false;
    Audio::Time shownTime;
    double selectedValue = 0.0;
    juce::Array<juce::WeakReference<AbstractInspectionDataSource>> sources;
    std::map<AbstractInspectionDataSource*, double> searchTolerances;
    std::map<AbstractInspectionDataSource*, std::string> labels;
    EventBasedMousePosition mousePosition{*this};
};

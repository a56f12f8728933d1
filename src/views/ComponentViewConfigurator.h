#pragma once

#include "engine/RealtimeParameter.h"
#include "views/ComponentView.h"

#include <functional>
#include <vector>

class PeerInterface;

// The measured quantities a numeric view slot can show: each configuration names the realtime
// values to show (and in which of the view's numbers), an optional fixed display name, and a
// configure function that wires a freshly made view to the engine (value listeners, the name,
// the scale, the scale and compliance controllers).
//
// Use: the editor makes the list once with createConfigurations (*this) and hands copies to the
// view factories of ComponentViewInSectionPlacementManager; a factory calls configure (view,
// configuration) right after making a view. The configure functions reach the editor's
// controllers through PeerInterface (getViewController with LoudnessViewScaleController::
// controllerName or TruePeakViewController::controllerName, getComplianceController) when they
// run; a missing controller is skipped. The editor must outlive every view it configures.
class ComponentViewConfigurator
{
public:
    // One realtime value shown by a view, in the view's "numberDisplay" or "sideNumberDisplay".
    struct DisplayItem
    {
        AbstractView::ViewableId viewableId = nullptr;
        RealtimeParameterIdentifier identifier;
        const RealtimeParameter<float>* value = nullptr;
    };

    class Configuration
    {
    public:
        using ConfigureFunction = std::function<void (ComponentView&, const Configuration&)>;

        ConfigureFunction configure;
        std::function<juce::String()> name;
        std::vector<DisplayItem> displayItems;

        // The items' identifiers without repeats, a "sideNumberDisplay" item after a
        // "numberDisplay" one and the later of two main items first.
        std::vector<RealtimeParameterIdentifier> collectDisplayItems() const;
        // The fixed name, else the shortest selectable names of the displayed values joined with " + ".
        juce::String evaluate() const;
        // Every item's identifier in item order, repeats kept.
        std::vector<RealtimeParameterIdentifier> getIdentifiers() const;

        // Equal when the identifier lists are; the functions are not compared.
        bool operator== (const Configuration& other) const
        {
            return getIdentifiers() == other.getIdentifiers();
        }
        bool operator!= (const Configuration& other) const { return !(*this == other); }
    };

    // The types a slot may offer, in menu order: 0, 1, 4, 8, 7, 12, 2, 5, 3, 6, 9, 10, 11.
    static std::vector<Configuration> createConfigurations (PeerInterface& editor);
    // Types 0 ... 13; any other gives an empty configuration.
    static Configuration createConfiguration (int type, PeerInterface& editor);

    // The colour id a compliance failure of a viewable id colours: the number's, the side
    // number's, the name's or the unit's; 0 for any other.
    static int getColourIdFor (AbstractView::ViewableId id);
};

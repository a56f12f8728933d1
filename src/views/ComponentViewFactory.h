#pragma once

#include "views/ComponentViewConfigurator.h"
#include "views/ComponentViewInSectionPlacementManager.h"

class PeerInterface;

// Makes a numeric view of a fixed kind and configures it with a view configuration. A numeric
// view it makes opens its section's view menu (through the editor's placement manager) when its
// name row is clicked.
class ComponentViewFactory : public ComponentViewInSectionPlacementManager::AbstractComponentViewFactory
{
public:
    enum Kind
    {
        simpleNumericView = 0,
        smallNumericView = 1,
        largeNumericView = 2,
        correlationGradeView = 3
    };

    static constexpr const char* tooltip = "Select Measurement Value (e.g. Integrated Loudness, LRA, etc.)";

    ComponentViewFactory (PeerInterface& editor, const juce::String& id,
                          const ComponentViewConfigurator::Configuration& configuration, int kind,
                          const juce::String& sectionPath);

    juce::String getName() override { return id; }
    // Null for a kind outside 0 ... 3.
    std::unique_ptr<ComponentView> createView() override;
    void configureView (ComponentView& view) override;
    juce::String getDisplayName() override { return configuration.evaluate(); }

private:
    PeerInterface* editor;
    juce::String id;
    ComponentViewConfigurator::Configuration configuration;
    int kind;
    juce::String sectionPath;
};

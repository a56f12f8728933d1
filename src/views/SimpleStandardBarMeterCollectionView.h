#pragma once

#include "views/ComponentView.h"

#include <memory>
#include <vector>

// Several bar views side by side in one slot, each as wide as its share of the total weight.
class SimpleStandardBarMeterCollectionView : public ComponentView
{
public:
    SimpleStandardBarMeterCollectionView();

    void addView (std::unique_ptr<ComponentView> view, float weight);
    int getNumViews() const { return (int)entries.size(); }
    ComponentView* getView (int index) const;

    void valueChanged (ViewableId) override {}
    void draw (juce::Graphics&) override {}
    void viewResized() override;

private:
    struct Entry
    {
        std::unique_ptr<ComponentView> view;
        float weight;
    };
    std::vector<Entry> entries;
};

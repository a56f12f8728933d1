/*
 * Builds one view of the kind fixed at construction and then configures it. The configuration's
 * own configure function runs first; after that, numeric views get the shared tooltip and a
 * name-row click callback. The callback captures copies of the editor pointer and the section
 * path, not the factory itself.
 */
#include "views/ComponentViewFactory.h"

#include "views/CorrelationGradeView.h"
#include "views/LargeNumericView.h"
#include "views/PeerInterface.h"
#include "views/SimpleNumericView.h"
#include "views/SmallNumericView.h"

ComponentViewFactory::ComponentViewFactory (
    PeerInterface& editorToUse, const juce::String& viewId,
    const ComponentViewConfigurator::Configuration& configurationToUse, int viewKind,
    const juce::String& path)
    : editor (&editorToUse), id (viewId), configuration (configurationToUse), kind (viewKind),
      sectionPath (path)
{
}

std::unique_ptr<ComponentView> ComponentViewFactory::createView()
{
    // The kind is a plain int. A value outside the enum answers null, which placeViewForSection
    // treats as "leave the section as it is".
    switch (kind)
    {
    case simpleNumericView:
        return std::make_unique<SimpleNumericView>();
    case smallNumericView:
        return std::make_unique<SmallNumericView>();
    case largeNumericView:
        return std::make_unique<LargeNumericView>();
    case correlationGradeView:
        return std::make_unique<CorrelationGradeView>();
    default:
        return nullptr;
    }
}

void ComponentViewFactory::configureView (ComponentView& view)
{
    // An empty configure function, as an unknown type in createConfiguration gives, is skipped.
    if (configuration.configure)
        configuration.configure (view, configuration);
    // Non-numeric views get neither the tooltip nor the menu callback.
    if (auto* numeric = dynamic_cast<BaseNumericView*> (&view))
    {
        numeric->setTooltip (tooltip);
        auto* owner = editor;
        auto path = sectionPath;
        numeric->parameterNameClickCallbacks.emplace_back (
            [owner, path]
            {
                // With no placement manager, the click does nothing.
                if (auto* manager = owner->getPlacementManager())
                    manager->showViewMenu (path);
            });
    }
}

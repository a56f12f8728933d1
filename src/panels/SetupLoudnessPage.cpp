#include "panels/SetupPanelFactory.h"

#include "toolkit/Section.h"

// The LOUDNESS/TRUE PEAK page: its rows follow the active profile.
std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createMeasurementProfilesContent (OnePageSectionComponent&, Peer&)
{
    return createPageContentSection ("LOUDNESS");
}

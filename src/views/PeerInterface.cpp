/*
 * Walks from a component up its parent chain, itself first, and returns the first PeerInterface
 * found, or null when no ancestor is one.
 */
#include "views/PeerInterface.h"

PeerInterface* PeerInterface::find (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* peer = dynamic_cast<PeerInterface*> (c))
            return peer;
    return nullptr;
}

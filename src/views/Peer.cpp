/*
 * Walks from a component up its parent chain, itself first, to the first Peer, or null.
 */
#include "views/Peer.h"

Peer* Peer::find (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* peer = dynamic_cast<Peer*> (c))
            return peer;
    return nullptr;
}

/*
 * Keeps the ownership tree: a component joins its owner's list when constructed and leaves it when
 * destroyed, after freeing what it owns itself.
 */
#include "platform/forms/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner)
{
    if (FOwner)
        FOwner->Insert(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (FOwner)
        FOwner->Remove(this);
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        // Cleared first, so the destructor skips Remove.
        Last->FOwner = nullptr;
        delete Last;
    }
}

void TComponent::Remove(TComponent* Component)
{
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), Component), FComponents.end());
}

#pragma once
// The root classes: every object, and the components that own and free one another.

#include <vector>

class TObject
{
public:
    virtual ~TObject() = default;
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    // Called once the most derived constructor has finished.
    virtual void AfterConstruction() {}
};

// A component is freed by its owner: the owner destroys the components it owns, last made first.
class TComponent : public TObject
{
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }

protected:
    // Frees the owned components now; a derived destructor calls it while it still stands.
    void DestroyComponents();

private:
    void Insert(TComponent* Component) { FComponents.push_back(Component); }
    void Remove(TComponent* Component);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
};

#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace wb {

class TComponent;

// The components an owner holds, by name without regard to case. Each component is kept under
// the name it has when it is added, and must be taken out before that name changes. A form
// with thousands of components names each as it loads, so the index is one array of slots,
// each a component beside the hash of its name: a lookup reads neighbouring slots and touches a
// component only when the hashes agree.
class TNameIndex {
public:
    // The component of that name, or nullptr.
    TComponent* Find(std::string_view Name) const { return Find(Name, HashOf(Name)); }
    // Adds Component under its name, which no component in the index has.
    void Add(TComponent* Component);
    // Takes Component out; nothing happens when it is not in the index.
    void Remove(const TComponent* Component);

    // The same, given the hash of the name (HashOf), which a component keeps from its naming
    // on, so that its name is hashed once rather than at every step.
    static size_t HashOf(std::string_view Name);
    TComponent* Find(std::string_view Name, size_t Hash) const;
    void Add(TComponent* Component, size_t Hash);
    void Remove(const TComponent* Component, size_t Hash);

private:
    struct TSlot {
        TComponent* Component = nullptr;  // nullptr: the slot is free
        size_t Hash = 0;
    };

    size_t Mask() const { return FSlots.size() - 1; }
    void Grow();
    void Place(TSlot Slot);
    void Vacate(size_t At);

    std::vector<TSlot> FSlots;  // a power of two of them, at most three quarters taken
    size_t FCount = 0;
};

}  // namespace wb

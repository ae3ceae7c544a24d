#include "wbforms/host/TNameIndex.h"

#include "wbforms/host/SysUtils.h"
#include "wbforms/host/TComponent.h"

namespace wb {

size_t TNameIndex::HashOf(std::string_view Name) { return TextHash(Name); }

TComponent* TNameIndex::Find(std::string_view Name, size_t hash) const {
    if (FCount == 0) return nullptr;
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
        const TSlot& slot = FSlots[at];
        if (slot.Component == nullptr) return nullptr;
        if (slot.Hash == hash && SameText(slot.Component->Name(), Name)) return slot.Component;
    }
}

void TNameIndex::Add(TComponent* Component) { Add(Component, HashOf(Component->Name())); }

void TNameIndex::Add(TComponent* Component, size_t Hash) {
    if (4 * (FCount + 1) > 3 * FSlots.size()) Grow();
    Place({Component, Hash});
    ++FCount;
}

void TNameIndex::Remove(const TComponent* Component) { Remove(Component, HashOf(Component->Name())); }

void TNameIndex::Remove(const TComponent* Component, size_t hash) {
    if (FCount == 0) return;
    for (size_t at = hash & Mask(); FSlots[at].Component != nullptr; at = (at + 1) & Mask()) {
        if (FSlots[at].Component == Component) {
            Vacate(at);
            --FCount;
            return;
        }
    }
}

void TNameIndex::Grow() {
    std::vector<TSlot> slots(FSlots.empty() ? 16 : 2 * FSlots.size());
    slots.swap(FSlots);
    for (const TSlot& slot : slots)
        if (slot.Component != nullptr) Place(slot);
}

// Into the first free slot from the hash's own.
void TNameIndex::Place(TSlot Slot) {
    size_t at = Slot.Hash & Mask();
    while (FSlots[at].Component != nullptr) at = (at + 1) & Mask();
    FSlots[at] = Slot;
}

// Frees the slot At and moves back every later slot of the run that a search would no longer
// reach past the gap, so that no marker of removal is needed.
void TNameIndex::Vacate(size_t At) {
    size_t gap = At;
    for (size_t next = (At + 1) & Mask(); FSlots[next].Component != nullptr;
         next = (next + 1) & Mask()) {
        const size_t home = FSlots[next].Hash & Mask();
        // The entry at next may stay when its own slot lies after the gap, up to next.
        const bool reachable = gap <= next ? gap < home && home <= next : gap < home || home <= next;
        if (reachable) continue;
        FSlots[gap] = FSlots[next];
        gap = next;
    }
    FSlots[gap] = TSlot{};
}

}  // namespace wb

/*
 * Holds a list of TObject pointers in a vector, with indexed access that throws EListError outside
 * the valid range. It stores and moves pointers only and never deletes the objects they point to.
 * Sort orders the items in place with a caller-supplied comparison.
 */
#include "wbforms/host/TList.h"

#include <algorithm>
#include <utility>

#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// Hoare's partition around the middle item, recursing into the left part and looping on the
// right one, as the host sorts. The inner scans stop at the part's bounds.
void QuickSort(std::vector<TObject*>& items, int32_t L, int32_t R, TListSortCompare Compare) {
    // Each pass partitions [L, R]. The left part is sorted by the recursive call, and the right
    // part becomes the next pass by moving L up to I.
    while (L < R) {
        int32_t I = L;
        int32_t J = R;
        // The pivot is copied out, because swaps may move its slot. L + (R - L) / 2 avoids the
        // overflow of L + R; for L = 0 and R = 4 it takes item 2.
        TObject* const P = items[static_cast<size_t>(L + (R - L) / 2)];
        do {
            while (I < R && Compare(items[static_cast<size_t>(I)], P) < 0) ++I;
            while (J > L && Compare(items[static_cast<size_t>(J)], P) > 0) --J;
            // An item equal to the pivot stops both scans and is swapped, which keeps the parts
            // balanced when many items compare equal.
            if (I <= J) {
                std::swap(items[static_cast<size_t>(I)], items[static_cast<size_t>(J)]);
                ++I;
                --J;
            }
        } while (I <= J);
        // When the do loop ends, J < I. Items L..J are not greater than the pivot and items I..R
        // are not less.
        if (L < J) QuickSort(items, L, J, Compare);
        L = I;
    }
}

}  // namespace

// Limit is Count() for reads, writes and deletes, and Count() + 1 for Insert, where appending at
// the end is allowed.
void TList::CheckIndex(int32_t Index, int32_t Limit) const {
    if (Index < 0 || Index >= Limit) throw EListError(Index);
}

TObject* TList::Get(int32_t Index) const {
    CheckIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)];
}

void TList::Put(int32_t Index, TObject* Item) {
    CheckIndex(Index, Count());
    FItems[static_cast<size_t>(Index)] = Item;
}

int32_t TList::Add(TObject* Item) {
    FItems.push_back(Item);
    return Count() - 1;
}

// Index == Count() appends, so inserting at 3 into a list of 3 is valid.
void TList::Insert(int32_t Index, TObject* Item) {
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

// Only the first occurrence is removed. The return value is its former index, or -1 when the item
// was absent and nothing changed.
int32_t TList::Remove(TObject* Item) {
    const int32_t index = IndexOf(Item);
    if (index >= 0) Delete(index);
    return index;
}

int32_t TList::IndexOf(const TObject* Item) const {
    const auto found = std::find(FItems.begin(), FItems.end(), Item);
    return found == FItems.end() ? -1 : static_cast<int32_t>(found - FItems.begin());
}

void TList::Sort(TListSortCompare Compare) {
    // Lists of zero or one item are already sorted and the comparison is never called.
    if (Count() > 1) QuickSort(FItems, 0, Count() - 1, Compare);
}

}  // namespace wb

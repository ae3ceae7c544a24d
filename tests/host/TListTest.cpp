/*
 * Checks that TList index errors raise EListError naming the bad index and leave the list as it
 * was. It also checks that Sort orders items by the caller's compare function and keeps every item
 * even when that function is inconsistent, and that TStringList::Assign copies lines rather than
 * sharing them.
 */
#include "wbforms/host/TList.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "wbforms/host/Exception.h"
#include "wbforms/host/TStrings.h"

namespace wb {
namespace {

class Value : public TObject {
public:
    explicit Value(int32_t v) : v(v) {}
    int32_t v;
};

// Sign of the difference gives the order; the values sorted here lie in 0..49, so the subtraction
// cannot overflow.
int32_t ByValue(TObject* a, TObject* b) {
    return static_cast<Value*>(a)->v - static_cast<Value*>(b)->v;
}

TEST(TList, IndexErrorsCarryTheHostMessage) {
    TList list;
    Value item(1);
    list.Add(&item);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // With one item, index 1 is already past the end for Get, and 2 is past the end for Insert.
    const Case cases[] = {
        {"get past end", [&] { list.Get(1); }, "List index out of bounds (1)"},
        {"get negative", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
        {"delete past end", [&] { list.Delete(5); }, "List index out of bounds (5)"},
        {"insert past end", [&] { list.Insert(2, &item); }, "List index out of bounds (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // None of the failing calls changed the list.
    EXPECT_EQ(list.Count(), 1);
}

TEST(TList, SortOrdersByTheCompareFunction) {
    // A fixed seed makes a failure repeatable; 500 values from 50 make many duplicates, hence the
    // non-strict check below.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<Value>> values;
    TList list;
    for (int i = 0; i < 500; ++i) {
        values.push_back(std::make_unique<Value>(static_cast<int32_t>(random() % 50)));
        list.Add(values.back().get());
    }
    list.Sort(ByValue);
    for (int32_t i = 1; i < list.Count(); ++i)
        EXPECT_LE(static_cast<Value*>(list.Get(i - 1))->v, static_cast<Value*>(list.Get(i))->v);
}

// A compare function that is no consistent order (the wrapped difference of far-apart values)
// must still leave every item in the list exactly once; std::sort would read past the end.
TEST(TList, SortSurvivesAnInconsistentCompare) {
    std::vector<std::unique_ptr<Value>> values;
    TList list;
    for (int32_t v : {INT_MIN, INT_MAX, 0, -1, INT_MIN + 1, 1, INT_MAX - 1, 0, INT_MIN, 5})
        values.push_back(std::make_unique<Value>(v));
    for (int round = 0; round < 20; ++round) {
        list.Clear();
        for (auto& v : values) list.Add(v.get());
        // Shuffling after filling makes the next round add the items in a new order.
        std::shuffle(values.begin(), values.end(), std::mt19937(round));
        list.Sort([](TObject* a, TObject* b) {
            // The subtraction wraps in uint32_t: INT_MAX minus INT_MIN gives -1, so INT_MAX sorts
            // below INT_MIN yet above 0.
            return static_cast<int32_t>(static_cast<uint32_t>(static_cast<Value*>(a)->v) -
                                        static_cast<uint32_t>(static_cast<Value*>(b)->v));
        });
        ASSERT_EQ(list.Count(), 10);
        // Ten distinct objects, a count of ten and each one found means each is there exactly
        // once.
        for (auto& v : values) EXPECT_NE(list.IndexOf(v.get()), -1);
    }
}

TEST(TStrings, AssignCopiesTheLinesIntoTheOwnList) {
    TStringList source{"a", "b"};
    TStringList target{"old"};
    target.Assign(source);
    // The change to source does not reach target, and target's old line is gone.
    source.Put(0, "changed");
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target[0], "a");
    EXPECT_EQ(target[1], "b");
    EXPECT_THROW(target.Get(2), EStringListError);
}

}  // namespace
}  // namespace wb

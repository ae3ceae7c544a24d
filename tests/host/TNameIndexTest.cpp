#include "wbforms/host/TNameIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "wbforms/host/SysUtils.h"
#include "wbforms/host/TComponent.h"

namespace wb {
namespace {

// Thousands of random additions, removals and lookups, against a map of lower-case names: the
// table grows, its runs of neighbouring slots wrap round its end, and removals move slots back.
TEST(TNameIndex, AgreesWithAMapOfLowerCaseNames) {
    std::mt19937 random(7);
    std::vector<std::unique_ptr<TComponent>> components;
    for (int i = 0; i < 600; ++i) {
        components.push_back(std::make_unique<TComponent>(nullptr));
        components.back()->SetName((i % 2 ? "Wb" : "wB") + std::to_string(i));
    }
    TNameIndex index;
    std::map<std::string, TComponent*> expected;
    for (int step = 0; step < 20000; ++step) {
        TComponent* component = components[random() % components.size()].get();
        const std::string key = LowerCase(component->Name());
        if (random() % 3 != 0 && expected.count(key) == 0) {
            index.Add(component);
            expected[key] = component;
        } else if (random() % 2 == 0) {
            index.Remove(component);
            expected.erase(key);
        }
        const std::string probe = UpperCase(components[random() % components.size()]->Name());
        const auto found = expected.find(LowerCase(probe));
        ASSERT_EQ(index.Find(probe), found == expected.end() ? nullptr : found->second)
            << "step " << step << ", " << probe;
    }
    for (const auto& [key, component] : expected) EXPECT_EQ(index.Find(key), component) << key;
    EXPECT_EQ(index.Find("Wb600"), nullptr);
}

}  // namespace
}  // namespace wb

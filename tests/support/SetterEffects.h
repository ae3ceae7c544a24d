#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wbforms/core/WbVisibleComponent.h"
#include "wbforms/host/Forms.h"

namespace wb::test {

// What one property write does besides storing: how many repaints it asks of the design
// surface, and how often it fires the change callback (HasChanged).
template <class T>
struct SetterEffect {
    const char* property;
    std::function<void(T&)> set;
    int repaints;
    int changes;
};

// Runs every write on a fresh component, once at run time and twice while the form is
// designed (the component created before the form is marked, and created in a form that is
// marked already): repaints reach the surface only at design time, the change callback fires
// in all three.
template <class T>
void ExpectSetterEffects(const std::vector<SetterEffect<T>>& cases) {
    enum class Designing { No, MarkedAfter, MarkedBefore };
    for (const Designing designing : {Designing::No, Designing::MarkedAfter, Designing::MarkedBefore}) {
        for (const auto& c : cases) {
            const char* const names[] = {" (running)", " (designing)", " (created designing)"};
            SCOPED_TRACE(std::string(c.property) + names[static_cast<int>(designing)]);
            TForm form;
            if (designing == Designing::MarkedBefore) form.SetDesigning(true);
            auto* component = new T(&form);
            int changes = 0;
            component->SetOnChange([&](TObject* sender) {
                EXPECT_EQ(sender, component);
                ++changes;
            });
            if (designing == Designing::MarkedAfter) form.SetDesigning(true);
            const int before = component->RepaintRequests();
            c.set(*component);
            EXPECT_EQ(component->RepaintRequests() - before,
                      designing == Designing::No ? 0 : c.repaints);
            EXPECT_EQ(changes, c.changes);
        }
    }
}

}  // namespace wb::test

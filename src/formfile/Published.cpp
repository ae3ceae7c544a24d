#include "wbforms/formfile/Published.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

// The classes by name without regard to case: open addressing over a power of two slots, at
// least twice as many as classes, each slot a class beside the hash of its name, so that a
// form file's every object line finds its class with one hash and, mostly, one comparison.
class TClassIndex {
public:
    TPublishedClass* Find(std::string_view Name) const {
        if (FSlots.empty()) return nullptr;
        const size_t hash = TextHash(Name);
        for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
            const TSlot& slot = FSlots[at];
            if (slot.Class == nullptr) return nullptr;
            if (slot.Hash == hash && SameText(slot.Class->Name(), Name)) return slot.Class;
        }
    }
    void Add(TPublishedClass* Class) {
        if (2 * (FCount + 1) > FSlots.size()) {
            std::vector<TSlot> slots(FSlots.empty() ? 64 : 2 * FSlots.size());
            slots.swap(FSlots);
            for (const TSlot& slot : slots)
                if (slot.Class != nullptr) Place(slot);
        }
        Place({Class, TextHash(Class->Name())});
        ++FCount;
    }

private:
    struct TSlot {
        TPublishedClass* Class = nullptr;
        size_t Hash = 0;
    };
    size_t Mask() const { return FSlots.size() - 1; }
    void Place(TSlot Slot) {
        size_t at = Slot.Hash & Mask();
        while (FSlots[at].Class != nullptr) at = (at + 1) & Mask();
        FSlots[at] = Slot;
    }
    std::vector<TSlot> FSlots;
    size_t FCount = 0;
};

struct TRegistry {
    enum TState { Empty, Publishing, Complete };
    std::vector<std::unique_ptr<TPublishedClass>> Classes;
    TClassIndex ByName;
    std::unordered_map<std::type_index, TPublishedClass*> ByType;
    std::atomic<TState> State{Empty};
    // Held while the package's classes are published: a thread that comes first at the same
    // time waits for them, and the publishing thread's own registrations come back through it.
    std::recursive_mutex Publication;
};

// The registry with every class of the package in it. The package's classes are published on
// the first use, a lookup or a program's own registration, whichever comes first; while they
// are being published, their registrations reach the registry as it is.
TRegistry& Registry() {
    static TRegistry registry;
    if (registry.State.load(std::memory_order_acquire) != TRegistry::Complete) {
        const std::lock_guard<std::recursive_mutex> lock(registry.Publication);
        if (registry.State.load(std::memory_order_relaxed) == TRegistry::Empty) {
            registry.State.store(TRegistry::Publishing, std::memory_order_relaxed);
            WbPublishClasses();
            registry.State.store(TRegistry::Complete, std::memory_order_release);
        }
    }
    return registry;
}

// Where a property name starts its search in a class's index: its length and three of its
// letters, in one case, tell a class's few dozen properties apart well enough, for a fraction
// of the cost of hashing every byte.
inline size_t SlotOf(std::string_view name, size_t mask) {
    if (name.empty()) return 0;
    const auto letter = [&](size_t at) { return static_cast<size_t>(name[at] | 0x20); };
    return (name.size() * 31 + letter(0) * 7 + letter(name.size() / 2) * 3 +
            letter(name.size() - 1)) & mask;
}

}  // namespace

TPublishedClass::TPublishedClass(std::string Name, std::string BaseName, TComponentFactory Factory,
                                 bool (*IsInstance)(const TPersistent*))
    : FName(std::move(Name)),
      FBaseName(std::move(BaseName)),
      FFactory(Factory),
      FIsInstance(IsInstance) {}

const TPublishedClass* TPublishedClass::Base() const {
    if (FBaseName.empty()) return nullptr;
    const TPublishedClass* base = FindPublishedClass(FBaseName);
    if (base == nullptr)
        throw std::logic_error("class " + FName + ": base class " + FBaseName +
                               " is not registered");
    return base;
}

const std::vector<const TPropertyInfo*>& TPublishedClass::Properties() const {
    EnsureResolved();
    return FProperties;
}

void TPublishedClass::Resolve() const {
    std::vector<const TPropertyInfo*> properties;
    if (const TPublishedClass* base = Base()) properties = base->Properties();
    for (const auto& own : FOwnProperties) {
        auto redeclared =
            std::find_if(properties.begin(), properties.end(),
                         [&](const TPropertyInfo* p) { return SameText(p->Name, own->Name); });
        if (redeclared != properties.end())
            *redeclared = own.get();
        else
            properties.push_back(own.get());
    }
    size_t slots = 2;
    while (slots < 2 * properties.size()) slots *= 2;
    std::vector<const TPropertyInfo*> index(slots, nullptr);
    for (const TPropertyInfo* property : properties) {
        size_t at = SlotOf(property->Name, slots - 1);
        while (index[at] != nullptr) at = (at + 1) & (slots - 1);
        index[at] = property;
    }
    FProperties = std::move(properties);
    FSlots = std::move(index);
    FResolved.store(true, std::memory_order_release);
}

const TPropertyInfo* TPublishedClass::FindProperty(std::string_view PropertyName) const {
    EnsureResolved();
    const size_t mask = FSlots.size() - 1;
    for (size_t at = SlotOf(PropertyName, mask);; at = (at + 1) & mask) {
        const TPropertyInfo* property = FSlots[at];
        if (property == nullptr || SameText(property->Name, PropertyName)) return property;
    }
}

TPropertyInfo& TPublishedClass::LastOwnProperty() {
    if (FOwnProperties.empty()) throw std::logic_error("class " + FName + " has no property yet");
    return *FOwnProperties.back();
}

void TPublishedClass::AddProperty(TPropertyInfo Property) {
    if (FResolved.load(std::memory_order_acquire))
        throw std::logic_error("class " + FName + ": property " + Property.Name +
                               " registered after the class was first used");
    for (const auto& own : FOwnProperties)
        if (SameText(own->Name, Property.Name))
            throw std::logic_error("class " + FName + ": property " + Property.Name +
                                   " registered twice");
    FOwnProperties.push_back(std::make_unique<TPropertyInfo>(std::move(Property)));
}

const TPublishedClass* FindPublishedClass(std::string_view Name) {
    return Registry().ByName.Find(Name);
}

const TPublishedClass* PublishedClassOf(const TPersistent& Object) {
    const auto& byType = Registry().ByType;
    const auto found = byType.find(std::type_index(typeid(Object)));
    return found == byType.end() ? nullptr : found->second;
}

const TPublishedClass& PublishedClassOfType(const std::type_info& Type) {
    const auto& byType = Registry().ByType;
    const auto found = byType.find(std::type_index(Type));
    if (found == byType.end())
        throw std::logic_error(std::string("class ") + Type.name() + " is not registered");
    return *found->second;
}

std::vector<const TPublishedClass*> PublishedClasses() {
    std::vector<const TPublishedClass*> classes;
    for (const auto& c : Registry().Classes) classes.push_back(c.get());
    return classes;
}

TPublishedClass& RegisterPublishedClass(std::string Name, std::string BaseName,
                                        TComponentFactory Factory,
                                        bool (*IsInstance)(const TPersistent*),
                                        const std::type_info& Type) {
    TRegistry& registry = Registry();
    if (registry.ByName.Find(Name) != nullptr || registry.ByType.count(std::type_index(Type)) != 0)
        throw std::logic_error("class " + Name + " registered twice");
    auto entry = std::make_unique<TPublishedClass>(std::move(Name), std::move(BaseName), Factory,
                                                   IsInstance);
    TPublishedClass& added = *entry;
    registry.ByName.Add(&added);
    registry.ByType.emplace(std::type_index(Type), &added);
    registry.Classes.push_back(std::move(entry));
    return added;
}

}  // namespace wb

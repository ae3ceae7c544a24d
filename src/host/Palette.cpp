/*
 * Keeps the component palette: one entry per class, holding its page and its upper-cased name, in
 * the order classes were first registered.
 */
#include "wbforms/host/Palette.h"

#include <algorithm>
#include <stdexcept>

#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

std::vector<TPaletteEntry>& Entries() {
    // Built on first call, so registrations made during other files' static initialization find it
    // ready.
    static std::vector<TPaletteEntry> entries;
    return entries;
}

}  // namespace

void RegisterComponents(const std::string& Page,
                        std::initializer_list<const TPublishedClass*> ComponentClasses) {
    // Every class is checked before any is added, so a null leaves the palette unchanged.
    if (std::find(ComponentClasses.begin(), ComponentClasses.end(), nullptr) !=
        ComponentClasses.end())
        throw std::invalid_argument("RegisterComponents: no class given for page " + Page);
    std::vector<TPaletteEntry>& entries = Entries();
    for (const TPublishedClass* componentClass : ComponentClasses) {
        auto registered = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
            return entry.ComponentClass == componentClass;
        });
        // A class registered again moves to the new page and keeps its place.
        if (registered != entries.end())
            registered->Page = Page;
        else
            entries.push_back({Page, componentClass, UpperCase(componentClass->Name())});
    }
}

const std::vector<TPaletteEntry>& Palette() { return Entries(); }

void ClearPalette() { Entries().clear(); }

}  // namespace wb

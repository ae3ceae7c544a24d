/*
 * Describes a published class for reference. A description holds the class's name, base, summary
 * and whether it can be created, and one row per property with its type as text, its default
 * value, its help and its default flag. Default values are read from a fresh instance, which only
 * a class with a factory provides. Object properties expand recursively into dotted rows.
 * CreatableClasses keeps the registered classes that have a factory.
 */
#include "wbforms/formfile/ClassReference.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "wbforms/formfile/FormWriter.h"

namespace wb {

namespace {

std::string Alternatives(std::span<const char* const> names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return text;
}

std::string TypeOf(const TPropertyInfo& property) {
    switch (property.Kind) {
        case TPropertyKind::Integer:
            // A property spanning the whole int32 range is plain "integer"; Min 0 and Max 100 give
            // "integer 0 to 100".
            if (property.Min == std::numeric_limits<int32_t>::min() &&
                property.Max == std::numeric_limits<int32_t>::max())
                return "integer";
            return "integer " + std::to_string(property.Min) + " to " + std::to_string(property.Max);
        case TPropertyKind::String:
            return "string";
        case TPropertyKind::Boolean:
            return "True or False";
        case TPropertyKind::Enumeration:
            return Alternatives(property.ValueNames);
        case TPropertyKind::Color:
            return "colour";
        case TPropertyKind::Strings:
            return "lines";
        case TPropertyKind::Object:
            return PublishedClassOfType(*property.ObjectType).Name();
        case TPropertyKind::Event:
            return "event handler";
    }
    // Reached only for a kind value outside the enumerators, which yields an empty type.
    return {};
}

std::string ListValue(const TStrings& lines) {
    std::string text = "(";
    // Each line is quoted and the lines are separated by spaces inside parentheses; an empty list
    // gives "()".
    for (int32_t i = 0; i < lines.Count(); ++i) text += (i == 0 ? "" : " ") + QuoteFormString(lines[i]);
    return text + ")";
}

// The value as a form file writes it.
std::string ValueOf(const TPropertyInfo& property, const TPersistent& object) {
    switch (property.Kind) {
        case TPropertyKind::Integer:
            return std::to_string(property.StoredOrdinal(object));
        case TPropertyKind::Boolean:
            return property.StoredOrdinal(object) != 0 ? "True" : "False";
        case TPropertyKind::Enumeration: {
            // A negative ordinal converts to a huge size_t and fails the range check too, so any
            // unnamed ordinal shows as "".
            const auto ordinal = static_cast<size_t>(property.StoredOrdinal(object));
            return ordinal < property.ValueNames.size() ? property.ValueNames[ordinal] : "";
        }
        case TPropertyKind::Color:
            return ColorToString(static_cast<TColor>(property.StoredOrdinal(object)));
        case TPropertyKind::String:
            return QuoteFormString(property.GetString(object));
        case TPropertyKind::Strings:
            return ListValue(property.GetStrings(object));
        case TPropertyKind::Event:
            // Only whether a handler is assigned is shown; an object has no value of its own,
            // since its properties follow as rows.
            return property.GetEvent(object) ? "assigned" : "none";
        case TPropertyKind::Object:
            return {};
    }
    return {};
}

// The rows of Class's properties; those of an owned object follow it, dotted. Object is a new
// instance to read the defaults from, or nullptr.
void AddRows(std::vector<TPropertyReference>& rows, const TPublishedClass& Class,
             const TPersistent* object, const std::string& prefix) {
    for (const TPropertyInfo* property : Class.Properties()) {
        // Without an instance, every row's value stays empty while its type, help and flag are
        // still filled in.
        rows.push_back({prefix + property->Name, TypeOf(*property),
                        object != nullptr ? ValueOf(*property, *object) : std::string(),
                        property->Help, static_cast<bool>(property->IsDefault)});
        if (property->Kind != TPropertyKind::Object) continue;
        // The nested rows read their defaults from the fresh instance's owned object. The prefix
        // grows with each level, so a property Name of an object Font becomes "Font.Name".
        AddRows(rows, PublishedClassOfType(*property->ObjectType),
                object != nullptr ? &property->GetObject(*object) : nullptr,
                prefix + property->Name + ".");
    }
}

}  // namespace

TClassReference ClassReference(const TPublishedClass& Class) {
    TClassReference reference{Class.Name(), Class.BaseName(), Class.Summary(),
                              Class.Factory() != nullptr, {}};
    // The factory runs with no owner, and only for a creatable class; unique_ptr deletes the
    // instance when the function returns.
    const std::unique_ptr<TComponent> fresh(reference.Creatable ? Class.Factory()(nullptr) : nullptr);
    // Every value is copied into a string before fresh is destroyed, so the rows outlive the
    // instance.
    AddRows(reference.Properties, Class, fresh.get(), "");
    return reference;
}

std::vector<const TPublishedClass*> CreatableClasses() {
    std::vector<const TPublishedClass*> creatable;
    // Registration order is kept; a class without a factory is left out.
    for (const TPublishedClass* published : PublishedClasses())
        if (published->Factory() != nullptr) creatable.push_back(published);
    return creatable;
}

}  // namespace wb

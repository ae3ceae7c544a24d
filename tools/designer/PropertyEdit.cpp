/*
 * Sets a component's published property from a value typed into the object inspector. SetPath
 * splits the dotted path and walks through object-valued properties, using each object's published
 * class, down to the object that holds the last property. It then hands the value to SetValue,
 * which checks that the variant holds the kind the property wants and converts it before calling
 * the property's setter. Every refusal raises wb::Exception prefixed with the component's name and
 * the path as given.
 */
#include "designer/PropertyEdit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <optional>

#include "wbforms/formfile/Published.h"
#include "wbforms/graphics/Graphics.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wbforms_designer {

using wb::Exception;
using wb::TComponent;
using wb::TPropertyInfo;
using wb::TPropertyKind;

namespace {


[[noreturn]] void WrongValue(const std::string& where, const char* expected) {
    throw Exception(where + ": expected " + expected);
}

int64_t IntegerValue(const TPropertyValue& value, const TPropertyInfo& property,
                     const std::string& where) {
    // Only the int64 alternative is accepted; a Boolean or a text is refused, not converted.
    const auto* number = std::get_if<int64_t>(&value);
    if (number == nullptr) WrongValue(where, "an integer");
    // The bounds come from the property and are inclusive: with Min 0 and Max 255, the value 255
    // is taken and 256 is refused.
    if (*number < property.Min || *number > property.Max)
        throw Exception(where + ": value " + std::to_string(*number) + " out of range (" +
                        std::to_string(property.Min) + " to " + std::to_string(property.Max) +
                        ")");
    return *number;
}

int64_t EnumerationValue(const TPropertyValue& value, const TPropertyInfo& property,
                         const std::string& where) {
    const auto& names = property.ValueNames;
    // An index must name one of the listed values: with three names, 0 to 2.
    if (const auto* index = std::get_if<int64_t>(&value)) {
        if (*index < 0 || *index >= static_cast<int64_t>(names.size()))
            throw Exception(where + ": no value number " + std::to_string(*index));
        return *index;
    }
    const auto* text = std::get_if<std::string>(&value);
    // A text is matched without regard to case: with the names A, B, C, the text "b" gives 1. A
    // Boolean or a list matches nothing and falls through to the error.
    const auto found = text == nullptr ? names.end()
                                       : std::find_if(names.begin(), names.end(),
                                                      [&](const char* name) {
                                                          return wb::SameText(name, *text);
                                                      });
    if (found == names.end()) {
        std::string list;
        // The error lists every accepted name, separated by commas.
        for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
        throw Exception(where + ": expected one of " + list);
    }
    return found - names.begin();
}

// A colour by name (clWhite), as a decimal or $hexadecimal number, or as #RRGGBB.
int64_t ColorValue(const TPropertyValue& value, const std::string& where) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        // Both the signed and the unsigned 32-bit reading are taken, so -1 and 4294967295 give the
        // same bits.
        if (*number < INT32_MIN || *number > UINT32_MAX)
            throw Exception(where + ": " + std::to_string(*number) + " is not a colour");
        return static_cast<wb::TColor>(static_cast<uint32_t>(*number));
    }
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) WrongValue(where, "a colour");
    wb::TColor color = 0;
    // A colour name is tried first, so a text that is a name never reaches the number forms.
    if (wb::IdentToColor(*text, color)) return color;
    const auto hex = [&](const std::string& digits, size_t most) -> std::optional<uint32_t> {
        if (digits.empty() || digits.size() > most ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    };
    // #RRGGBB must be exactly seven characters, the first pair being red: #FF8000 gives RGB(255,
    // 128, 0).
    if (text->starts_with("#") && text->size() == 7)
        if (const auto rgb = hex(text->substr(1), 6))
            return wb::RGB(static_cast<uint8_t>(*rgb >> 16), static_cast<uint8_t>(*rgb >> 8),
                           static_cast<uint8_t>(*rgb));
    // At most eight hex digits always fit in a uint32, so stoul cannot overflow once the digits
    // have been checked.
    if (text->starts_with("$"))
        if (const auto number = hex(text->substr(1), 8)) return static_cast<wb::TColor>(*number);
    int32_t number = 0;
    const char* end = text->data() + text->size();
    // The decimal form must be the whole text and fit in int32. Texts such as "#12345" and "12px"
    // fail every form and end as an unknown colour.
    if (const auto [stop, error] = std::from_chars(text->data(), end, number);
        !text->empty() && error == std::errc() && stop == end)
        return number;
    throw Exception(where + ": unknown colour '" + *text + "'");
}

bool IsIdentifier(const std::string& text) {
    // A handler name starts with a letter or an underscore and continues with letters, digits and
    // underscores.
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

void SetValue(wb::TPersistent& target, const TPropertyInfo& property,
              const TPropertyValue& value, const std::string& where) {
    switch (property.Kind) {
        case TPropertyKind::Integer:
            property.SetOrdinal(target, IntegerValue(value, property, where));
            return;
        case TPropertyKind::Boolean: {
            const auto* flag = std::get_if<bool>(&value);
            if (flag == nullptr) WrongValue(where, "True or False");
            // True and False are stored as the ordinals 1 and 0.
            property.SetOrdinal(target, *flag ? 1 : 0);
            return;
        }
        case TPropertyKind::Enumeration:
            property.SetOrdinal(target, EnumerationValue(value, property, where));
            return;
        case TPropertyKind::Color:
            property.SetOrdinal(target, ColorValue(value, where));
            return;
        case TPropertyKind::String: {
            const auto* text = std::get_if<std::string>(&value);
            if (text == nullptr) WrongValue(where, "a string");
            property.SetString(target, *text);
            return;
        }
        case TPropertyKind::Strings: {
            const auto* lines = std::get_if<std::vector<std::string>>(&value);
            if (lines == nullptr) WrongValue(where, "a list of strings");
            // The lines are gathered into a new list in their order and passed to the setter in
            // one call.
            wb::TStringList list;
            for (const auto& line : *lines) list.Add(line);
            property.SetStrings(target, list);
            return;
        }
        case TPropertyKind::Event: {
            // A designer names the handler; the program that loads the form binds it.
            const auto* name = std::get_if<std::string>(&value);
            if (name == nullptr || (!name->empty() && !IsIdentifier(*name)))
                WrongValue(where, "the name of an event handler");
            // An empty name clears the event. Otherwise only the handler's name is stored, with no
            // function bound to it.
            if (name->empty())
                property.SetEvent(target, nullptr);
            else
                property.SetEvent(target, wb::TNamedHandler{*name, nullptr});
            return;
        }
        case TPropertyKind::Object:  // reached through dotted names only
            return;
    }
}

}  // namespace

// Follows a dotted path through the owned objects it names, as a form file does.
void SetPath(TComponent& component, const std::string& path, const TPropertyValue& value) {
    // An empty part, as in "Font..Size", later finds no property and is refused as unknown.
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Value errors carry this prefix, for example "Edit1: Font.Size: expected an integer".
    const std::string where = component.Name() + ": " + path;
    wb::TPersistent* target = &component;
    const wb::TPublishedClass* targetClass = wb::PublishedClassOf(component);
    for (size_t i = 0; i < parts.size(); ++i) {
        const TPropertyInfo* property =
            targetClass == nullptr ? nullptr : targetClass->FindProperty(parts[i]);
        if (property == nullptr) throw Exception(component.Name() + ": unknown property '" + path + "'");
        const bool last = i + 1 == parts.size();
        // For Font.Size, Font is an object property, so the walk moves into the font and looks
        // Size up in the font's class.
        if (property->Kind == TPropertyKind::Object) {
            if (last)
                throw Exception(where + " is an object: set its properties as " + path +
                                ".PROPERTY");
            target = &property->GetObject(*target);
            targetClass = wb::PublishedClassOf(*target);
            continue;
        }
        // A string list may also be named as the form file names it: Lines.Strings.
        const bool strings = property->Kind == TPropertyKind::Strings && i + 2 == parts.size() &&
                             wb::SameText(parts[i + 1], "Strings");
        // A non-object property must be the last part. Width.X is refused, and Lines.Strings is
        // taken as Lines; Lines.Strings.X is refused because Strings is then not the final part.
        if (!last && !strings)
            throw Exception(component.Name() + ": unknown property '" + path + "'");
        // The value is set on the innermost object reached, and the walk ends, so SetPath calls at
        // most one setter.
        SetValue(*target, *property, value, where);
        return;
    }
}

}  // namespace wbforms_designer

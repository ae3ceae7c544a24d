#include "designer/Designer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <map>
#include <optional>
#include <utility>

#include "designer/Palette.h"
#include "host/Arithmetic.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/FormReader.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/graphics/Graphics.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wbforms_designer {

using wb::Exception;
using wb::TComponent;
using wb::TControl;
using wb::TForm;
using wb::TPropertyInfo;
using wb::TPropertyKind;
using wb::TWinControl;

namespace {

constexpr const char* kNewForm =
    "object Form1: TForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Width = 640\n"
    "  Height = 480\n"
    "end\n";

// The undo history keeps this many texts; older ones are dropped.
constexpr size_t kUndoDepth = 200;

// Whether there is a file of that name; a name the system cannot look up is an error, not a
// new form that would later be saved over whatever lies there.
bool FileExists(const std::string& fileName) {
    struct stat status{};
    if (stat(fileName.c_str(), &status) == 0) return true;
    if (errno == ENOENT) return false;
    throw wb::EInOutError(fileName + ": cannot open: " + std::strerror(errno));
}

std::optional<std::string> ReadIfThere(const std::string& fileName) {
    if (!FileExists(fileName)) return std::nullopt;
    // Read as the other commands read a form file, so that a directory, an unreadable file
    // or one too large gets the same message.
    return wb::ReadFormFileText(fileName);
}

// Saving writes a new file beside the form file and renames it: the directory must take both.
void CheckWritableDirectory(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0              ? "/"
                                                            : fileName.substr(0, slash);
    if (access(directory.c_str(), W_OK | X_OK) != 0)
        throw wb::EInOutError(fileName + ": cannot save in " + directory + ": " +
                              std::strerror(errno));
}

// --- What the surface shows ------------------------------------------------------------------

// A component as the surface shows it.
struct TPlace {
    std::string Name;
    std::string ClassName;
    std::string Parent;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const TPlace&) const = default;
};

// The place of every component, and the repaint requests of every control by name.
struct TSurfaceState {
    std::vector<TPlace> Layout;
    std::map<std::string, int32_t> Requests;
};

void AddToState(TSurfaceState& state, const TComponent& component) {
    TPlace place;
    place.Name = component.Name();
    place.ClassName = component.ClassName();
    if (const auto* control = dynamic_cast<const TControl*>(&component)) {
        if (control->Parent() != nullptr) place.Parent = control->Parent()->Name();
        place.Left = control->Left();
        place.Top = control->Top();
        place.Width = control->Width();
        place.Height = control->Height();
        state.Requests[component.Name()] = control->RepaintRequests();
    } else {
        place.Left = component.DesignLeft();
        place.Top = component.DesignTop();
    }
    state.Layout.push_back(std::move(place));
}

TSurfaceState SurfaceState(const TForm& form) {
    TSurfaceState state;
    AddToState(state, form);
    for (int32_t i = 0; i < form.ComponentCount(); ++i) AddToState(state, *form.Components(i));
    return state;
}

// The components whose repaint requests rose, in form order.
std::vector<std::string> Repainted(const TSurfaceState& before, const TSurfaceState& after) {
    std::vector<std::string> names;
    for (const TPlace& place : after.Layout) {
        const std::string& name = place.Name;
        const auto now = after.Requests.find(name);
        const auto then = before.Requests.find(name);
        if (now != after.Requests.end() && then != before.Requests.end() &&
            now->second > then->second)
            names.push_back(name);
    }
    return names;
}

// --- Components ------------------------------------------------------------------------------

// The first free name of the class's kind: TWbText gives WbText1, WbText2, ...
std::string NewName(const TForm& form, const std::string& className) {
    const std::string stem =
        className.size() > 1 && (className[0] == 'T' || className[0] == 't') ? className.substr(1)
                                                                              : className;
    for (int number = 1;; ++number) {
        const std::string name = stem + std::to_string(number);
        if (form.FindComponent(name) == nullptr && !wb::SameText(form.Name(), name)) return name;
    }
}

TWinControl& FindContainer(const TForm& form, const std::string& name) {
    TComponent& found = FindDesigned(form, name);
    auto* container = dynamic_cast<TWinControl*>(&found);
    if (container == nullptr) throw Exception(found.Name() + " cannot hold controls");
    return *container;
}

// Where Control's top-left corner lies on the form.
std::pair<int32_t, int32_t> OriginOnForm(const TForm& form, const TControl& control) {
    int32_t x = 0;
    int32_t y = 0;
    for (const TControl* at = &control; at != nullptr && at != &form; at = at->Parent()) {
        x = wb::WrapAdd(x, at->Left());
        y = wb::WrapAdd(y, at->Top());
    }
    return {x, y};
}

struct TRect {
    int32_t Left, Top, Width, Height;
};

TRect BoundsOf(const TComponent& component) {
    if (const auto* control = dynamic_cast<const TControl*>(&component))
        return {control->Left(), control->Top(), control->Width(), control->Height()};
    return {component.DesignLeft(), component.DesignTop(), 0, 0};
}

// Through SetBounds, as a single move is: the component's clamp applies to every position.
void PlaceComponent(TComponent& component, int32_t left, int32_t top, int32_t width,
                    int32_t height) {
    if (auto* control = dynamic_cast<TControl*>(&component)) {
        control->SetBounds(left, top, width, height);
    } else {
        component.SetDesignLeft(left);
        component.SetDesignTop(top);
    }
}

// Every control inside Control, deepest first, then Control itself.
void CollectForDeletion(TComponent& component, std::vector<TComponent*>& doomed) {
    if (auto* container = dynamic_cast<TWinControl*>(&component))
        for (TControl* child : container->ControlList()) CollectForDeletion(*child, doomed);
    doomed.push_back(&component);
}

// --- Properties ------------------------------------------------------------------------------

[[noreturn]] void WrongValue(const std::string& where, const char* expected) {
    throw Exception(where + ": expected " + expected);
}

int64_t IntegerValue(const TPropertyValue& value, const TPropertyInfo& property,
                     const std::string& where) {
    const auto* number = std::get_if<int64_t>(&value);
    if (number == nullptr) WrongValue(where, "an integer");
    if (*number < property.Min || *number > property.Max)
        throw Exception(where + ": value " + std::to_string(*number) + " out of range (" +
                        std::to_string(property.Min) + " to " + std::to_string(property.Max) +
                        ")");
    return *number;
}

int64_t EnumerationValue(const TPropertyValue& value, const TPropertyInfo& property,
                         const std::string& where) {
    const auto& names = property.ValueNames;
    if (const auto* index = std::get_if<int64_t>(&value)) {
        if (*index < 0 || *index >= static_cast<int64_t>(names.size()))
            throw Exception(where + ": no value number " + std::to_string(*index));
        return *index;
    }
    const auto* text = std::get_if<std::string>(&value);
    const auto found = text == nullptr ? names.end()
                                       : std::find_if(names.begin(), names.end(),
                                                      [&](const char* name) {
                                                          return wb::SameText(name, *text);
                                                      });
    if (found == names.end()) {
        std::string list;
        for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
        throw Exception(where + ": expected one of " + list);
    }
    return found - names.begin();
}

// A colour by name (clWhite), as a decimal or $hexadecimal number, or as #RRGGBB.
int64_t ColorValue(const TPropertyValue& value, const std::string& where) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        if (*number < INT32_MIN || *number > UINT32_MAX)
            throw Exception(where + ": " + std::to_string(*number) + " is not a colour");
        return static_cast<wb::TColor>(static_cast<uint32_t>(*number));
    }
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) WrongValue(where, "a colour");
    wb::TColor color = 0;
    if (wb::IdentToColor(*text, color)) return color;
    const auto hex = [&](const std::string& digits, size_t most) -> std::optional<uint32_t> {
        if (digits.empty() || digits.size() > most ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    };
    if (text->starts_with("#") && text->size() == 7)
        if (const auto rgb = hex(text->substr(1), 6))
            return wb::RGB(static_cast<uint8_t>(*rgb >> 16), static_cast<uint8_t>(*rgb >> 8),
                           static_cast<uint8_t>(*rgb));
    if (text->starts_with("$"))
        if (const auto number = hex(text->substr(1), 8)) return static_cast<wb::TColor>(*number);
    int32_t number = 0;
    const char* end = text->data() + text->size();
    if (const auto [stop, error] = std::from_chars(text->data(), end, number);
        !text->empty() && error == std::errc() && stop == end)
        return number;
    throw Exception(where + ": unknown colour '" + *text + "'");
}

bool IsIdentifier(const std::string& text) {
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

// Follows a dotted path through the owned objects it names, as a form file does.
void SetPath(TComponent& component, const std::string& path, const TPropertyValue& value) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    const std::string where = component.Name() + ": " + path;
    wb::TPersistent* target = &component;
    const wb::TPublishedClass* targetClass = wb::PublishedClassOf(component);
    for (size_t i = 0; i < parts.size(); ++i) {
        const TPropertyInfo* property =
            targetClass == nullptr ? nullptr : targetClass->FindProperty(parts[i]);
        if (property == nullptr) throw Exception(component.Name() + ": unknown property '" + path + "'");
        const bool last = i + 1 == parts.size();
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
        if (!last && !strings)
            throw Exception(component.Name() + ": unknown property '" + path + "'");
        SetValue(*target, *property, value, where);
        return;
    }
}

}  // namespace

wb::TComponent& FindDesigned(const TForm& Form, const std::string& Name) {
    if (wb::SameText(Form.Name(), Name)) return const_cast<TForm&>(Form);
    if (TComponent* found = Form.FindComponent(Name)) return *found;
    throw Exception("no component named '" + Name + "'");
}

TDesigner::TDesigner(std::string FileName) : FFileName(std::move(FileName)) {
    FDiskText = ReadIfThere(FFileName);
    CheckWritableDirectory(FFileName);
    FSaved = FDiskText.has_value();
    FForm = Read(FSaved ? *FDiskText : kNewForm);
    FText = wb::WriteForm(*FForm);
    FObjects = ParseFormText(FText);
    FSavedText = FText;
    if (FileExists(FFileName + ".unsaved")) FRecovery = FFileName + ".unsaved";
}

TDesigner::~TDesigner() = default;

std::unique_ptr<TForm> TDesigner::Read(const std::string& text) const {
    return wb::ReadForm(text, FFileName, {.IgnoreEvents = true, .Designing = true});
}

// The change runs on a copy read from the text; the form is replaced only when the change
// succeeded and its text reads back.
template <class Edit>
TChange TDesigner::Apply(const Edit& edit, bool Amend) {
    std::unique_ptr<TForm> copy = Read(FText);
    const TSurfaceState before = SurfaceState(*copy);
    TChange result;
    result.Component = edit(*copy);
    const TSurfaceState after = SurfaceState(*copy);
    std::string text = wb::WriteForm(*copy);
    std::unique_ptr<TForm> fresh;
    try {
        fresh = Read(text);
    } catch (const Exception& e) {
        throw Exception("the change cannot be stored in a form file: " + e.Message());
    }
    result.Repainted = Repainted(before, after);
    result.SurfaceChanged = !result.Repainted.empty() || before.Layout != after.Layout;
    return Commit(std::move(text), std::move(fresh), std::move(result),
                  Amend ? TStepKind::Amend : TStepKind::Change);
}

// A change made on the text (a paste, a new order, a step back): the text is read as a form,
// which is then written back in canonical form.
TChange TDesigner::ApplyText(const std::string& Text, TStepKind Kind) {
    std::unique_ptr<TForm> fresh = Read(Text);
    std::string text = wb::WriteForm(*fresh);
    if (text != Text) fresh = Read(text);
    TChange result;
    result.SurfaceChanged = true;
    result = Commit(std::move(text), std::move(fresh), std::move(result), Kind);
    // The components were made anew from the text: any of them may look different now.
    result.Repainted = result.Touched;
    return result;
}

namespace {

// The smallest piece of Before that, replaced, gives After: what undoing needs to keep.
struct TSplice {
    size_t At;
    size_t BeforeLength;
    size_t AfterLength;
};

TSplice Splice(const std::string& before, const std::string& after) {
    const size_t most = std::min(before.size(), after.size());
    size_t prefix = 0;
    while (prefix < most && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < most - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

}  // namespace

// A joined step puts back the text from before the step it joins; a change that leads back to
// that text leaves no step at all.
void TDesigner::Record(std::vector<TStep>& Steps, const std::string& Text, bool Amend) {
    std::string before = FText;
    if (Amend && !Steps.empty()) {
        const TStep& last = Steps.back();
        before.replace(last.At, last.Length, last.Text);
        Steps.pop_back();
        if (before == Text) return;
    }
    const TSplice splice = Splice(before, Text);
    Steps.push_back({splice.At, splice.AfterLength, before.substr(splice.At, splice.BeforeLength)});
    if (Steps.size() > kUndoDepth) Steps.erase(Steps.begin());
}

TChange TDesigner::Commit(std::string Text, std::unique_ptr<TForm> Form, TChange Result,
                          TStepKind Kind) {
    if (Text != FText) {
        std::vector<TTextObject> objects = ParseFormText(Text);
        TTextDiff diff = DiffFormTexts(FObjects, objects);
        RefuseStale(diff);
        if (Kind == TStepKind::Undo)
            Record(FRedo, Text, false);
        else
            Record(FUndo, Text, Kind == TStepKind::Amend);
        FText = std::move(Text);
        FObjects = std::move(objects);
        ++FVersion;
        for (const auto* names : {&diff.Changed, &diff.Removed})
            for (const std::string& name : *names) FChangedAt[name] = FVersion;
        Result.Touched = std::move(diff.Changed);
        Result.Removed = std::move(diff.Removed);
    }
    if (Kind == TStepKind::Change || Kind == TStepKind::Amend) FRedo.clear();
    if (Result.SurfaceChanged) ++FRevision;
    FForm = std::move(Form);
    return Result;
}

// A page that has not seen a component's latest change would undo it unseen: its change is
// refused, naming what changed, and the page reloads those components.
void TDesigner::RefuseStale(const TTextDiff& Diff) const {
    if (!FBase) return;
    std::vector<std::string> stale;
    for (const auto* names : {&Diff.Changed, &Diff.Removed})
        for (const std::string& name : *names)
            if (const auto found = FChangedAt.find(name);
                found != FChangedAt.end() && found->second > *FBase)
                stale.push_back(name);
    if (stale.empty()) return;
    std::string message;
    for (const std::string& name : stale) message += (message.empty() ? "" : ", ") + name;
    message += stale.size() == 1 ? " was" : " were";
    message += " changed in another page since this page last heard of the form: nothing was "
               "changed; the page now shows the form as it is";
    throw EStaleChange(std::move(message), std::move(stale));
}

std::vector<std::string> TDesigner::ChangedSince(int64_t Version) const {
    std::vector<std::string> names;
    for (const auto& [name, version] : FChangedAt)
        if (version > Version) names.push_back(name);
    return names;
}

TDesigner::TBasedOn::TBasedOn(TDesigner& Designer, std::optional<int64_t> Base)
    : FDesigner(Designer) {
    FDesigner.FBase = Base;
}

TDesigner::TBasedOn::~TBasedOn() { FDesigner.FBase.reset(); }

TChange TDesigner::Create(const std::string& ClassName, const std::string& ParentName,
                          int32_t Left, int32_t Top) {
    const wb::TPaletteEntry* entry = FindPaletteEntry(ClassName);
    const wb::TPublishedClass* componentClass = entry == nullptr ? nullptr : entry->ComponentClass;
    if (componentClass == nullptr || componentClass->Factory() == nullptr)
        throw Exception("'" + ClassName + "' is not on the palette");
    return Apply([&](TForm& form) {
        std::unique_ptr<TComponent> component(componentClass->Factory()(nullptr));
        form.InsertComponent(component.get());
        component->SetName(NewName(form, componentClass->Name()));
        TWinControl& container = FindContainer(form, ParentName);
        if (auto* control = dynamic_cast<TControl*>(component.get())) {
            control->SetParent(&container);
            control->SetBounds(Left, Top, control->Width(), control->Height());
        } else {
            const auto [x, y] = OriginOnForm(form, container);
            component->SetDesignLeft(wb::WrapAdd(x, Left));
            component->SetDesignTop(wb::WrapAdd(y, Top));
        }
        return component.release()->Name();
    });
}

TChange TDesigner::SetBounds(const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                             int32_t Height) {
    return SetBounds(std::vector<TBounds>{{Name, Left, Top, Width, Height}});
}

TChange TDesigner::SetBounds(const std::vector<TBounds>& Bounds) {
    return Apply([&](TForm& form) {
        std::string first;
        for (const TBounds& bounds : Bounds) {
            TComponent& component = FindDesigned(form, bounds.Name);
            PlaceComponent(component, bounds.Left, bounds.Top, bounds.Width, bounds.Height);
            if (first.empty()) first = component.Name();
        }
        return first;
    });
}

TChange TDesigner::Nudge(const std::vector<std::string>& Names, int32_t Dx, int32_t Dy,
                         int32_t Dw, int32_t Dh) {
    return Apply([&](TForm& form) {
        std::string first;
        for (const std::string& name : Names) {
            TComponent& component = FindDesigned(form, name);
            const TRect now = BoundsOf(component);
            PlaceComponent(component, wb::WrapAdd(now.Left, Dx), wb::WrapAdd(now.Top, Dy),
                           std::max(wb::WrapAdd(now.Width, Dw), 0),
                           std::max(wb::WrapAdd(now.Height, Dh), 0));
            if (first.empty()) first = component.Name();
        }
        return first;
    });
}

TChange TDesigner::Reparent(const std::string& Name, const std::string& ParentName,
                            int32_t Left, int32_t Top) {
    return Apply([&](TForm& form) {
        auto* control = dynamic_cast<TControl*>(&FindDesigned(form, Name));
        if (control == nullptr || control == &form)
            throw Exception(Name + " is not a control: it has no container");
        TWinControl& container = FindContainer(form, ParentName);
        for (const TControl* at = &container; at != nullptr; at = at->Parent())
            if (at == control)
                throw Exception(control->Name() + " cannot be put inside itself");
        control->SetParent(&container);
        control->SetBounds(Left, Top, control->Width(), control->Height());
        return control->Name();
    });
}

TChange TDesigner::Reorder(const std::string& Name, TOrder Where) {
    const std::string name = FindDesigned(*FForm, Name).Name();
    TChange result = ApplyText(ReorderObject(FText, FObjects, name, Where), TStepKind::Change);
    result.Component = name;
    return result;
}

TChange TDesigner::SetProperty(const std::string& Name, const std::string& Path,
                               const TPropertyValue& Value) {
    return Apply([&](TForm& form) {
        TComponent& component = FindDesigned(form, Name);
        if (wb::SameText(Path, "Name")) {
            const auto* name = std::get_if<std::string>(&Value);
            if (name == nullptr || name->empty())
                throw Exception(component.Name() + ": Name: expected a name");
            const bool taken = &component == &form ? form.FindComponent(*name) != nullptr
                                                   : wb::SameText(form.Name(), *name);
            if (taken) throw Exception("A component named " + *name + " already exists");
            component.SetName(*name);
        } else {
            SetPath(component, Path, Value);
        }
        return component.Name();
    });
}

TChange TDesigner::Delete(const std::string& Name) {
    return Delete(std::vector<std::string>{Name});
}

TChange TDesigner::Delete(const std::vector<std::string>& Names) {
    return Apply([&](TForm& form) {
        std::vector<TComponent*> named;
        for (const std::string& name : Names) {
            TComponent& component = FindDesigned(form, name);
            if (&component == &form) throw Exception("the form itself cannot be deleted");
            named.push_back(&component);
        }
        // A component inside another one that goes goes with it, and only once.
        std::vector<TComponent*> collected;
        for (TComponent* component : named) CollectForDeletion(*component, collected);
        std::vector<TComponent*> doomed;
        for (TComponent* component : collected)
            if (std::find(doomed.begin(), doomed.end(), component) == doomed.end())
                doomed.push_back(component);
        const std::string first = named.empty() ? std::string() : named.front()->Name();
        for (TComponent* each : doomed) delete each;
        return first;
    });
}

std::string TDesigner::Copy(const std::vector<std::string>& Names) const {
    for (const std::string& name : Names) FindDesigned(*FForm, name);
    return CopyFragment(FText, FObjects, Names);
}

TChange TDesigner::Paste(const std::string& Fragment, const std::string& ParentName,
                         int32_t Dx, int32_t Dy) {
    const std::vector<TTextObject> pasted = ParseFormText(Fragment);
    if (pasted.empty()) throw Exception("there is nothing to paste");
    const std::string parent = FindContainer(*FForm, ParentName).Name();
    std::vector<std::string> taken;
    for (const TTextObject& object : FObjects) taken.push_back(object.Name);
    std::vector<std::string> created;
    const std::string text =
        InsertFragment(FText, FObjects, Fragment, parent, Dx, Dy, taken, created);
    TChange result = ApplyText(text, TStepKind::Change);
    result.Created = std::move(created);
    result.Component = result.Created.empty() ? std::string() : result.Created.front();
    return result;
}

TChange TDesigner::Change(const std::function<std::string(TForm& Form)>& Edit, bool Amend) {
    return Apply(Edit, Amend);
}

TChange TDesigner::Step(std::vector<TStep>& From, TStepKind Kind) {
    const TStep step = From.back();
    std::string text = FText;
    text.replace(step.At, step.Length, step.Text);
    TChange result = ApplyText(text, Kind);
    From.pop_back();
    return result;
}

TChange TDesigner::Undo() {
    if (FUndo.empty()) throw Exception("there is nothing to undo");
    return Step(FUndo, TStepKind::Undo);
}

TChange TDesigner::Redo() {
    if (FRedo.empty()) throw Exception("there is nothing to redo");
    return Step(FRedo, TStepKind::Redo);
}

void TDesigner::Save(bool Overwrite) {
    if (!Overwrite && ReadIfThere(FFileName) != FDiskText)
        throw EChangedOnDisk(FFileName + " changed on disk since the designer " +
                             (FSaved ? "opened or saved it" : "started") +
                             ": saving now replaces those changes");
    wb::ReplaceFile(FFileName, FText);
    FSavedText = FText;
    FDiskText = FText;
    FSaved = true;
}

TChange TDesigner::Recover() {
    if (FRecovery.empty()) throw Exception("there are no unsaved changes to recover");
    const std::string text = wb::ReadFormFileText(FRecovery);
    TChange result = ApplyText(text, TStepKind::Change);
    FRecovery.clear();
    return result;
}

void TDesigner::DiscardRecovery() {
    if (FRecovery.empty()) return;
    if (std::remove(FRecovery.c_str()) != 0 && errno != ENOENT)
        throw wb::EInOutError(FRecovery + ": cannot delete: " + std::strerror(errno));
    FRecovery.clear();
}

std::string TDesigner::RescueFile() const {
    const std::string rescue = FFileName + ".unsaved";
    if (FRecovery.empty()) return rescue;
    for (int number = 2;; ++number) {
        const std::string other = rescue + "-" + std::to_string(number);
        if (!FileExists(other)) return other;
    }
}

wb::TWbPage* TDesigner::FirstPage() const {
    for (int32_t i = 0; i < FForm->ComponentCount(); ++i)
        if (auto* page = dynamic_cast<wb::TWbPage*>(FForm->Components(i))) return page;
    return nullptr;
}

}  // namespace wbforms_designer

/*
 * Builds a form by replaying a recorded list of steps. SetRoot fixes the root's class, class name,
 * name and design flag. AddComponent and AddProperty append steps in the order they are recorded.
 * Make creates the root and runs each step in turn, keeping the form and its components marked as
 * loading until every step is done. A step names its component by index into the form's
 * Components, or by a negative index for the form itself, so a property step must come after the
 * step that made its component.
 */
#include "wbforms/formfile/FormRecipe.h"

#include "wbforms/host/Controls.h"

namespace wb {

namespace {

// With no published class, a plain TForm keeps the recorded class name, which the writer later
// prefers over ClassName.
std::unique_ptr<TForm> CreateRoot(const TPublishedClass* Class, const std::string& ClassName) {
    if (Class == nullptr) {
        auto form = std::make_unique<TForm>();
        form->SetFormClassName(ClassName);
        return form;
    }
    // The reader only records a root class whose factory made a form.
    return std::unique_ptr<TForm>(static_cast<TForm*>(Class->Factory()(nullptr)));
}

// The object a property of Component lives on: the component itself, or an owned object
// reached through the object properties that lead to it.
TPersistent& Target(TComponent& Component, const std::vector<const TPropertyInfo*>& Path) {
    // The last entry of Path is the property itself, so the walk stops one short: for Path [Font,
    // Size] the target is the component's Font object.
    TPersistent* target = &Component;
    for (size_t i = 0; i + 1 < Path.size(); ++i) target = &Path[i]->GetObject(*target);
    return *target;
}

void Apply(TPersistent& Target, const TPropertyInfo& Property, const TFormRecipe::TValue& Value) {
    // The value's variant alternative must match the property kind, otherwise std::get throws.
    switch (Property.Kind) {
        case TPropertyKind::String:
            Property.SetString(Target, std::get<std::string>(Value));
            return;
        case TPropertyKind::Strings: {
            TStringList lines;
            for (const std::string& line : std::get<std::vector<std::string>>(Value)) lines.Add(line);
            Property.SetStrings(Target, lines);
            return;
        }
        case TPropertyKind::Event:
            Property.SetEvent(Target, std::get<TNamedHandler>(Value));
            return;
        // Object properties take no value; their nested properties are reached through a longer
        // Path instead.
        case TPropertyKind::Object:
            return;
        default:
            // Every other kind, such as integers, booleans, enumerations and colors, is stored as
            // an int64_t ordinal.
            Property.SetOrdinal(Target, std::get<int64_t>(Value));
    }
}

}  // namespace

std::unique_ptr<TForm> TFormRecipe::Make() const {
    std::unique_ptr<TForm> form = CreateRoot(FRootClass, FRootClassName);
    form->SetName(FRootName);
    form->SetByteOrderMark(FByteOrderMark);
    if (FDesigning) form->SetDesigning(true);
    // Loading is set before any step runs and cleared only after all of them.
    form->SetLoading(true);
    for (const TStep& step : FSteps) {
        // A step with a class makes a component; one without a class sets a property.
        if (step.Class != nullptr)
            MakeComponent(*form, step);
        else
            SetProperty(*form, step);
    }
    form->SetLoading(false);
    // Components were marked loading one by one as they were made, so each one is cleared here.
    for (int32_t i = 0; i < form->ComponentCount(); ++i) form->Components(i)->SetLoading(false);
    return form;
}

void TFormRecipe::SetRoot(const TPublishedClass* Class, std::string ClassName, std::string Name,
                          bool Designing) {
    FRootClass = Class;
    FRootClassName = std::move(ClassName);
    FRootName = std::move(Name);
    FDesigning = Designing;
}

void TFormRecipe::AddComponent(const TPublishedClass& Class, std::string Name, int32_t Parent) {
    FSteps.push_back({&Class, std::move(Name), Parent, {}, {}});
}

void TFormRecipe::AddProperty(int32_t Component, std::vector<const TPropertyInfo*> Path,
                              TValue Value) {
    // The component index travels in the step's Target field.
    FSteps.push_back({nullptr, {}, Component, std::move(Path), std::move(Value)});
}

// In the reader's order: given to the form, named, marked as loading, then placed.
void TFormRecipe::MakeComponent(TForm& Form, const TStep& Step) const {
    // The unique_ptr frees the new component if InsertComponent throws; after that the form holds
    // it.
    std::unique_ptr<TComponent> created(Step.Class->Factory()(nullptr));
    Form.InsertComponent(created.get());
    TComponent& component = *created.release();
    component.SetName(Step.Name);
    component.SetLoading(true);
    TControl* control = component.AsControl();
    // Components that are not controls are never placed on a parent.
    if (control == nullptr) return;
    // For a component step, Target is the parent's index, and a negative index means the form.
    TComponent* parent = Step.Target < 0 ? static_cast<TComponent*>(&Form)
                                         : Form.Components(Step.Target);
    control->SetParent(parent->AsWinControl());
}

void TFormRecipe::SetProperty(TForm& Form, const TStep& Step) {
    TComponent& component =
        Step.Target < 0 ? static_cast<TComponent&>(Form) : *Form.Components(Step.Target);
    Apply(Target(component, Step.Path), *Step.Path.back(), Step.Value);
}

}  // namespace wb

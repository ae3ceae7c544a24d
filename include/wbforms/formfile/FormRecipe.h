#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "wbforms/formfile/Published.h"
#include "wbforms/host/Forms.h"

namespace wb {

// What reading a form file did, step by step, so that the same form can be made again without
// the text: the objects it created, where it placed them, and every setter it called with the
// value it passed, in the order it did. Making a form from the recipe repeats exactly those
// calls, so the new form is the one a new reading of the unchanged file would give, at a
// fraction of the cost (no lexing, no lookups by name, no checks that already passed).
//
// ReadForm fills a recipe when it is given one; a recipe is made whole or not at all.
class TFormRecipe {
public:
    // The value a setter was called with: a number (integers, booleans, enumerations,
    // colours), a string, a string list or a bound event handler.
    using TValue = std::variant<int64_t, std::string, std::vector<std::string>, TNamedHandler>;

    // A new form: every component of the recipe, owned by the form. Raises what a setter
    // raises, which a recipe that came from a successful reading never does.
    std::unique_ptr<TForm> Make() const;

    // ---- Filled by the reader ----

    // The root: a registered form class, or nullptr for a plain TForm that keeps ClassName.
    void SetRoot(const TPublishedClass* Class, std::string ClassName, std::string Name,
                 bool Designing);
    // The file began with a UTF-8 byte-order mark.
    void SetByteOrderMark(bool Value) { FByteOrderMark = Value; }
    // A component of class Class created next; Parent is the index of the component that
    // holds it among those created before (-1: the form).
    void AddComponent(const TPublishedClass& Class, std::string Name, int32_t Parent);
    // A setter called on the component of index Component (-1: the form), reached through the
    // owned objects of Path's first entries; the last entry is the property set.
    void AddProperty(int32_t Component, std::vector<const TPropertyInfo*> Path, TValue Value);

private:
    struct TStep {
        const TPublishedClass* Class = nullptr;  // set: a component; nullptr: a property
        std::string Name;
        int32_t Target = -1;  // the parent of a component, the component of a property
        std::vector<const TPropertyInfo*> Path;
        TValue Value;
    };

    void MakeComponent(TForm& Form, const TStep& Step) const;
    static void SetProperty(TForm& Form, const TStep& Step);

    const TPublishedClass* FRootClass = nullptr;
    std::string FRootClassName;
    std::string FRootName;
    bool FDesigning = false;
    bool FByteOrderMark = false;
    std::vector<TStep> FSteps;
};

}  // namespace wb

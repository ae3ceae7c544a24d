#pragma once

#include <string>
#include <vector>

#include "wbforms/formfile/Published.h"

namespace wb {

// The reference of a registered class, read from the registry itself so that it never differs
// from what form files hold: what `wbforms help CLASS` prints and docs/reference.md lists.

// One property as a form file writes it.
struct TPropertyReference {
    // As a form file names it; a property of an owned object dotted (Font.Size).
    std::string Name;
    // Its values in words: "integer", "integer 0 to 65535", "True or False", "colour",
    // "string", "lines", "event handler", or an enumeration's names ("Post or Get").
    std::string Type;
    // The value of a new component, as a form file writes it ('', 15, clNone, ()); empty for a
    // class that cannot be created, which has no new component to read.
    std::string Default;
    // What it means, in one line (Published::Help).
    std::string Help;
    // Written only when it differs from its declared default (a property wbforms added).
    bool OnlyWhenChanged = false;
};

struct TClassReference {
    std::string Name;
    std::string BaseName;
    std::string Summary;
    // Whether a form file can create it (an abstract class only lends its properties).
    bool Creatable = false;
    // In form-file order, base class first.
    std::vector<TPropertyReference> Properties;
};

// The reference of Class, its defaults read from a component made for the purpose.
TClassReference ClassReference(const TPublishedClass& Class);

// The classes a form file can create, in the order of registration.
std::vector<const TPublishedClass*> CreatableClasses();

}  // namespace wb

#pragma once

#include <string>

#include "wbforms/formfile/ClassReference.h"

namespace wbforms_cli {

// The reference of the form-file classes as the command prints it, made from the registry
// (wb::ClassReference), so that it never differs from what form files hold.

// One class for the terminal: its summary, then a row per property in form-file order with
// the type, the default and the meaning, in aligned columns.
std::string ClassHelpText(const wb::TPublishedClass& Class);

// The classes a form file can create, one a line with its summary.
std::string ClassListText();

// The whole reference as Markdown: what docs/reference.md holds.
std::string ReferenceMarkdown();

}  // namespace wbforms_cli

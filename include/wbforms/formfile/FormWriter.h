#pragma once

#include <string>

#include "wbforms/formfile/FormReader.h"
#include "wbforms/host/Forms.h"

namespace wb {

// The form in canonical form-file text: every published property in published order (Left,
// Top, Width, Height, the events that are assigned, then each class's properties in declared
// order, base class first; a property this project added only when it differs from its
// default), properties of owned objects dotted (Font.Size), strings as printable ASCII in quotes
// and every other byte as #NNN, two blanks of indentation a level. A form whose page declares
// Charset = 'UTF-8', or that came from a file with a UTF-8 byte-order mark (written again), is
// UTF-8 text: its letters beyond ASCII stay inside the quotes, readable, and only control
// characters are written as #NNN.
// The form's children are the components it owns that lie on it (or on nothing), in the order
// it owns them; every other control is written inside its parent, in child order.
//
// Raises Exception for what a form file cannot hold: a component without a name, a component
// of a class that is not registered, an event handler that has no name, text of a UTF-8 form
// that is not UTF-8.
std::string WriteForm(const TForm& Form);

// One object as WriteForm writes it, apart from the rest of its form: its "object NAME: CLASS"
// line and its property lines, at depth 0, without the objects inside it and without its "end";
// Encoding is its form's (FormEncoding). What a program that edits a few objects of a large form
// writes, so that it never writes the whole form. Raises Exception as WriteForm does.
std::string WriteObjectHead(const TComponent& Component, TFormTextEncoding Encoding);

// The encoding WriteForm writes Form's text in.
TFormTextEncoding FormEncoding(const TForm& Form);

// Text as a form file writes a string: 'It'#180's me' in Latin-1, 'Łódź'#9'é' in UTF-8, where
// Text must be well-formed UTF-8 (Exception otherwise).
std::string QuoteFormString(const std::string& Text,
                            TFormTextEncoding Encoding = TFormTextEncoding::Latin1);

}  // namespace wb

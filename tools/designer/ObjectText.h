#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wbforms/formfile/FormReader.h"
#include "wbforms/host/Forms.h"

namespace wbforms_designer {

// One object of a form as the form file holds it, apart from the rest of the form: what a
// change of a few components reads and writes, so that no change writes or reads the whole
// form.

// The object's "object NAME: CLASS" line and its property lines, as WriteForm writes them but
// at depth 0, without the objects inside it and without its "end", its strings in the encoding
// of its form's file (FormEncoding): a page that declares UTF-8 reads its text back as UTF-8.
// Raises wb::Exception for what a form file cannot hold, as WriteForm does.
std::string OwnText(const wb::TComponent& Component, wb::TFormTextEncoding Encoding);

// The object with everything inside it, at depth 0, "end" included: what Copy gives.
std::string BlockText(const wb::TComponent& Component, wb::TFormTextEncoding Encoding);

// The objects the form file writes inside Component, in file order: a container's controls;
// for the form, the components it owns that lie on it or on nothing, in the order it owns them.
std::vector<wb::TComponent*> TextChildren(const wb::TComponent& Component);

// The objects of Blocks (whole objects at depth 0, one after another) read as a form file reads
// them, on a plain form of their own, with events kept by name and every component designed.
// Raises wb::EFormFileError whose line and column are those of Blocks. In UTF-8 (for a UTF-8
// form) a character code is a character (#233: é), as a page that declares UTF-8 reads it: a
// copy from a Latin-1 form, which writes its letters so, keeps them.
std::unique_ptr<wb::TForm> ReadBlocks(std::string_view Blocks,
                                      wb::TFormTextEncoding Encoding = wb::TFormTextEncoding::Latin1);

// Gives To (an object of From's class) every published property of From, through the setters in
// form-file order, as reading From's text into To would.
void CopyProperties(const wb::TPersistent& From, wb::TPersistent& To);

}  // namespace wbforms_designer

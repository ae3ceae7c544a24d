#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wbcheck {

// A property of a named object to set in a form file's text.
struct TPropertyEdit {
    std::string Object;    // compared without regard to case
    std::string Property;  // a plain name (Width, Size), compared without regard to case
    std::string Value;     // as a form file writes it: "225", "True"
};

// Text with every edit made and every other byte kept: the value of a property that the
// object's own block sets is replaced where it stands; a property the block leaves out gets a
// line of its own after the block's last property, indented as the block's lines are. Raises
// wb::EFormFileError (the place named, FileName in messages) for text that is no form file,
// and wb::Exception for an edit of an object the text does not hold.
std::string EditFormText(std::string_view Text, const std::string& FileName,
                         const std::vector<TPropertyEdit>& Edits);

}  // namespace wbcheck

#pragma once

#include <string>

#include "wbforms/cgi/WbCGI.h"
#include "wbforms/formfile/FormFile.h"

namespace wbforms_cli {

// Answers a request with a page of File, as `wbforms cgi` and `wbforms serve` do: every form
// control of the form takes the value the request carries (WbRefillForm), then the component
// named Component (or the form's first page) goes out through CGI.Send, with its page's
// character set in the content type. Raises wb::Exception naming the file and component when
// the component cannot be found or rendered.
void SendFormPage(const wb::TFormFile& File, const std::string& Component, wb::TWbCGI& CGI);

}  // namespace wbforms_cli

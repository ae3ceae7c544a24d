#pragma once

#include <string>

#include "Command.h"
#include "wbforms/cgi/WbCGI.h"
#include "wbforms/formfile/FormFile.h"

namespace wbforms_cli {

// A page of a form file as it answers a request: the HTML and its content type, empty for the
// default one (text/html), "text/html; charset=UTF-8" when the page declares a character set.
struct TFormAnswer {
    std::string ContentType;
    std::string Page;
};

// The answer to a request for a page of File, as `wbforms cgi` and `wbforms serve` make it:
// every form control of the form takes the value the request carries (WbRefillForm), then the
// component named Component (or the form's first page) is rendered, with its page's character
// set in the content type, also for a part of a page. Raises wb::Exception naming the file and
// component when the component cannot be found or rendered.
// PickAnother says, in the warning of a form with several pages, how to reach another.
TFormAnswer MakeFormAnswer(const wb::TFormFile& File, const std::string& Component, wb::TWbCGI& CGI,
                           const char* PickAnother = kPickAnotherPage);

// Sends Answer through CGI, with its content type.
void SendFormAnswer(wb::TWbCGI& CGI, const TFormAnswer& Answer);

}  // namespace wbforms_cli

// greeting: a CGI program of its own, built against the installed library (CMakeLists.txt or
// Makefile). It greets the name the request carries (?name=...) on the page of greeting.dfm,
// which it reads from the directory the web server starts it in.
#include <exception>
#include <iostream>

#include <wbforms/cgi/WbCGI.h>
#include <wbforms/content/WbText.h>
#include <wbforms/core/WbPage.h>
#include <wbforms/formfile/FormFile.h>
#include <wbforms/package/WbPackage.h>
#include <wbforms/util/WbMiscTools.h>

int main() try {
    const wb::TWbPackageRun package;  // the run-time, started until main returns
    const wb::TFormFile form = wb::TFormFile::Load("greeting.dfm", {.IgnoreEvents = true});
    wb::TWbCGI cgi(nullptr);
    // A value from the request is text as typed: escaped before it goes into the page.
    const std::string name = wb::WbEscapeHTML(cgi.FormVar("name", "stranger"));
    form.Find<wb::TWbText>("Greeting").WriteText(wb::TStringList{"Hello, " + name + "!"});
    cgi.Send(form.Find<wb::TWbPage>("GreetingPage").put());
} catch (const std::exception& e) {
    std::cerr << "greeting: " << e.what() << '\n';
    std::cout << "Status: 500 Internal Server Error\r\n\r\n";
    return 1;
}

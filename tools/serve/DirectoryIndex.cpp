/*
 * Builds the HTML 3.2 page that lists a served directory. List reads the entries once into three
 * sorted groups, and Section renders each non-empty group as a list. Each form entry is loaded to
 * show the title of its first page. Every name and message passes through Shown into UTF-8 and
 * HTML escapes, and links are percent-encoded names relative to the directory's address.
 */
#include "serve/DirectoryIndex.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "http/PathAddress.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/util/WbMiscTools.h"

namespace wbforms_serve {

namespace {

struct TListing {
    std::vector<std::string> Forms, Directories, Files;
};

TListing List(const std::string& Directory) {
    TListing listing;
    std::error_code error;
    // With the error_code overloads, an unreadable directory gives an empty or partial listing
    // rather than an exception. Directories get a closing "/" so their links need no redirect.
    for (const auto& entry : std::filesystem::directory_iterator(Directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.')) continue;
        if (entry.is_directory(error)) listing.Directories.push_back(name + "/");
        else if (!entry.is_regular_file(error)) continue;
        else if (name.ends_with(".dfm")) listing.Forms.push_back(name);
        else listing.Files.push_back(name);
    }
    // Sorting is byte-wise: "Zeta.dfm" comes before "alpha.dfm".
    for (auto* names : {&listing.Forms, &listing.Directories, &listing.Files})
        std::sort(names->begin(), names->end());
    return listing;
}

// Text of any encoding as it goes into the UTF-8 page.
std::string Shown(const std::string& Text, const std::string& Charset = "") {
    return wb::WbEscapeHTML(wb::WbRequestTextToUTF8(Text, Charset), "UTF-8");
}

// What the list says of a form: the title of its first page, or why it cannot be shown.
std::string FormTitle(const std::string& File) {
    try {
        // Each form file is loaded whole on every listing, with events ignored. Only wb::Exception
        // is turned into a note; anything else propagates.
        const wb::TFormFile form = wb::TFormFile::Load(File, {.IgnoreEvents = true});
        const wb::TWbPage* page = form.FindFirst<wb::TWbPage>();
        if (page == nullptr) return "no page";
        // The title is converted from the page's own character set, and an empty title leaves the
        // entry without a note.
        return page->PageTitle().empty() ? "" : Shown(page->PageTitle(), page->Charset());
    } catch (const wb::Exception& e) {
        return "cannot be read: " + Shown(e.Message());
    }
}

std::string Item(const std::string& Name, const std::string& Note) {
    // PathAddress keeps the directory's "/": "my forms/" links to "my%20forms/".
    return "<LI><A HREF=\"" + wbhttp::PathAddress(Name) + "\">" + Shown(Name) + "</A>" +
           (Note.empty() ? "" : ": " + Note) + "\n";
}

std::string Section(const char* Heading, const std::vector<std::string>& Names,
                    const std::string& Directory, bool Forms) {
    if (Names.empty()) return {};
    std::string html = std::string("<H2>") + Heading + "</H2>\n<UL>\n";
    for (const std::string& name : Names)
        html += Item(name, Forms ? FormTitle(Directory + "/" + name) : "");
    return html + "</UL>\n";
}

}  // namespace

std::string DirectoryIndex(const std::string& Directory, const std::string& Path) {
    const TListing listing = List(Directory);
    std::string html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><HTML><HEAD>"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">"
        "<TITLE>Forms in " + Shown(Path) + "</TITLE></HEAD>\n<BODY>\n<H1>Forms in " + Shown(Path) +
        "</H1>\n<P>wbforms serve: a development server. Each form file answers as 'wbforms cgi' "
        "would; lighttpd or nginx with FastCGI serve them in production.</P>\n";
    // At the root "/" there is no Up link.
    if (Path != "/") html += "<P><A HREF=\"../\">Up</A></P>\n";
    if (listing.Forms.empty()) html += "<P>No form file (.dfm) here.</P>\n";
    html += Section("Forms", listing.Forms, Directory, true);
    html += Section("Directories", listing.Directories, Directory, false);
    html += Section("Other files", listing.Files, Directory, false);
    return html + "</BODY></HTML>\n";
}

}  // namespace wbforms_serve

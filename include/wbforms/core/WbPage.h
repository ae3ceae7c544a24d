#pragma once

#include <string>

#include "wbforms/core/WbContainer.h"

namespace wb {

// The root of a web page: put gives the whole HTML 3.2 document, with the page's children as
// one table in its body. The one web component the edge clamp leaves alone.
class TWbPage : public TWbCustomContainer {
public:
    explicit TWbPage(TComponent* AOwner);

    // Registers the published properties below, in their form-file order.
    static void Publish();

    // Published properties.
    const std::string& PageTitle() const { return FPageTitle; }
    void SetPageTitle(std::string Value) { FPageTitle = std::move(Value); }
    const std::string& BackGroundImage() const { return FBackGroundImage; }
    void SetBackGroundImage(std::string Value) { FBackGroundImage = std::move(Value); }
    TStrings& GetScripts() { return FScripts; }
    const TStrings& GetScripts() const { return FScripts; }
    void SetScripts(const TStrings& Value) { FScripts.Assign(Value); }
    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value) { FLinkColor = Value; }
    TColor VLinkColor() const { return FVLinkColor; }
    void SetVLinkColor(TColor Value) { FVLinkColor = Value; }
    TColor DefaultTextColor() const { return FDefaultTextColor; }
    void SetDefaultTextColor(TColor Value) { FDefaultTextColor = Value; }
    // The page's character set, added by this project: "" (the default, not written to form
    // files) leaves the page as the system writes it, Latin-1 text with no declaration;
    // "ISO-8859-1" or "UTF-8" (in any case; kept as written here) is declared in the head, and
    // with "UTF-8" the page's text, and its form file's, is UTF-8. Raises Exception for any other.
    const std::string& Charset() const { return FCharset; }
    void SetCharset(const std::string& Value);
    bool IsUtf8() const { return FCharset == "UTF-8"; }

    std::string put() override;
    void PutInto(std::string& Html) override;
    bool TextIsUtf8() const override { return IsUtf8(); }

protected:
    bool KeepsOffEdges() const override { return false; }

private:
    void Write(std::string& html);
    void WriteHead(std::string& html) const;
    void WriteBodyStart(std::string& html) const;

    std::string FPageTitle;
    std::string FBackGroundImage;
    TStringList FScripts;
    TColor FLinkColor = clBlack;
    TColor FVLinkColor = clBlack;
    TColor FDefaultTextColor = clBlack;
    std::string FCharset;
};

}  // namespace wb

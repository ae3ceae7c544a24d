/*
 * Writes a Java applet as an APPLET element. The constructor gives it a 200 by 200 size, a silver
 * background, and no children. put fires the before-put event and writes HTMLBefore, the opening
 * tag with code, codebase, name and size, then HTMLInside. It follows these with one PARAM for
 * each parameter line, the closing tag and HTMLAfter, and fires the after-put event last.
 */
#include "wbforms/content/WbJavaApplet.h"

#include "wbforms/formfile/Published.h"

#include "wbforms/util/WbMiscTools.h"

namespace wb {

TWbJavaApplet::TWbJavaApplet(TComponent* AOwner) : TWbVisibleComponent(AOwner) {
    SetWidth(200);
    SetHeight(200);
    SetContainer(false);
    SetBackGroundColor(clSilver);
}

void TWbJavaApplet::Publish() {
    Published<TWbJavaApplet>("TWbJavaApplet", "TWbVisibleComponent")
        .Summary("a Java applet (APPLET); today's browsers show the HTMLInside text instead")
        .Strings("Parameters", &TWbJavaApplet::GetParamValues, &TWbJavaApplet::SetParamValues)
        .Help("the applet's parameters (PARAM), one name=value a line")
        .Str("Code", &TWbJavaApplet::Code, &TWbJavaApplet::SetCode)
        .Help("the applet's class file (CODE)")
        .Str("CodeBase", &TWbJavaApplet::CodeBase, &TWbJavaApplet::SetCodeBase)
        .Help("address the class file is loaded from (CODEBASE)")
        .Str("InstanceName", &TWbJavaApplet::InstanceName, &TWbJavaApplet::SetInstanceName)
        .Help("the applet's name (NAME)");
}

std::string TWbJavaApplet::put() {
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<APPLET CODE=\"";
    html += FCode;
    html += "\" CODEBASE=\"";
    html += FCodeBase;
    html += "\" NAME=\"";
    html += FInstanceName;
    html += "\" HEIGHT=";
    html += std::to_string(Height());
    html += " WIDTH=";
    html += std::to_string(Width());
    html += '>';
    // HTMLInside comes right after the opening tag, ahead of every PARAM element.
    html += WbCollapseStringList(GetHTMLInside());
    AppendParameters(html);
    html += "</APPLET>";
    html += WbCollapseStringList(GetHTMLAfter());
    // The after-put handler runs once the whole string is built but before it is returned to the
    // caller.
    ActivateAfterPutEvent();
    return html;
}

// Each line is split at its first "="; a line without one names a parameter with an empty
// value, the same rule the hidden fields of an input form follow.
void TWbJavaApplet::AppendParameters(std::string& html) const {
    for (const auto& line : FParameters) {
        // Example: the parameter line width=300 is written as <PARAM NAME="width" VALUE="300">.
        std::string name = line;
        std::string value;
        WbExtractHiddenValues(line, name, value);
        html += "<PARAM NAME=\"";
        html += name;
        html += "\" VALUE=\"";
        html += value;
        html += "\">";
    }
}

}  // namespace wb

// The Register procedures of the package's units. The designer calls them to fill its palette;
// nothing in the package calls them. Each puts its unit's one class on a palette page, under
// the bitmap named after the class in upper case.
#include "wbforms/cgi/WbCGI.h"
#include "wbforms/content/WbImage.h"
#include "wbforms/content/WbImageMap.h"
#include "wbforms/content/WbJavaApplet.h"
#include "wbforms/content/WbText.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/forms/WbCheckBox.h"
#include "wbforms/forms/WbDropDownlist.h"
#include "wbforms/forms/WbFileInputField.h"
#include "wbforms/forms/WbInputForm.h"
#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbRadioButton.h"
#include "wbforms/forms/WbSubmitButton.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"
#include "wbforms/host/Palette.h"
#include "wbforms/package/WbPackageExports.h"

namespace {

// The visual components' page; the CGI component's page is spelled "Webslate".
constexpr const char* kPage = "WebSlate";
constexpr const char* kCGIPage = "Webslate";

template <class T>
void RegisterOne(const char* Page) {
    wb::RegisterComponents(Page, {&wb::PublishedClass<T>()});
}

}  // namespace

extern "C" {

void WbMiscTools_Register(void) {}
void WbPage_Register(void) { RegisterOne<wb::TWbPage>(kPage); }
void WbImageMap_Register(void) { RegisterOne<wb::TWbImageMap>(kPage); }
void WbPanel_Register(void) { RegisterOne<wb::TWbPanel>(kPage); }
void WbText_Register(void) { RegisterOne<wb::TWbText>(kPage); }
void WbInputForm_Register(void) { RegisterOne<wb::TWbInputForm>(kPage); }
void WbCheckBox_Register(void) { RegisterOne<wb::TWbCheckBox>(kPage); }
void WbTextInputField_Register(void) { RegisterOne<wb::TWbTextInputField>(kPage); }
void WbTextArea_Register(void) { RegisterOne<wb::TWbTextArea>(kPage); }
void WbSubmitButton_Register(void) { RegisterOne<wb::TWbSubmitButton>(kPage); }
void WbRadioButton_Register(void) { RegisterOne<wb::TWbRadioButton>(kPage); }
void WbListBox_Register(void) { RegisterOne<wb::TWbListBox>(kPage); }
void WbJavaApplet_Register(void) { RegisterOne<wb::TWbJavaApplet>(kPage); }
void WbImage_Register(void) { RegisterOne<wb::TWbImage>(kPage); }
void WbDropDownlist_Register(void) { RegisterOne<wb::TWbDropDownlist>(kPage); }
void WbCGI_Register(void) { RegisterOne<wb::TWbCGI>(kCGIPage); }
void WbFileInputField_Register(void) { RegisterOne<wb::TWbFileInputField>(kPage); }

}  // extern "C"

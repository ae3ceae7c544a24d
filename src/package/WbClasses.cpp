// The classes the package publishes for form files, bases before the classes derived from them.
// A new component adds one line here, for the Publish() it defines after its constructor.
#include "wbforms/cgi/WbCGI.h"
#include "wbforms/content/WbCustomImage.h"
#include "wbforms/content/WbCustomText.h"
#include "wbforms/content/WbFont.h"
#include "wbforms/content/WbImage.h"
#include "wbforms/content/WbImageMap.h"
#include "wbforms/content/WbJavaApplet.h"
#include "wbforms/content/WbText.h"
#include "wbforms/core/WbComponent.h"
#include "wbforms/core/WbContainer.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/core/WbVisibleComponent.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/forms/WbCheckBox.h"
#include "wbforms/forms/WbCustomInputComponent.h"
#include "wbforms/forms/WbDropDownlist.h"
#include "wbforms/forms/WbFileInputField.h"
#include "wbforms/forms/WbInputForm.h"
#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbRadioButton.h"
#include "wbforms/forms/WbSubmitButton.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"
#include "wbforms/host/Forms.h"

namespace wb {

void WbPublishClasses() {
    // The host's classes.
    TPersistent::Publish();
    TComponent::Publish();
    TControl::Publish();
    TWinControl::Publish();
    TCustomControl::Publish();
    TGraphicControl::Publish();
    TForm::Publish();
    // The rendering core.
    TWbComponent::Publish();
    TWbVisibleComponent::Publish();
    TWbCustomContainer::Publish();
    TWbPanel::Publish();
    TWbPage::Publish();
    // HTML forms.
    TWbCustomInputComponent::Publish();
    TWbInputForm::Publish();
    TWbTextInputField::Publish();
    TWbFileInputField::Publish();
    TWbTextArea::Publish();
    TWbCheckBox::Publish();
    TWbRadioButton::Publish();
    TWbDropDownlist::Publish();
    TWbListBox::Publish();
    TWbSubmitButton::Publish();
    // Content.
    TWbFont::Publish();
    TWbCustomText::Publish();
    TWbText::Publish();
    TWbCustomImage::Publish();
    TWbImage::Publish();
    TWbImageMap::Publish();
    TWbJavaApplet::Publish();
    // CGI gateway.
    TWbCGI::Publish();
}

}  // namespace wb

#pragma once

#include <cstdint>
#include <string>

#include "wbforms/forms/WbCustomInputComponent.h"

namespace wb {

// An INPUT element of type file: the browser's field for choosing a file, which the form sends
// when its EncType is MultipartFormData (TWbCGI::Files gives it to the program).
class TWbFileInputField : public TWbCustomInputComponent {
public:
    explicit TWbFileInputField(TComponent* AOwner);
    static void Publish();

    // Published property. Size is what the preview shows, so it notifies and repaints.
    uint16_t Size() const { return FSize; }
    void SetSize(uint16_t Value);

    std::string put() override;
    // The boxed preview of a file field: an empty name box 7 pixels a character of Size wide
    // and a "Browse..." button beside it.
    void paint() override;

private:
    void PaintButton(int32_t Left);

    uint16_t FSize = 0;
};

}  // namespace wb

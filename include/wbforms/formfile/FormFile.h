#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "wbforms/formfile/FormReader.h"
#include "wbforms/formfile/FormRecipe.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/Forms.h"

namespace wb {

// The bytes of the file FileName, which may be a device or a pipe too. A file of more than
// Limit bytes is refused with EInOutError naming its size ("big.dfm: the file is 70000000
// bytes; a form file is at most 67108864 bytes"): a regular file before anything is read, any
// other input as soon as it gives one byte more.
std::string ReadFormFileText(const std::string& FileName, uint64_t Limit = kMaxFormFileSize);

// A form loaded from a form file, as a program uses it:
//
//     TFormFile file = TFormFile::Load("order.dfm", {.Handlers = {{"PageBeforePut", OnPage}}});
//     std::string html = file.Find<TWbPage>("WbPage1").put();
//
// The form owns every component of the file and destroys them with itself.
class TFormFile {
public:
    // Reads the form file FileName (ReadFormFileText, up to Options.MaxFileSize bytes). Raises
    // EFormFileError naming the file, line and column of a fault in it, EInOutError when the
    // file cannot be read or is too large. Given a Recipe, fills it with the steps that make the
    // same form again (Make).
    static TFormFile Load(const std::string& FileName, const TFormReadOptions& Options = {},
                          TFormRecipe* Recipe = nullptr);
    // Reads a form from Text; FileName is the name that messages give.
    static TFormFile Parse(std::string_view Text, std::string FileName,
                           const TFormReadOptions& Options = {}, TFormRecipe* Recipe = nullptr);
    // A new form made from Recipe, as the reading that filled it made it; FileName is the name
    // that messages give.
    static TFormFile Make(const TFormRecipe& Recipe, std::string FileName);

    TForm& Form() const { return *FForm; }
    const std::string& FileName() const { return FFileName; }

    // The component of that name (compared without regard to case), which must be a T. Raises
    // Exception naming the file and the component when there is none, or when it is of another
    // class: "order.dfm: WbPanel1 is a TWbPanel, not a TWbPage".
    template <class T>
    T& Find(const std::string& Name) const {
        TComponent& found = FindComponent(Name);
        if (auto* component = dynamic_cast<T*>(&found)) return *component;
        throw Exception(FFileName + ": " + found.Name() + " is a " + found.ClassName() +
                        ", not a " + ClassNameOf(typeid(T)));
    }

    // The component of that name, of any class; Exception as Find.
    TComponent& FindComponent(const std::string& Name) const;

    // The first component of class T in file order, or nullptr.
    template <class T>
    T* FindFirst() const {
        for (int32_t i = 0; i < FForm->ComponentCount(); ++i)
            if (auto* component = dynamic_cast<T*>(FForm->Components(i))) return component;
        return nullptr;
    }

    // The form in canonical form-file text (WriteForm).
    std::string Write() const { return WriteForm(*FForm); }
    // Writes the canonical text into the file FileName, replacing it only once the new text is
    // stored (ReplaceFile); raises EInOutError when it cannot, and leaves the old file then.
    void Save(const std::string& FileName) const;

private:
    TFormFile(std::string FileName, std::unique_ptr<TForm> Form);

    std::string FFileName;
    std::unique_ptr<TForm> FForm;
};

}  // namespace wb

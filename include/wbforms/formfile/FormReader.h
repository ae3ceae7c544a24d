#pragma once

#include <cstdint>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "wbforms/host/Forms.h"
#include "wbforms/host/TObject.h"

namespace wb {

class TFormRecipe;

// Orders handler names without regard to case, as a form file names them.
struct TTextLess {
    bool operator()(std::string_view A, std::string_view B) const;
    using is_transparent = void;
};

// The event handlers of a program, by the names that form files bind them under.
using TEventHandlers = std::map<std::string, TNotifyEvent, TTextLess>;

// The largest form file TFormFile::Load reads unless its options say otherwise: 64 MiB, far
// beyond any form, yet small enough that a wrong file (a disk image, /dev/zero) is refused
// before memory runs out.
inline constexpr uint64_t kMaxFormFileSize = 64 * 1024 * 1024;

struct TFormReadOptions {
    // What `OnBeforePut = WbPage1BeforePut` binds to. A name not in here is an error...
    TEventHandlers Handlers = {};
    // ... unless events are ignored: then every event is bound to its name and does nothing.
    bool IgnoreEvents = false;
    // Loads the form into the designer: every component repaints on changes.
    bool Designing = false;
    // The largest file, in bytes, that TFormFile::Load reads; a larger one is refused.
    uint64_t MaxFileSize = kMaxFormFileSize;
    // Hears what is worth saying of a form that reads nonetheless, as "FILE:LINE:COL: what":
    // text that looks like UTF-8 in a form whose pages do not declare it. Empty: nothing is said.
    std::function<void(const std::string& Message)> Warn = {};
};

// How a form file's text is encoded: Latin-1, as the system's form files are, or UTF-8, which a
// file that starts with a UTF-8 byte-order mark, or whose page declares Charset = 'UTF-8', is in.
enum class TFormTextEncoding : uint8_t { Latin1, Utf8 };

// The deepest nesting of objects a form file may have.
inline constexpr int kMaxFormDepth = 100;

// Reads the form in Text (the bytes of a form file; FileName is the name messages give). Its
// strings are Latin-1, or UTF-8 when the file starts with a UTF-8 byte-order mark (kept on the
// form, ByteOrderMark) or a page of it declares Charset = 'UTF-8' (see the form-file lexer). Every
// object is created without an owner, given to the form (InsertComponent runs the form's
// placement check on the finished object), named, placed in the object it is nested in
// (SetParent runs that container's placement check), and gets its properties through their
// setters in file order, while its component state holds csLoading.
//
// Raises EFormFileError naming the file, line and column of the first fault; nothing it created is
// left behind. Given a Recipe, it notes there every step it takes, to make the form again.
std::unique_ptr<TForm> ReadForm(std::string_view Text, const std::string& FileName,
                                const TFormReadOptions& Options = {},
                                TFormRecipe* Recipe = nullptr);

}  // namespace wb

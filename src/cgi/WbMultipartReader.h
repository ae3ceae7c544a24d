#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wbforms/host/Exception.h"

namespace wb {

// A multipart body that cannot be used: malformed, or over one of the limits.
class EWbMultipartError : public Exception {
public:
    enum TKind : uint8_t { Malformed, OverLimit };
    EWbMultipartError(TKind Kind, std::string Message)
        : Exception(std::move(Message)), FKind(Kind) {}
    TKind Kind() const { return FKind; }

private:
    TKind FKind;
};

// What the headers of one part say.
struct TWbPartHead {
    // The field's name. Browsers send '"', CR and LF in a name as "%22", "%0D" and "%0A"; they
    // are decoded, so that the name is the one the form gave, as an urlencoded body's would be.
    std::string Name;
    // The file name as sent, for a part that carries a file (also when it is empty: a file field
    // with no file chosen); nullopt for a text field. "filename*" is not read.
    std::optional<std::string> FileName;
    // As sent; "text/plain" when the part has none.
    std::string ContentType = "text/plain";
};

// What the reader hands on as it goes: each part's head, then its content in pieces, then its
// end. Nothing comes after a failure.
class TWbMultipartHandler {
public:
    virtual ~TWbMultipartHandler() = default;
    virtual void BeginPart(TWbPartHead Head) = 0;
    virtual void PartData(std::string_view Data) = 0;
    virtual void EndPart() = 0;
};

// The boundary of a "multipart/form-data; boundary=..." content type, quoted or not; raises
// EWbMultipartError when there is none or it is not one that RFC 2046 allows: 1 to 70 of the
// letters, digits and '()+_,-./:=? and the blank, not ending with a blank.
std::string WbMultipartBoundary(std::string_view ContentType);

// Reads a multipart/form-data body (RFC 7578) as it arrives, in pieces of any size, and hands
// each part on to Handler: it holds no more of the body than the start of a header line or of
// a boundary, whatever the size of a part. Lines end with CR LF; a part's headers end with an
// empty line; the parts are fields or files (a part with a "filename" parameter); text before
// the first boundary and after the last is ignored.
//
// Limits, stated where the reading starts: a header line of at most kMaxHeaderLine bytes,
// kMaxHeaders headers a part, kMaxParts parts, names and file names of at most kMaxName bytes.
// Over one, or a body that is not well formed (a header line that is not "Name: value" or holds
// a control character, a part without a Content-Disposition of form-data with a name, a
// boundary followed by anything but "--" or a line end, a body without its final boundary),
// raises EWbMultipartError naming the part.
class TWbMultipartReader {
public:
    static constexpr size_t kMaxBoundary = 70;
    static constexpr size_t kMaxHeaderLine = 8 * 1024;
    static constexpr size_t kMaxHeaders = 16;
    static constexpr size_t kMaxParts = 1000;
    static constexpr size_t kMaxName = 1024;

    // Boundary as WbMultipartBoundary gives it.
    TWbMultipartReader(std::string_view Boundary, TWbMultipartHandler& Handler);

    // Takes the next bytes of the body.
    void Feed(const char* Data, size_t Size);
    // The body ended: raises EWbMultipartError unless its final boundary came.
    void Finish();
    // True once the final boundary came.
    bool Complete() const { return FState == TState::Epilogue; }
    // The most bytes of the body held at once, between two calls of Feed and during one.
    size_t PeakHeld() const { return FPeakHeld; }

private:
    enum class TState : uint8_t { Preamble, AfterBoundary, Headers, Content, Epilogue };

    void Run(std::string_view& Input);
    bool Step(std::string_view& Input);
    bool ScanForBoundary(std::string_view& Input);
    bool AfterBoundary(std::string_view& Input);
    bool HeaderLine(std::string_view& Input);
    void Header(std::string_view Line);
    void Disposition(std::string_view Value);
    void BeginContent();
    size_t PartialDelimiter(std::string_view Input) const;
    [[noreturn]] void Fail(EWbMultipartError::TKind Kind, const std::string& Fault) const;

    std::string FDelimiter;  // CR LF "--" boundary
    TWbMultipartHandler& FHandler;
    TState FState = TState::Preamble;
    std::string FCarry;         // the start of a line or a boundary that has not come whole
    size_t FLineScanned = 0;    // bytes of the carried header line known to hold no CR LF
    size_t FParts = 0;
    size_t FHeaders = 0;
    bool FHasDisposition = false;
    bool FHasContentType = false;
    TWbPartHead FHead;
    size_t FPeakHeld = 0;
};

}  // namespace wb

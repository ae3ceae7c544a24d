/*
 * Collects the parts of a multipart body as the reader hands them over, in the order BeginPart,
 * PartData, EndPart. A text field's name and value are gathered between BeginPart and EndPart and
 * then appended, urlencoded, to the form's Items. A file part fills FFile, which moves to disk
 * once the files in memory would pass the memory limit. Limits are checked before bytes are
 * stored, and Take hands the form over once the body has been read.
 */
#include "cgi/WbMultipartBody.h"

#include <algorithm>

namespace wb {

namespace {

// A name or value as a browser puts it into an urlencoded body: letters, digits and *-._ as they
// are, a blank as "+", every other byte as "%" and two hexadecimal digits.
void AppendEncoded(std::string& Out, std::string_view Text) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (const char c : Text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            Out += c;
        } else if (c == ' ') {
            Out += '+';
        } else {
            // "a b&c" becomes "a+b%26c"; bytes from 0x80 up are escaped too, each byte on its own.
            const auto byte = static_cast<unsigned char>(c);
            Out += '%';
            Out += kDigits[byte >> 4];
            Out += kDigits[byte & 15];
        }
    }
}

std::string Quoted(std::string_view Text) {
    constexpr size_t kShown = 40;
    std::string shown(Text.substr(0, kShown));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "'" + shown + (Text.size() > kShown ? "...'" : "'");
}

}  // namespace

TWbMultipartCollector::TWbMultipartCollector(TWbMultipartOptions Options)
    : FOptions(std::move(Options)) {}

void TWbMultipartCollector::BeginPart(TWbPartHead Head) {
    // A filename parameter makes the part a file even when it is empty. A text field's name counts
    // toward MaxFields along with its value.
    if (Head.FileName) {
        FFile.emplace(std::move(Head.Name), std::move(*Head.FileName), std::move(Head.ContentType));
        return;
    }
    FFieldName = std::move(Head.Name);
    FFieldValue.clear();
    CountFieldBytes(FFieldName.size());
}

void TWbMultipartCollector::PartData(std::string_view Data) {
    if (FFile) return AddFile(Data);
    CountFieldBytes(Data.size());
    FFieldValue.append(Data);
    FPeakMemory = std::max(FPeakMemory, FFilesInMemory + FForm.Items.size() + FFieldValue.size());
}

void TWbMultipartCollector::EndPart() {
    if (FFile) {
        // A file field sent with an empty file name and no content is dropped here.
        const bool chosen = !FFile->FileName().empty() || FFile->Size() > 0;
        if (chosen) FForm.Files.push_back(std::move(*FFile));
        FFile.reset();
        return;
    }
    if (!FForm.Items.empty()) FForm.Items += '&';
    AppendEncoded(FForm.Items, FFieldName);
    FForm.Items += '=';
    AppendEncoded(FForm.Items, FFieldValue);
    FFieldValue.clear();
}

TWbMultipartForm TWbMultipartCollector::Take() { return std::move(FForm); }

void TWbMultipartCollector::AddFile(std::string_view Data) {
    // The min keeps the subtraction from wrapping. With MaxFileSize 100 and 90 bytes already
    // stored, a piece of 11 bytes is refused.
    if (Data.size() > FOptions.MaxFileSize - std::min(FFile->Size(), FOptions.MaxFileSize))
        throw EWbMultipartError(EWbMultipartError::OverLimit,
                                "the file " + Quoted(FFile->FileName()) + " of the field " +
                                    Quoted(FFile->FieldName()) + " is over the limit of " +
                                    std::to_string(FOptions.MaxFileSize) + " bytes a file");
    // FFilesInMemory never passes MemoryLimit, so this subtraction cannot wrap. The file that
    // would cross the limit moves to disk with all it holds, and its bytes leave the count, while
    // finished files kept in memory stay counted.
    if (FFile->InMemory() && Data.size() > FOptions.MemoryLimit - FFilesInMemory) {
        FFilesInMemory -= FFile->Size();
        FFile->MoveToDisk(FOptions.Directory);
    }
    FFile->Append(Data);
    if (FFile->InMemory()) FFilesInMemory += Data.size();
    FPeakMemory = std::max(FPeakMemory, FFilesInMemory + FForm.Items.size());
}

void TWbMultipartCollector::CountFieldBytes(size_t Size) {
    // FFieldBytes never exceeds MaxFields, so the difference is the room left: with a limit of 10
    // and 8 bytes used, a piece of 3 more throws.
    if (Size > FOptions.MaxFields - FFieldBytes)
        throw EWbMultipartError(EWbMultipartError::OverLimit,
                                "its text fields are over the limit of " +
                                    std::to_string(FOptions.MaxFields) + " bytes");
    FFieldBytes += Size;
}

}  // namespace wb

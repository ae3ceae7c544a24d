// Fuzzes the reading of multipart/form-data bodies: the input's first byte chooses the size of
// the pieces the body arrives in, its first line is the content type and the rest the body.
// Checks what must hold for any body: the parts come in order and within the limits, the pieces
// change nothing, the reader holds no more than a header line beside a piece, and TWbCGI takes
// the body exactly when the reader does, with one file for every file part it hands on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/WbMultipartReader.h"
#include "wbforms/cgi/WbCGI.h"

namespace {

void Check(bool Condition) {
    if (!Condition) std::abort();
}

struct Part {
    std::string name;
    std::optional<std::string> fileName;
    std::string contentType;
    std::string content;
    bool operator==(const Part&) const = default;
};

class Recorder : public wb::TWbMultipartHandler {
public:
    std::vector<Part> parts;
    bool inPart = false;

    void BeginPart(wb::TWbPartHead head) override {
        Check(!inPart);
        Check(!head.Name.empty() && head.Name.size() <= wb::TWbMultipartReader::kMaxName);
        Check(!head.FileName || head.FileName->size() <= wb::TWbMultipartReader::kMaxName);
        inPart = true;
        parts.push_back({head.Name, head.FileName, head.ContentType, ""});
    }
    void PartData(std::string_view data) override {
        Check(inPart && !data.empty());
        parts.back().content.append(data);
    }
    void EndPart() override {
        Check(inPart);
        inPart = false;
    }
};

struct Outcome {
    std::vector<Part> parts;
    std::optional<std::string> error;
    bool operator==(const Outcome&) const = default;
};

Outcome Read(const std::string& boundary, std::string_view body, size_t piece) {
    Recorder recorder;
    Outcome outcome;
    try {
        wb::TWbMultipartReader reader(boundary, recorder);
        for (size_t at = 0; at < body.size(); at += piece) {
            reader.Feed(body.data() + at, std::min(piece, body.size() - at));
            Check(reader.PeakHeld() <= wb::TWbMultipartReader::kMaxHeaderLine + 2 + piece);
        }
        reader.Finish();
        Check(!recorder.inPart);
    } catch (const wb::EWbMultipartError& error) {
        outcome.error = error.Message();
    }
    Check(recorder.parts.size() <= wb::TWbMultipartReader::kMaxParts);
    // What was handed on before a failure is the same, piece by piece; the handler drops it.
    outcome.parts = std::move(recorder.parts);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const size_t piece = Data[0] % 32 + 1;
    const std::string_view input(reinterpret_cast<const char*>(Data + 1), Size - 1);
    const size_t newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    const std::string type(input.substr(0, newline));
    const std::string body(input.substr(newline + 1));

    std::string boundary;
    try {
        boundary = wb::WbMultipartBoundary(type);
    } catch (const wb::EWbMultipartError&) {
        return 0;
    }
    Check(!boundary.empty() && boundary.size() <= wb::TWbMultipartReader::kMaxBoundary);
    const Outcome whole = Read(boundary, body, body.size() + 1);
    Check(Read(boundary, body, piece) == whole);

    // TWbCGI reads the same body, with room enough that no limit of its own comes in and no
    // file goes to disk.
    size_t offset = 0;
    wb::TWbCGIRequest request;
    request.Variable = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "REQUEST_METHOD") return std::string("POST");
        if (name == "CONTENT_TYPE") return "multipart/form-data; boundary=\"" + boundary + "\"";
        if (name == "CONTENT_LENGTH") return std::to_string(body.size());
        return std::nullopt;
    };
    request.ReadBody = [&](char* buffer, size_t size) -> ssize_t {
        const size_t count = std::min({size, piece, body.size() - offset});
        body.copy(buffer, count, offset);
        offset += count;
        return static_cast<ssize_t>(count);
    };
    wb::TWbCGI cgi(nullptr);
    cgi.SetRequest(request);
    cgi.SetUploadMemoryLimit(SIZE_MAX);
    Check(cgi.BodyError().empty() == !whole.error);
    if (whole.error) {
        Check(cgi.Files().empty() && cgi.FormVars().Count() == 0);
        return 0;
    }
    size_t files = 0;
    for (const Part& part : whole.parts) {
        if (!part.fileName) {
            Check(!cgi.FormVarValues(part.name).empty());
            continue;
        }
        if (part.fileName->empty() && part.content.empty()) continue;
        const wb::TWbUploadedFile& file = cgi.Files().at(files++);
        Check(file.FieldName() == part.name && file.Content() == part.content);
    }
    Check(files == cgi.Files().size());
    return 0;
}

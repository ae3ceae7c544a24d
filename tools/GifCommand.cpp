// wbforms gif IN.bmp OUT.gif: encodes a bitmap file as a GIF87a file.
#include <exception>
#include <memory>
#include <string_view>

#include "Command.h"
#include "wbforms/gif/WbGifMaker.h"
#include "wbforms/graphics/Bitmaps.h"
#include "wbforms/host/Streams.h"

namespace wbforms_cli {

namespace {

int RunGif(const std::vector<std::string>& Args) {
    // It takes exactly two arguments, input first and output second; any other count is a usage
    // error.
    if (Args.size() != 2) throw UsageError("gif takes an input bitmap and an output file");
    const std::string& input = Args[0];
    const std::string& output = Args[1];

    wb::TBitmap bitmap;
    std::unique_ptr<wb::TFileStream> stream;
    try {
        // Opening is kept apart from loading so the message can say "cannot open" and give only
        // the stream's reason, with FileErrorReason removing the file name that already starts the
        // message.
        stream = std::make_unique<wb::TFileStream>(input, wb::fmOpenRead);
    } catch (const std::exception& e) {
        ReportError(input + ": cannot open: " + FileErrorReason(e, input));
        return kBadInput;
    }
    try {
        // A bitmap that fails to load is reported with the exception's own text after the input's
        // name.
        bitmap.LoadFromStream(*stream);
    } catch (const std::exception& e) {
        ReportError(input + ": " + e.what());
        return kBadInput;
    }

    // The whole GIF is made before the file is touched: a refused bitmap leaves no file.
    wb::TMemoryStream gif;
    try {
        wb::WbGifToStream(bitmap, gif);
    } catch (const std::exception& e) {
        ReportError(input + ": " + e.what());
        return kBadInput;
    }
    // bytes is a view of the memory stream's buffer, valid while gif lives, which lasts until
    // RunGif returns.
    const std::string_view bytes(reinterpret_cast<const char*>(gif.Memory()),
                                 static_cast<size_t>(gif.Size()));
    if (!WriteOutputFile(output, bytes)) return kBadInput;
    // This is reported only after the file is complete: a 640 x 480 bitmap gives "wrote out.gif
    // (640 x 480 pixels, N bytes)".
    ReportWritten(output, std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()) +
                              " pixels, " + std::to_string(bytes.size()) + " bytes");
    return kSuccess;
}

}  // namespace

extern const Command kGifCommand = {
    "gif",
    "encode a bitmap file as a GIF87a file",
    "usage: wbforms gif IN.bmp OUT.gif\n"
    "\n"
    "Reads the Windows bitmap IN.bmp (1, 4, 8, 16, 24 or 32 bits per pixel) and writes it as the\n"
    "GIF87a file OUT.gif, replacing a file of that name only once it is complete (a failed write\n"
    "leaves the old file as it was). A picture of more than 256 colours is\n"
    "reduced to 256. A bitmap wider or taller than 65535 pixels is refused. Standard error says\n"
    "what was written.\n",
    RunGif,
};

}  // namespace wbforms_cli

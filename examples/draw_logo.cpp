// Draws the logo of the order form (examples/order.dfm shows it as images/logo.gif) on a canvas
// and writes it with the GIF encoder, to the file named on the command line. The build runs it,
// so the example pages show a picture that wbforms made itself.
#include <iostream>
#include <string>

#include <wbforms/gif/WbGifMaker.h>
#include <wbforms/graphics/Bitmaps.h>
#include <wbforms/graphics/Canvas.h>

using namespace wb;

namespace {

// The order form's image map makes the left half a link home and the right half one to help.
constexpr int kWidth = 90, kHeight = 50, kHalf = kWidth / 2;

void DrawCentred(TCanvas& canvas, int left, int right, int top, const std::string& text) {
    canvas.TextOut(left + (right - left - canvas.TextWidth(text)) / 2, top, text);
}

void DrawHome(TCanvas& canvas) {
    canvas.Pen().SetColor(clYellow);
    canvas.Brush().SetColor(clYellow);
    canvas.Rectangle(14, 16, 31, 30);   // the house
    for (int row = 0; row < 9; ++row) { // its roof, a line a row
        canvas.MoveTo(22 - row, 7 + row);
        canvas.LineTo(23 + row, 7 + row);
    }
    canvas.Brush().SetColor(clNavy);
    canvas.FillRect({20, 21, 25, 30});  // the door
    canvas.Font().SetColor(clWhite);
    DrawCentred(canvas, 0, kHalf, 33, "Home");
}

void DrawHelp(TCanvas& canvas) {
    canvas.Pen().SetColor(clWhite);
    canvas.Brush().SetColor(clWhite);
    canvas.Ellipse(kHalf + 11, 6, kHalf + 34, 29);
    canvas.Font().SetColor(clNavy);
    canvas.Font().SetStyle({fsBold});
    canvas.Font().SetHeight(-16);
    DrawCentred(canvas, kHalf + 11, kHalf + 34, 8, "?");
    canvas.Brush().SetColor(clNavy);
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetStyle({});
    canvas.Font().SetHeight(-11);
    DrawCentred(canvas, kHalf, kWidth, 33, "Help");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: draw_logo OUT.gif\n";
        return 2;
    }
    TBitmap logo(kWidth, kHeight);
    TCanvas canvas(logo);
    canvas.Brush().SetColor(clNavy);
    canvas.FillRect({0, 0, kWidth, kHeight});
    canvas.Font().SetName("Arial");
    canvas.Font().SetStyle({fsBold});
    DrawHome(canvas);
    canvas.Pen().SetColor(clGray);
    canvas.MoveTo(kHalf, 6);
    canvas.LineTo(kHalf, kHeight - 6);
    DrawHelp(canvas);
    try {
        WbGifToFile(logo, argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "draw_logo: " << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}

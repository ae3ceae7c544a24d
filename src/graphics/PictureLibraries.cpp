// The libraries that only pictures need (fontconfig and FreeType for their text, libpng for PNG
// files), loaded the first time one of their functions is called. Built into the shared
// libraries only: a CGI program linked with libwbforms.so that renders pages and reads requests
// then starts without the dynamic loader finding, mapping and relocating them and their own
// libraries (expat, zlib, brotli), which took most of such a program's start. A program linked
// with libwbforms.a has them in itself instead and never loads anything.
//
// Each function the face loader and the PNG writer call is defined here, hidden inside the
// library (FreeType's headers declare its functions visible, so PictureLibraries.map hides
// those), as a call of the loaded library's own function; the declarations of the libraries'
// headers make the compiler check every signature. A library that cannot be loaded raises
// EInOutError naming it, from the first function called (one that makes a library's first
// object), so the picture that needed it fails with the reason instead of drawing without it.
#include <dlfcn.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <png.h>

#include <mutex>
#include <string>

#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// A library by the name its package installs for the interface the headers describe.
class TLoadedLibrary {
public:
    explicit TLoadedLibrary(const char* FileName) : FFileName(FileName) {}

    void* Symbol(const char* Name) {
        std::call_once(FLoaded, [this] {
            FHandle = dlopen(FFileName, RTLD_NOW | RTLD_LOCAL);
            if (FHandle == nullptr) FError = Reason();
        });
        if (FHandle == nullptr)
            throw EInOutError(std::string("cannot load ") + FFileName +
                              ", which pictures with text or PNG files need: " + FError);
        void* symbol = dlsym(FHandle, Name);
        if (symbol == nullptr)
            throw EInOutError(std::string(FFileName) + " has no " + Name +
                              ": it is older than the one wbforms was built with");
        return symbol;
    }

private:
    static std::string Reason() {
        const char* error = dlerror();
        return error != nullptr ? error : "the dynamic loader gives no reason";
    }

    const char* FFileName;
    std::once_flag FLoaded;
    void* FHandle = nullptr;
    std::string FError;  // why it could not be loaded
};

TLoadedLibrary gFontconfig("libfontconfig.so.1");
TLoadedLibrary gFreeType("libfreetype.so.6");
static_assert(PNG_LIBPNG_VER_SONUM == 16, "the PNG library's file name below names version 16");
TLoadedLibrary gPng("libpng16.so.16");

}  // namespace

}  // namespace wb

#define WB_HIDDEN __attribute__((visibility("hidden")))

// FreeType's declarations carry their own visibility, which the map file overrides.
#define WB_FREETYPE_ON_FIRST_USE(Return, Name, Parameters, Arguments)                           \
    extern "C" Return Name Parameters {                                                        \
        static const auto real = reinterpret_cast<decltype(&Name)>(wb::gFreeType.Symbol(#Name)); \
        return real Arguments;                                                                 \
    }

// Defines Name with the parameters Parameters as a call of Library's Name with Arguments.
#define WB_ON_FIRST_USE(Library, Return, Name, Parameters, Arguments)                      \
    extern "C" WB_HIDDEN Return Name Parameters {                                          \
        static const auto real = reinterpret_cast<decltype(&Name)>(Library.Symbol(#Name)); \
        return real Arguments;                                                             \
    }

// fontconfig
WB_ON_FIRST_USE(wb::gFontconfig, FcConfig*, FcInitLoadConfigAndFonts, (), ())
WB_ON_FIRST_USE(wb::gFontconfig, void, FcConfigDestroy, (FcConfig * c), (c))
WB_ON_FIRST_USE(wb::gFontconfig, FcBool, FcConfigSubstitute,
                (FcConfig * c, FcPattern* p, FcMatchKind k), (c, p, k))
WB_ON_FIRST_USE(wb::gFontconfig, void, FcDefaultSubstitute, (FcPattern * p), (p))
WB_ON_FIRST_USE(wb::gFontconfig, FcPattern*, FcFontMatch, (FcConfig * c, FcPattern* p, FcResult* r),
                (c, p, r))
WB_ON_FIRST_USE(wb::gFontconfig, FcPattern*, FcPatternCreate, (), ())
WB_ON_FIRST_USE(wb::gFontconfig, void, FcPatternDestroy, (FcPattern * p), (p))
WB_ON_FIRST_USE(wb::gFontconfig, FcBool, FcPatternAddString,
                (FcPattern * p, const char* o, const FcChar8* s), (p, o, s))
WB_ON_FIRST_USE(wb::gFontconfig, FcBool, FcPatternAddInteger, (FcPattern * p, const char* o, int i),
                (p, o, i))
WB_ON_FIRST_USE(wb::gFontconfig, FcBool, FcPatternAddBool, (FcPattern * p, const char* o, FcBool b),
                (p, o, b))
WB_ON_FIRST_USE(wb::gFontconfig, FcResult, FcPatternGetString,
                (const FcPattern* p, const char* o, int n, FcChar8** s), (p, o, n, s))
WB_ON_FIRST_USE(wb::gFontconfig, FcResult, FcPatternGetInteger,
                (const FcPattern* p, const char* o, int n, int* i), (p, o, n, i))
WB_ON_FIRST_USE(wb::gFontconfig, FcResult, FcPatternGetBool,
                (const FcPattern* p, const char* o, int n, FcBool* b), (p, o, n, b))
WB_ON_FIRST_USE(wb::gFontconfig, FcResult, FcPatternGetMatrix,
                (const FcPattern* p, const char* o, int n, FcMatrix** m), (p, o, n, m))

// FreeType
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Init_FreeType, (FT_Library * l), (l))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Done_FreeType, (FT_Library l), (l))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_New_Face,
                (FT_Library l, const char* path, FT_Long index, FT_Face* face), (l, path, index, face))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Done_Face, (FT_Face f), (f))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_New_Size, (FT_Face f, FT_Size* s), (f, s))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Done_Size, (FT_Size s), (s))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Activate_Size, (FT_Size s), (s))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Set_Pixel_Sizes, (FT_Face f, FT_UInt w, FT_UInt h),
                (f, w, h))
WB_FREETYPE_ON_FIRST_USE(void, FT_Set_Transform, (FT_Face f, FT_Matrix* m, FT_Vector* d),
                (f, m, d))
WB_FREETYPE_ON_FIRST_USE(FT_UInt, FT_Get_Char_Index, (FT_Face f, FT_ULong c), (f, c))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Load_Glyph, (FT_Face f, FT_UInt g, FT_Int32 flags),
                (f, g, flags))
WB_FREETYPE_ON_FIRST_USE(FT_Error, FT_Render_Glyph, (FT_GlyphSlot s, FT_Render_Mode m), (s, m))
WB_FREETYPE_ON_FIRST_USE(void, FT_GlyphSlot_Embolden, (FT_GlyphSlot s), (s))
WB_FREETYPE_ON_FIRST_USE(void*, FT_Get_Sfnt_Table, (FT_Face f, FT_Sfnt_Tag t), (f, t))

// libpng
WB_ON_FIRST_USE(wb::gPng, png_structp, png_create_write_struct,
                (png_const_charp v, png_voidp e, png_error_ptr ef, png_error_ptr wf), (v, e, ef, wf))
WB_ON_FIRST_USE(wb::gPng, png_infop, png_create_info_struct, (png_const_structrp p), (p))
WB_ON_FIRST_USE(wb::gPng, void, png_destroy_write_struct, (png_structpp p, png_infopp i), (p, i))
WB_ON_FIRST_USE(wb::gPng, png_voidp, png_get_error_ptr, (png_const_structrp p), (p))
WB_ON_FIRST_USE(wb::gPng, png_voidp, png_get_io_ptr, (png_const_structrp p), (p))
WB_ON_FIRST_USE(wb::gPng, jmp_buf*, png_set_longjmp_fn,
                (png_structrp p, png_longjmp_ptr f, size_t size), (p, f, size))
WB_ON_FIRST_USE(wb::gPng, void, png_set_write_fn,
                (png_structrp p, png_voidp io, png_rw_ptr w, png_flush_ptr f), (p, io, w, f))
WB_ON_FIRST_USE(wb::gPng, void, png_set_IHDR,
                (png_const_structrp p, png_inforp i, png_uint_32 w, png_uint_32 h, int depth,
                 int colour, int interlace, int compression, int filter),
                (p, i, w, h, depth, colour, interlace, compression, filter))
WB_ON_FIRST_USE(wb::gPng, void, png_set_bgr, (png_structrp p), (p))
WB_ON_FIRST_USE(wb::gPng, void, png_set_compression_level, (png_structrp p, int l), (p, l))
WB_ON_FIRST_USE(wb::gPng, void, png_set_filter, (png_structrp p, int m, int f), (p, m, f))
WB_ON_FIRST_USE(wb::gPng, void, png_write_info, (png_structrp p, png_const_inforp i), (p, i))
WB_ON_FIRST_USE(wb::gPng, void, png_write_image, (png_structrp p, png_bytepp rows), (p, rows))
WB_ON_FIRST_USE(wb::gPng, void, png_write_end, (png_structrp p, png_inforp i), (p, i))

// The two that do not return: libpng's way out of a failed write.
extern "C" WB_HIDDEN void png_error(png_const_structrp p, png_const_charp message) {
    static const auto real = reinterpret_cast<void (*)(png_const_structrp, png_const_charp)>(
        wb::gPng.Symbol("png_error"));
    real(p, message);
    __builtin_unreachable();
}

extern "C" WB_HIDDEN void png_longjmp(png_const_structrp p, int value) {
    static const auto real =
        reinterpret_cast<void (*)(png_const_structrp, int)>(wb::gPng.Symbol("png_longjmp"));
    real(p, value);
    __builtin_unreachable();
}

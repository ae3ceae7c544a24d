/*
 * Tests an uploaded file that keeps its bytes in memory until MoveToDisk spills them to a
 * temporary file in a chosen directory; after that, Append, Content, Read and SaveAs work on that
 * file. The tests check that the content survives the move byte for byte, and that the temporary
 * file has one owner across moves and assignments and is deleted with that owner. They also check
 * that a failed move raises EInOutError and leaves the object in memory, and that WbSafeFileName
 * reduces a sent name to a bounded base name.
 */
#include "wbforms/cgi/WbUploadedFile.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "support/FilesIn.h"
#include "support/Pictures.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::TempDir;

// Binary mode keeps NUL and CR LF bytes unchanged; a file that cannot be opened reads as an empty
// string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pulls the content through Read with a fixed buffer, advancing the offset by each count, and
// stops at the first zero count, which the test expects only at end of file.
std::string ReadInPieces(const TWbUploadedFile& file, size_t piece) {
    std::string content;
    std::string buffer(piece, '\0');
    for (uint64_t offset = 0;;) {
        const size_t count = file.Read(offset, buffer.data(), buffer.size());
        if (count == 0) return content;
        content.append(buffer, 0, count);
        offset += count;
    }
}

TEST(WbUploadedFile, ContentIsTheSameInMemoryAndOnDisk) {
    TempDir directory;
    // The NUL, CR and LF bytes make the content binary, and the 100000 more bytes make it larger
    // than the 65536-byte piece used below.
    const std::string content = std::string("a\0b\r\n", 5) + std::string(100000, 'x');
    TWbUploadedFile file("attachment", "notes.txt", "text/plain");
    file.Append(content.substr(0, 1000));
    EXPECT_TRUE(file.InMemory());
    EXPECT_EQ(file.TempPath(), "");
    EXPECT_EQ(file.Content(), content.substr(0, 1000));

    // The move happens part way: the first 1000 bytes go to disk with the move, the rest are
    // appended to the temporary file, and Size, the disk bytes and Content must all equal the
    // whole.
    file.MoveToDisk(directory.Path());
    file.Append(content.substr(1000));
    EXPECT_FALSE(file.InMemory());
    EXPECT_EQ(file.Size(), content.size());
    EXPECT_TRUE(file.TempPath().starts_with(directory.Path() + "/wbforms-upload-"));
    // The temporary file must be readable and writable by its owner only.
    EXPECT_EQ(test::Permissions(file.TempPath()), 0600u);
    EXPECT_EQ(ReadWhole(file.TempPath()), content);
    EXPECT_EQ(file.Content(), content);
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{65536}}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(ReadInPieces(file, piece), content);
    }
    char byte = 0;
    // An offset equal to the size reads nothing; offset 3 gives '\r' because the content starts
    // "a", NUL, "b", CR.
    EXPECT_EQ(file.Read(content.size(), &byte, 1), 0u);
    EXPECT_EQ(file.Read(3, &byte, 1), 1u);
    EXPECT_EQ(byte, '\r');
    EXPECT_EQ(file.FieldName(), "attachment");
    EXPECT_EQ(file.FileName(), "notes.txt");
    EXPECT_EQ(file.ContentType(), "text/plain");
}

TEST(WbUploadedFile, TemporaryFileGoesWithItsOwner) {
    TempDir directory;
    std::string path;
    {
        TWbUploadedFile file("f", "a.bin", "application/octet-stream", "first");
        file.MoveToDisk(directory.Path());
        path = file.TempPath();
        ASSERT_TRUE(std::filesystem::exists(path));

        // Moved, the file has one owner: the moved-from object removes nothing.
        TWbUploadedFile moved(std::move(file));
        { TWbUploadedFile gone(std::move(file)); }
        // The path survives the destruction of the twice moved-from object, so no moved-from
        // object deletes the file.
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(moved.Content(), "first");

        // Assigned over, the old content's file goes at once.
        TWbUploadedFile other("g", "b.bin", "text/plain", "second");
        other.MoveToDisk(directory.Path());
        const std::string otherPath = other.TempPath();
        // Move assignment removes the target's own temporary file before it takes over the moved
        // file.
        other = std::move(moved);
        EXPECT_FALSE(std::filesystem::exists(otherPath));
        EXPECT_EQ(other.TempPath(), path);
        EXPECT_EQ(other.Content(), "first");
    }
    // At the end of the scope, only other still owned the path; its destructor deletes the file
    // and leaves the directory empty.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(test::FilesIn(directory.Path()).empty());
}

TEST(WbUploadedFile, TemporaryFileThatCannotBeMadeIsAnError) {
    TWbUploadedFile file("f", "a.bin", "text/plain", "x");
    try {
        // The directory does not exist; the message names it and adds the system's error text.
        file.MoveToDisk("/nonexistent-wbforms-directory");
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot make a temporary file in /nonexistent-wbforms-directory: "
                                   "No such file or directory");
    }
    EXPECT_TRUE(file.InMemory());
    EXPECT_EQ(file.Content(), "x");
}

TEST(WbUploadedFile, SaveAsReplacesThePathWhole) {
    TempDir directory;
    const std::string target = directory.Path() + "/saved.bin";
    std::ofstream(target) << "old content";
    const std::string content(200000, 'z');
    // Both the in-memory and the on-disk source must overwrite the 11-byte file with all 200000
    // bytes and leave no partial or temporary file.
    for (const bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk);
        TWbUploadedFile file("f", "a.bin", "text/plain", content);
        if (onDisk) file.MoveToDisk(directory.Path());
        file.SaveAs(target);
        EXPECT_EQ(ReadWhole(target), content);
    }
    // Only the saved file is left: no temporary file beside it.
    EXPECT_EQ(test::FilesIn(directory.Path()), std::vector<std::string>{"saved.bin"});

    TWbUploadedFile file("f", "a.bin", "text/plain", "x");
    // A save into a missing directory throws, and the file saved earlier keeps its content.
    EXPECT_THROW(file.SaveAs(directory.Path() + "/missing/saved.bin"), EInOutError);
    EXPECT_EQ(ReadWhole(target), content);
}

TEST(WbUploadedFile, SafeFileNameIsABaseNameToStoreUnder) {
    const struct {
        std::string sent;
        std::string safe;
    } cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"C:\\Users\\Ann\\My photo.jpg", "My photo.jpg"},
        {"/home/ann/notes.txt", "notes.txt"},
        {"../../etc/passwd", "passwd"},
        {"..", "upload"},
        {".", "upload"},
        {"", "upload"},
        {"dir/", "upload"},
        {".hidden", "hidden"},
        {"  .. name. . ", "name"},
        {"a:b*c?d\"e<f>g|h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"line\r\nbreak\t\x7F.txt", "linebreak.txt"},
        {std::string("nul\0.txt", 8), "nul.txt"},
        {"Gr\xC3\xBC\xC3\x9F" "e.txt", "Gr\xC3\xBC\xC3\x9F" "e.txt"},
        {"x%22y%22.txt", "x%22y%22.txt"},
        {std::string(300, 'a') + ".jpeg", std::string(250, 'a') + ".jpeg"},
        {std::string(300, 'a'), std::string(255, 'a')},
        {std::string(300, 'a') + ".this-is-no-extension", std::string(255, 'a')},
        // A two-byte letter across the cut is left out whole.
        {std::string(249, 'a') + "\xC3\xBC" + std::string(10, 'b') + ".jpeg",
         std::string(249, 'a') + ".jpeg"},
    };
    // The cases fix the rule: everything up to the last slash or backslash goes, leading and
    // trailing dots and spaces are trimmed, and each of : * ? " < > | becomes an underscore.
    // Control bytes and DEL are removed, UTF-8 and percent signs stay, and an empty result becomes
    // "upload". A long name is cut to 255 bytes, keeping a short extension (250 + ".jpeg") but
    // dropping a long one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(WbSafeFileName(c.sent), c.safe);
        // Whatever the input, the result fits in 255 bytes.
        EXPECT_LE(WbSafeFileName(c.sent).size(), 255u);
    }
    // The member function applies the same rule to the file name given at construction.
    EXPECT_EQ(TWbUploadedFile("f", "C:\\x\\a.txt", "text/plain").SafeFileName(), "a.txt");
}

}  // namespace
}  // namespace wb

/*
 * Checks the collector that receives multipart parts one callback at a time and builds a form from
 * them. Text fields are joined into an urlencoded Items string. File parts become uploaded files,
 * kept in memory until the memory budget would be passed and written to a directory after that.
 * The Part helper drives BeginPart, PartData and EndPart in the order a reader would, and Take
 * hands over the result. Breaking the text or file limits throws EWbMultipartError, and files a
 * collector holds are removed when it is destroyed without Take.
 */
#include "cgi/WbMultipartBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FilesIn.h"
#include "support/Pictures.h"

namespace wb {
namespace {

using test::TempDir;

// A head with no file name is a text field.
TWbPartHead FieldHead(std::string name) { return {std::move(name), std::nullopt, "text/plain"}; }

TWbPartHead FileHead(std::string name, std::string fileName) {
    // Any file name, even an empty one, marks a file field. The empty one stands for a file field
    // left blank.
    return {std::move(name), std::move(fileName), "application/octet-stream"};
}

// Hands the collector one part, its content in pieces of Piece bytes.
void Part(TWbMultipartCollector& collector, TWbPartHead head, const std::string& content,
          size_t piece = 1000) {
    collector.BeginPart(std::move(head));
    // The loop steps by the piece size, so the last piece may be shorter. Empty content makes no
    // PartData call at all.
    for (size_t at = 0; at < content.size(); at += piece)
        collector.PartData(std::string_view(content).substr(at, piece));
    collector.EndPart();
}

TEST(WbMultipartCollector, TextFieldsBecomeItemsAsAnUrlencodedBodyCarriesThem) {
    TempDir directory;
    // As the tests use them, the four settings are the text-field limit, the per-file limit, the
    // in-memory limit and the directory for files that do not stay in memory.
    TWbMultipartCollector collector({1 << 20, 1 << 20, 1 << 20, directory.Path()});
    // Pieces of 3 bytes split the content at odd places, so the encoding must not depend on where
    // the pieces end.
    Part(collector, FieldHead("name"), "Zo\xEB \"Ann\" & Co+1=2 100%", 3);
    Part(collector, FieldHead("your note"), "line 1\r\nline 2");
    Part(collector, FieldHead("a=b&c"), std::string("\0*-._~", 6));
    Part(collector, FieldHead("empty"), "");
    const TWbMultipartForm form = collector.Take();
    // Names are encoded like values, which is why "a=b&c" stays one name. A space becomes '+', a
    // reserved byte, a NUL or a byte above 0x7F becomes %XX with capital hex, '~' is encoded and
    // '*-._' are not. An empty field still yields "empty=".
    EXPECT_EQ(form.Items,
              "name=Zo%EB+%22Ann%22+%26+Co%2B1%3D2+100%25"
              "&your+note=line+1%0D%0Aline+2"
              "&a%3Db%26c=%00*-._%7E"
              "&empty=");
    EXPECT_TRUE(form.Files.empty());
}

TEST(WbMultipartCollector, FilesStayInMemoryUntilTheLimitThenGoToDisk) {
    TempDir directory;
    TWbMultipartCollector collector({1 << 20, 1 << 20, 1000, directory.Path()});
    const std::string small(400, 's');
    const std::string large(5000, 'l');
    Part(collector, FileHead("a", "a.bin"), small, 7);
    Part(collector, FileHead("b", "b.bin"), small, 7);
    // a and b take 800 of the 1000 bytes, so c's 400 would reach 1200 and it goes to disk, though
    // it comes in 7-byte pieces. d goes to disk too, and e and g still fit with 0 and 1 byte.
    Part(collector, FileHead("c", "c.bin"), small, 7);   // would make 1200 in memory
    Part(collector, FileHead("d", "d.bin"), large, 100);
    Part(collector, FileHead("e", "e.bin"), "");
    // Seven parts go in and six files are expected. Only f, with no name and no content, is
    // dropped.
    Part(collector, FileHead("f", ""), "");             // a file field with no file chosen
    Part(collector, FileHead("g", ""), "x");            // no name, but content
    const TWbMultipartForm form = collector.Take();
    ASSERT_EQ(form.Files.size(), 6u);
    const struct {
        const char* field;
        bool inMemory;
        std::string content;
    } expected[] = {
        {"a", true, small}, {"b", true, small}, {"c", false, small},
        {"d", false, large}, {"e", true, ""}, {"g", true, "x"},
    };
    for (size_t i = 0; i < form.Files.size(); ++i) {
        SCOPED_TRACE(expected[i].field);
        EXPECT_EQ(form.Files[i].FieldName(), expected[i].field);
        EXPECT_EQ(form.Files[i].InMemory(), expected[i].inMemory);
        EXPECT_EQ(form.Files[i].Content(), expected[i].content);
        EXPECT_EQ(form.Files[i].Size(), expected[i].content.size());
    }
    // Only c and d were written out, so the directory holds two files while form is alive.
    EXPECT_EQ(test::FilesIn(directory.Path()).size(), 2u);
    // PeakMemory shows the budget was never passed at any moment, not only at the end.
    EXPECT_LE(collector.PeakMemory(), 1000u);
}

TEST(WbMultipartCollector, EveryFileGoesToDiskWithNoMemoryAllowed) {
    TempDir directory;
    // With a memory limit of 0, even a one-byte file is written to disk.
    TWbMultipartCollector collector({1 << 20, 1 << 20, 0, directory.Path()});
    Part(collector, FileHead("a", "a.bin"), "x");
    const TWbMultipartForm form = collector.Take();
    EXPECT_FALSE(form.Files.at(0).InMemory());
    EXPECT_EQ(form.Files.at(0).Content(), "x");
}

// Each case runs with pieces of 1, 64 and 100000 bytes, so no check may depend on how the content
// is split. Text fields count names plus values: "ab"+"cd"+"ef"+"ghij" is 10 bytes, exactly the
// limit, and "ghijk" makes 11. File parts' names and file names do not count, so a limit of 1
// still passes.
TEST(WbMultipartCollector, LimitsHoldWhateverThePieces) {
    const struct {
        const char* name;
        size_t maxFields;
        uint64_t maxFile;
        std::vector<std::pair<TWbPartHead, std::string>> parts;
        std::string error;  // empty: within the limits
    } cases[] = {
        {"a file at the limit", 100, 1000, {{FileHead("f", "x.bin"), std::string(1000, 'x')}}, ""},
        {"a file one byte over", 100, 1000, {{FileHead("f", "x.bin"), std::string(1001, 'x')}},
         "the file 'x.bin' of the field 'f' is over the limit of 1000 bytes a file"},
        {"the second file over", 100, 1000,
         {{FileHead("f", "x.bin"), std::string(1000, 'x')},
          {FileHead("g", "y.bin"), std::string(1001, 'y')}},
         "the file 'y.bin' of the field 'g' is over the limit of 1000 bytes a file"},
        {"fields at the limit", 10, 1000, {{FieldHead("ab"), "cd"}, {FieldHead("ef"), "ghij"}}, ""},
        {"fields one byte over", 10, 1000, {{FieldHead("ab"), "cd"}, {FieldHead("ef"), "ghijk"}},
         "its text fields are over the limit of 10 bytes"},
        {"a name alone over", 10, 1000, {{FieldHead(std::string(11, 'n')), ""}},
         "its text fields are over the limit of 10 bytes"},
        {"file names do not count as fields", 1, 1000, {{FileHead("ff", "long name.bin"), "x"}}, ""},
    };
    for (const auto& c : cases) {
        for (const size_t piece : {size_t{1}, size_t{64}, size_t{100000}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            TempDir directory;
            std::string error;
            {
                // The inner block ends the collector's life before the error and the directory are
                // checked. No case calls Take.
                TWbMultipartCollector collector({c.maxFields, c.maxFile, 10, directory.Path()});
                try {
                    for (const auto& [head, content] : c.parts) Part(collector, head, content, piece);
                } catch (const EWbMultipartError& e) {
                    // Every error here must be of the OverLimit kind. An error left empty means
                    // the case stayed within its limits.
                    EXPECT_EQ(e.Kind(), EWbMultipartError::OverLimit);
                    error = e.Message();
                }
            }
            EXPECT_EQ(error, c.error);
            // What a collector kept goes with it when nobody took it.
            EXPECT_TRUE(test::FilesIn(directory.Path()).empty());
        }
    }
}

}  // namespace
}  // namespace wb

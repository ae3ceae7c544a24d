// The form-file lexer passes names and indentation many bytes at a time; these cases put the
// end of a name or of a run of blanks at every place of such a block, and at the end of the
// text. Each text lies in a buffer of exactly its size, so that a read past it shows under the
// address sanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formfile/FormLexer.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

std::vector<char> Exactly(const std::string& text) { return {text.begin(), text.end()}; }

std::string_view View(const std::vector<char>& bytes) { return {bytes.data(), bytes.size()}; }

// A name of Length bytes made of every kind of byte a name holds.
std::string NameOf(size_t length) {
    std::string name = "W";
    while (name.size() < length) name += "b_Z9x"[name.size() % 5];
    return name;
}

TEST(FormLexer, ANameOfAnyLengthEndsAtTheFirstByteThatCannotContinueIt) {
    const struct {
        const char* name;
        const char* after;
        TFormTokenKind next;
    } ends[] = {
        {"a blank", " =", TFormTokenKind::Symbol},
        {"a dot", ".Strings", TFormTokenKind::Symbol},
        {"a line end", "\n  end", TFormTokenKind::Identifier},
        {"a colon", ":", TFormTokenKind::Symbol},
        {"a minus", "-1", TFormTokenKind::Integer},
        {"a quote", "'x'", TFormTokenKind::String},
        {"the end of the text", "", TFormTokenKind::EndOfFile},
    };
    for (size_t length = 1; length <= 40; ++length) {
        for (const auto& end : ends) {
            SCOPED_TRACE(std::to_string(length) + " bytes, then " + end.name);
            const std::vector<char> text = Exactly(NameOf(length) + end.after);
            TFormLexer lexer(View(text), "t.dfm");
            ASSERT_EQ(lexer.Current().Kind, TFormTokenKind::Identifier);
            EXPECT_EQ(lexer.Spelling(), NameOf(length));
            lexer.Next();
            EXPECT_EQ(lexer.Current().Kind, end.next);
        }
    }
}

// A byte beyond ASCII is no part of a name, wherever it falls: it is refused at its own column.
TEST(FormLexer, AByteBeyondAsciiAfterANameIsRefusedAtItsColumn) {
    for (size_t length = 1; length <= 40; ++length) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const std::vector<char> text = Exactly(NameOf(length) + "\xE9");
        TFormLexer lexer(View(text), "t.dfm");
        EXPECT_EQ(lexer.Spelling(), NameOf(length));
        try {
            lexer.Next();
            ADD_FAILURE() << "no error";
        } catch (const EFormFileError& e) {
            EXPECT_EQ(e.Line(), 1);
            EXPECT_EQ(e.Column(), static_cast<int32_t>(length) + 1);
            EXPECT_EQ(e.Reason(), "unexpected character #233");
        }
    }
}

// Indentation of any width, with or without a token after it, counts lines and columns.
TEST(FormLexer, IndentationOfAnyWidthKeepsLinesAndColumns) {
    for (size_t blanks = 0; blanks <= 40; ++blanks) {
        SCOPED_TRACE(std::to_string(blanks) + " blanks");
        const std::string indent(blanks, ' ');
        const std::vector<char> text = Exactly("object\n" + indent + "Left\n" + indent);
        TFormLexer lexer(View(text), "t.dfm");
        lexer.Next();
        EXPECT_EQ(lexer.Spelling(), "Left");
        EXPECT_EQ(lexer.Current().Position.Line, 2);
        EXPECT_EQ(lexer.Current().Position.Column, static_cast<int32_t>(blanks) + 1);
        lexer.Next();
        EXPECT_EQ(lexer.Current().Kind, TFormTokenKind::EndOfFile);
        EXPECT_EQ(lexer.Current().Position.Line, 3);
        EXPECT_EQ(lexer.Current().Position.Column, static_cast<int32_t>(blanks) + 1);
    }
}

}  // namespace
}  // namespace wb

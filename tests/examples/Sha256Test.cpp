// The SHA-256 of the upload example, against the digests of FIPS 180-4's examples.
#include "sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds Text to one digest in consecutive pieces of Piece bytes, the last one shorter: 10 bytes in
// pieces of 4 go in as 4, 4 and 2. An empty text makes no Add call at all, so its digest is that
// of nothing added. Every call here passes a Piece of at least 1.
std::string DigestOf(const std::string& Text, size_t Piece) {
    TSha256 digest;
    for (size_t at = 0; at < Text.size(); at += Piece)
        digest.Add(Text.data() + at, std::min(Piece, Text.size() - at));
    return digest.HexDigest();
}

TEST(Sha256, GivesTheStandardsDigestsInPiecesOfAnySize) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Pieces of 1 and 7 cross the 64-byte block ends at varied places, 64 matches them, and
        // 1000001 is longer than every text, so each text goes in with one Add.
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{1000001}}) {
            // Only the first 10 bytes name the text, so the million-byte case stays readable in a
            // failure message.
            SCOPED_TRACE(c.text.substr(0, 10) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(DigestOf(c.text, piece), c.digest);
        }
    }
}

// The padding takes one block or two, by where the message ends in its last block.
TEST(Sha256, MessagesAroundABlockEndGiveTheSameDigestWholeAndInPieces) {
    // Lengths 50 to 139 pass both places where the padding moves on to another block, 55/56 and
    // 119/120, and both block ends, 64 and 128.
    for (size_t length = 50; length < 140; ++length) {
        SCOPED_TRACE(length);
        std::string text;
        // i * 37 cast to char gives bytes that vary and go past 127, unlike one repeated letter.
        for (size_t i = 0; i < length; ++i) text += static_cast<char>(i * 37);
        EXPECT_EQ(DigestOf(text, 1), DigestOf(text, length + 1));
        EXPECT_EQ(DigestOf(text, 13), DigestOf(text, length + 1));
    }
}

}  // namespace

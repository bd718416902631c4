/*
 * Runs short texts through the lexer and checks token kinds, texts and line numbers, or the
 * message of the error thrown. The token list closes with an End token, which the expected counts
 * include.
 */
#include <gtest/gtest.h>

#include "tools/abc/DeclError.h"
#include "tools/abc/DeclLexer.h"

namespace abcasm::test {
namespace {

std::vector<DeclToken> lex(std::string_view text)
{
    return DeclLexer("t.decl", text).tokenize();
}

TEST(DeclLexerTest, StringEscapesBecomeUtf8)
{
    // The raw literal passes the backslashes to the lexer unprocessed. The two surrogate escapes
    // combine into one character of four UTF-8 bytes.
    const auto tokens = lex(R"("a\n\x41\u00e9\ud83d\ude00\"" 'it\'s')");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].kind, DeclToken::Kind::String);
    EXPECT_EQ(tokens[0].text, "a\nA\xC3\xA9\xF0\x9F\x98\x80\"");
    EXPECT_EQ(tokens[1].text, "it's");
}

TEST(DeclLexerTest, CommentsAreSkippedAndLinesCounted)
{
    // Three dots form one token, and a dot before a digit starts a number, so c.5 splits into c
    // and .5.
    const auto tokens = lex("a // one\n/* two\nthree */ b...c.5 1e3");
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[0].line, 1);
    EXPECT_TRUE(tokens[1].isWord("b"));
    EXPECT_EQ(tokens[1].line, 3);
    EXPECT_TRUE(tokens[2].isPunct("..."));
    EXPECT_TRUE(tokens[3].isWord("c"));
    EXPECT_EQ(tokens[4].kind, DeclToken::Kind::Number);
    EXPECT_EQ(tokens[4].text, ".5");
    EXPECT_EQ(tokens[5].text, "1e3");
    EXPECT_EQ(tokens[6].kind, DeclToken::Kind::End);
}

TEST(DeclLexerTest, ErrorsNameFileAndLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a\n\"open", "t.decl:2: unterminated string"},
        {"\n/* never closed\n\n", "t.decl:2: unterminated comment"},
        {"a\n\n#", "t.decl:3: unexpected character '#'"},
        {"12ab", "t.decl:1: malformed number"},
        {R"("\q")", "t.decl:1: unknown escape '\\q'"},
        {R"("\ud800x")", "t.decl:1: unpaired surrogate in string"},
    };
    for (const auto& [text, message] : cases) {
        try {
            lex(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const DeclError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

}
}

// A socket policy server's reply gathered chunk by chunk: a zero byte or
// the server's close ends the document, a reply past about 20 KB without
// a zero fails as too big, and a first chunk that opens no policy document
// fails at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/policy/SocketPolicyReply.h"

namespace coreplayer {
namespace {

// One row of the table below. The chunks go to receive() in their order, close() follows when
// closed is set, and only then are the outcome and the gathered document compared.
struct ReplyCase {
    const char* name;
    std::vector<std::string> chunks;
    bool closed;
    SocketPolicyReply::Outcome outcome;
    std::string document;
};

std::vector<ReplyCase> replyCases()
{
    // Built by count and character, because a std::string made from the literal "\0" would stop at
    // the zero and be empty.
    const std::string nul(1, '\0');
    const std::string policy = "<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"*\"/></cross-domain-policy>";
    const std::string filler = "<!-- " + std::string(1000, 'x') + " -->";
    std::string large = "<cross-domain-policy>";
    // Each filler adds 1009 bytes to the 21 of the opening tag: 20 of them give 20201, still under
    // 20400, so a 21st brings the text to 21210. That covers the longest cut below, 20480;
    // substr() would shorten a cut silently if the text were smaller.
    while (large.size() < 20400)
        large += filler;
    // For a single chunk the limit counts the zero: 20479 characters and a zero make 20480 bytes
    // and pass, one character more fails. Over several chunks, the one that breaks the bound is
    // not added, so the document stays at the 19600 bytes held before it.
    return {
        {"ended by a zero", {policy + nul}, false, SocketPolicyReply::kComplete, policy},
        {"bytes after the zero are not the document's", {policy + nul + "junk"}, false, SocketPolicyReply::kComplete, policy},
        {"over several chunks", {policy.substr(0, 30), policy.substr(30) + nul}, false, SocketPolicyReply::kComplete, policy},
        {"ended by the close", {policy}, true, SocketPolicyReply::kComplete, policy},
        {"after a byte-order mark and a declaration", {"\xEF\xBB\xBF\n<?xml version=\"1.0\"?>" + policy + nul}, false,
         SocketPolicyReply::kComplete, "\xEF\xBB\xBF\n<?xml version=\"1.0\"?>" + policy},
        {"still reading", {policy.substr(0, 40)}, false, SocketPolicyReply::kReading, policy.substr(0, 40)},
        {"nothing before the close", {}, true, SocketPolicyReply::kEmpty, ""},
        {"a first chunk of another document", {"<html><body/></html>" + nul}, false, SocketPolicyReply::kNotPolicy, ""},
        {"a first chunk of text", {"HTTP/1.1 400 Bad Request\r\n"}, false, SocketPolicyReply::kNotPolicy, ""},
        // The held capacity grows in steps of 1000 past what it must hold:
        // 6000, 11000, 16000 and 20000 for these chunks.
        {"a large reply within the bound", {large.substr(0, 5000), large.substr(5000, 5000), large.substr(10000, 5000),
         large.substr(15000, 4000) + nul}, false, SocketPolicyReply::kComplete, large.substr(0, 19000)},
        {"past the bound without a zero", {large.substr(0, 5000), large.substr(5000, 5000), large.substr(10000, 5000),
         large.substr(15000, 4000), large.substr(19000, 600), large.substr(19600, 500)}, false, SocketPolicyReply::kTooBig,
         large.substr(0, 19600)},
        {"one chunk at the bound", {large.substr(0, 20480) + nul}, false, SocketPolicyReply::kTooBig, ""},
        {"one chunk below the bound", {large.substr(0, 20479) + nul}, false, SocketPolicyReply::kComplete,
         large.substr(0, 20479)},
    };
}

TEST(SocketPolicyReplyTest, RepliesEndAtAZeroOrTheCloseWithinTheirBound)
{
    for (const ReplyCase& row : replyCases()) {
        SCOPED_TRACE(row.name);
        // A new reply for each row, since an outcome once reached would carry over into the next.
        SocketPolicyReply reply;
        for (const std::string& chunk : row.chunks)
            reply.receive(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        if (row.closed)
            reply.close();
        EXPECT_EQ(reply.outcome(), row.outcome);
        // Sizes first: the large documents are not worth printing whole.
        EXPECT_EQ(reply.document().size(), row.document.size());
        EXPECT_TRUE(reply.document() == row.document);
    }
}

TEST(SocketPolicyReplyTest, AnOutcomeOnceGivenStays)
{
    SocketPolicyReply reply;
    const std::string bad = "<html/>";
    EXPECT_EQ(reply.receive(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), SocketPolicyReply::kNotPolicy);
    // The zero is appended as a character so that it counts in size(). This chunk alone would
    // complete a document, so kNotPolicy here shows that the earlier refusal holds.
    const std::string good = std::string("<cross-domain-policy/>") + '\0';
    EXPECT_EQ(reply.receive(reinterpret_cast<const uint8_t*>(good.data()), good.size()), SocketPolicyReply::kNotPolicy);
    EXPECT_EQ(reply.close(), SocketPolicyReply::kNotPolicy);
}

TEST(SocketPolicyReplyTest, TheRequestIsTwentyThreeBytesEndedByAZero)
{
    // The 22 characters of the element and its zero. The zero must be part of size(), or a sender
    // going by that length would leave the request unterminated.
    EXPECT_EQ(SocketPolicyReply::kRequest.size(), 23u);
    EXPECT_EQ(SocketPolicyReply::kRequest.substr(0, 22), "<policy-file-request/>");
    EXPECT_EQ(SocketPolicyReply::kRequest.back(), '\0');
}

} // namespace
} // namespace coreplayer

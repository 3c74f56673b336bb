/*
 * Unit tests of the worker's message encoding, MessageReader and Channel, and of isCompletePdf,
 * fileUrl and FaultPlan::parse, none of which starts a worker. The reader is fed every message in
 * chunks of 1 byte, 3 bytes or all at once. Bad input is checked to be reported as malformed, and
 * incomplete input to wait without error.
 */
#include "faultplan.h"
#include "fileurl.h"
#include "protocol.h"

#include <office/pdffile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qelm::office {
namespace {

using protocol::Message;

// The messages cover an empty message, a path holding a newline, '#', '%' and non-ASCII bytes, an
// empty field and an embedded NUL. next() is drained after every feed, so a message completed
// partway through a chunk is taken out at once. With 1-byte chunks each message arrives over many
// feeds.
TEST(OfficeProtocolTest, MessagesSurviveAnySplitOfTheirBytes) {
    const std::vector<Message> messages = {
        {},
        {"ping"},
        {"load", "/tmp/a b\n#%/memorial descritivo ç.doc"},
        {"saveAsPdf", "12", "", std::string("bin\0ary", 7)},
    };
    std::string stream;
    for (const Message& message : messages)
        stream += protocol::encode(message);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, stream.size()}) {
        protocol::MessageReader reader;
        std::vector<Message> read;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            reader.feed(stream.data() + at, std::min(chunk, stream.size() - at));
            while (std::optional<Message> next = reader.next())
                read.push_back(*next);
        }
        EXPECT_EQ(read, messages) << "chunks of " << chunk;
        EXPECT_FALSE(reader.malformed());
    }
}

TEST(OfficeProtocolTest, BadInputIsMalformedAndIncompleteInputWaits) {
    // Each must fail: a count or length that is not a number, empty, negative,
    // beyond the limits, or too long to be one.
    const std::string bad[] = {"x\n", "\n", "1\n-1\n", "65\n", "1\n9999999999\n", "1\n2000000\n", "2 \n"};
    for (const std::string& input : bad) {
        protocol::MessageReader reader;
        reader.feed(input.data(), input.size());
        EXPECT_FALSE(reader.next().has_value()) << input;
        EXPECT_TRUE(reader.malformed()) << input;
    }
    // The incomplete cases stop at each point of a message: before or inside the field count,
    // after it, inside a field's bytes, and inside or after the next field's length. None of these
    // may be called malformed.
    const std::string incomplete[] = {"", "2", "2\n", "2\n4\nlo", "2\n4\nload1", "2\n4\nload1\n"};
    for (const std::string& input : incomplete) {
        protocol::MessageReader reader;
        reader.feed(input.data(), input.size());
        EXPECT_FALSE(reader.next().has_value()) << input;
        EXPECT_FALSE(reader.malformed()) << input;
    }
}

// Two pipes make a pair of Channels that face each other. Closing each end in turn checks the
// timeout, the end-of-stream and the broken-pipe cases one after another.
TEST(OfficeProtocolTest, ChannelReportsSilenceAndAVanishedPeer) {
    int toPeer[2];
    int fromPeer[2];
    ASSERT_EQ(::pipe(toPeer), 0);
    ASSERT_EQ(::pipe(fromPeer), 0);
    protocol::Channel mine(fromPeer[0], toPeer[1]);
    protocol::Channel peer(toPeer[0], fromPeer[1]);

    ASSERT_TRUE(mine.send({"load", "x"}));
    Message received;
    ASSERT_EQ(peer.receive(received), protocol::ReceiveStatus::Message);
    EXPECT_EQ(received, (Message{"load", "x"}));

    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    EXPECT_EQ(mine.receive(received, soon), protocol::ReceiveStatus::TimedOut);

    ::close(fromPeer[1]);
    // The deadline soon has already passed here, yet Closed is reported rather than TimedOut, so
    // end of stream is still noticed when the deadline has expired.
    EXPECT_EQ(mine.receive(received, soon), protocol::ReceiveStatus::Closed);
    // Writing to a reader that is gone is an error, not the end of this process.
    ::close(toPeer[0]);
    EXPECT_FALSE(mine.send({"ping"}));
    ::close(fromPeer[0]);
    ::close(toPeer[1]);
}

// A file counts only when it starts with "%PDF-" and ends with "%%EOF" followed by nothing but
// spaces, CR or LF. The 3000-byte padding makes sure the marker is looked for at the end of the
// file and not just anywhere in it. The last check shows that a file which does not exist is not
// complete.
TEST(OfficePdfFileTest, OnlyAWholePdfCounts) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qelm-pdf-" + std::to_string(::getpid()) + ".pdf");
    const std::string padding(3000, 'x');
    const std::pair<std::string, bool> cases[] = {
        {"%PDF-1.4\nbody\n%%EOF", true},
        {"%PDF-1.4\nbody\n%%EOF\r\n", true},
        {"%PDF-1.4\nbody\n%%EOF \n\n", true},
        {"%PDF-1.4\n" + padding + "\n%%EOF\n", true},
        {"%PDF-1.4\nbody cut short", false},
        {"%PDF-1.4\n%%EOF\n" + padding, false}, // an end marker inside, not at the end
        {"PDF-1.4\n%%EOF\n", false},
        {"", false},
    };
    for (const auto& [content, complete] : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        EXPECT_EQ(isCompletePdf(file), complete) << content.substr(0, 40);
    }
    std::filesystem::remove(file);
    EXPECT_FALSE(isCompletePdf(file));
}

// Space, '#', '%' and the two UTF-8 bytes of ç are percent-encoded, while '/' is kept. The "." and
// ".." parts are folded away, and a relative path is resolved against the current directory.
TEST(OfficeFileUrlTest, EncodesWhatAUrlCannotHold) {
    EXPECT_EQ(fileUrl("/tmp/a b#%ç/x.doc"), "file:///tmp/a%20b%23%25%C3%A7/x.doc");
    EXPECT_EQ(fileUrl("/tmp/./y/../z.xls"), "file:///tmp/z.xls");
    const std::string relative = fileUrl("z.xls");
    EXPECT_EQ(relative, "file://" + (std::filesystem::current_path() / "z.xls").string());
}

// Only "die-after:N" and "hang-after:N" with a non-negative whole N are accepted, and 0 counts as
// valid. The fault that is not named stays at -1. A missing or negative number, trailing text or
// an unknown name is rejected.
TEST(OfficeFaultPlanTest, ReadsOnlyTheTwoFaults) {
    const std::optional<worker::FaultPlan> die = worker::FaultPlan::parse("die-after:3");
    ASSERT_TRUE(die.has_value());
    EXPECT_EQ(die->dieAfter, 3);
    EXPECT_EQ(die->hangAfter, -1);
    const std::optional<worker::FaultPlan> hang = worker::FaultPlan::parse("hang-after:0");
    ASSERT_TRUE(hang.has_value());
    EXPECT_EQ(hang->hangAfter, 0);
    for (const char* bad : {"die-after", "die-after:", "die-after:-1", "die-after:2x", "crash-after:1", ""})
        EXPECT_FALSE(worker::FaultPlan::parse(bad).has_value()) << bad;
}

} // namespace
} // namespace qelm::office

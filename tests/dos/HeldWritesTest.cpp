// What a handle holds back: written bytes go out to the host file in pieces that end on a
// multiple of the piece size, and whatever looks at the file first sees every byte written.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/LittleEndian.h"
#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/TempFolder.h"

namespace {

using dos::Access;
using dos::Dos;
using dos::SeekFrom;

constexpr uint64_t kPiece = 256 * 1024;

std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 131 + i / 977) & 0xFF);
    return v;
}

// What `work` gives back, run in a child process (so that what it sets there, a limit on the
// size of files among it, stays there), or how the child ended when it gave nothing.
std::string inChild(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string told = work();
        const ssize_t written = write(pipeEnds[1], told.data(), told.size());
        _exit(written == static_cast<ssize_t>(told.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string told;
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        told.append(chunk, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status);
    return told;
}

struct HeldWritesTest : ::testing::Test {
    support::TempFolder c;
    Dos dos{{{'C', c.path()}}, 'C'};
    support::FaultPlan faults{dos};

    uint64_t onDisk(std::string_view name) { return std::filesystem::file_size(c / name); }
    std::string readAt(dos::Handle h, uint32_t at, size_t n) {
        EXPECT_TRUE(dos.seek(h, static_cast<int32_t>(at), SeekFrom::Start).ok());
        return readOn(h, n);
    }
    // Reads on from the handle's position, with no seek before.
    std::string readOn(dos::Handle h, size_t n) {
        std::vector<uint8_t> got(n);
        auto r = dos.read(h, got);
        EXPECT_TRUE(r.ok());
        return {got.begin(), got.begin() + r.value};
    }
};

TEST_F(HeldWritesTest, PiecesGoOutEndingOnAPieceBoundary) {
    // Writing starts at an odd offset, as the library's blocks do, in 65,000-byte writes.
    const std::vector<uint8_t> data = pattern(1000 + 9 * 65000);
    auto h = dos.create("C:\\F.BIN");
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(dos.write(h.value, std::span(data).first(1000)).value, 1000);
    std::vector<uint64_t> sizes;
    for (size_t i = 0; i < 9; ++i) {
        ASSERT_EQ(dos.write(h.value, std::span(data).subspan(1000 + i * 65000, 65000)).value,
                  65000);
        sizes.push_back(onDisk("F.BIN"));
    }
    // Nothing goes out until a write reaches 256 KiB, then 512 KiB; the rest waits.
    EXPECT_EQ(sizes,
              (std::vector<uint64_t>{0, 0, 0, 0, kPiece, kPiece, kPiece, kPiece, 2 * kPiece}));
    EXPECT_EQ(dos.close(h.value), dos::kOk);
    EXPECT_EQ(c.read("F.BIN"), data);
}

TEST_F(HeldWritesTest, APieceTheDiskCannotTakeMakesItsWriteFallShort) {
    const std::vector<uint8_t> data = pattern(65000);
    auto h = dos.create("C:\\F.BIN");
    faults.diskFullAfter(100000);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dos.write(h.value, data).value, 65000) << "write " << i;
    // The fifth write completes the first piece, which does not fit.
    EXPECT_EQ(dos.write(h.value, data).value, 0);
    EXPECT_EQ(onDisk("F.BIN"), 100000u);
    EXPECT_EQ(dos.close(h.value), dos::kDiskFull);
}

// A real limit on the size of a file stops the host's write part way through a piece, as a
// nearly full disk does: the write that completes the piece, or the close that sends the rest,
// tells the disk as full, and the file holds the bytes written up to the limit and nothing else.
TEST_F(HeldWritesTest, AWriteTheHostCutsShortTellsTheDiskFull) {
    struct Case {
        const char* what;
        rlim_t limit;
        const char* told;  // the five writes' counts and the close's error
    };
    const Case cases[] = {
        {"within the held bytes", 200000, "65000 65000 65000 65000 0 close 39"},
        {"within the write's own bytes", 261000, "65000 65000 65000 65000 0 close 39"},
        {"in the rest sent at the close", 300000, "65000 65000 65000 65000 65000 close 39"},
    };
    const std::vector<uint8_t> data = pattern(5 * 65000);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::filesystem::remove(c / "F.BIN");
        const std::string told = inChild([&] {
            const rlimit limit{k.limit, k.limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
            signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
            Dos child{{{'C', c.path()}}, 'C'};
            auto h = child.create("C:\\F.BIN");
            std::string result;
            for (size_t i = 0; i < 5; ++i) {
                const auto piece = std::span(data).subspan(i * 65000, 65000);
                result += std::to_string(child.write(h.value, piece).value) + " ";
            }
            return result + "close " + std::to_string(child.close(h.value));
        });
        EXPECT_EQ(told, k.told);
        const std::vector<uint8_t> written = c.read("F.BIN");
        EXPECT_EQ(written.size(), k.limit);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), data.begin()))
            << "the file holds the bytes written, in their places";
    }
}

TEST_F(HeldWritesTest, EveryHandleSeesWhatAnotherWrote) {
    auto writer = dos.create("C:\\F.TXT");
    ASSERT_EQ(dos.write(writer.value, bytes("abc")).value, 3);
    auto reader = dos.open("C:\\F.TXT", Access::Read);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(readOn(reader.value, 10), "abc") << "at the open";
    dos.write(writer.value, bytes("def"));
    // No seek comes between: the read itself has the writer's bytes go out.
    EXPECT_EQ(readOn(reader.value, 10), "def") << "at a read";

    dos.write(writer.value, bytes("gh"));
    EXPECT_EQ(dos.seek(reader.value, 0, SeekFrom::End).value, 8u) << "at a seek from the end";
    dos.write(writer.value, bytes("h"));
    EXPECT_EQ(dos.stamp(reader.value).value.size, 9u) << "in a stamp";
    dos.seek(writer.value, 8, SeekFrom::Start);
    dos.write(writer.value, bytes("i"));
    std::array<uint8_t, dos::kDtaSize> dta{};
    dos.setDiskTransferArea(dta);
    ASSERT_EQ(dos.findFirst("C:\\F.TXT", 0), dos::kOk);
    EXPECT_EQ(le::getDword(dta, dos::kDtaSize32), 9u) << "in a directory search";
    dos.write(writer.value, bytes("j"));
    ASSERT_EQ(dos.rename("C:\\F.TXT", "C:\\G.TXT"), dos::kOk);
    const std::vector<uint8_t> renamed = c.read("G.TXT");
    EXPECT_EQ(std::string(renamed.begin(), renamed.end()), "abcdefghij") << "at a rename";
    dos.close(reader.value);
    EXPECT_EQ(dos.close(writer.value), dos::kOk);
}

// What a handle read ahead is forgotten when a write changes those bytes, through that handle or
// another one of the file.
TEST_F(HeldWritesTest, AReadAheadIsForgottenWhenItsBytesAreWritten) {
    for (const bool sameHandle : {true, false}) {
        SCOPED_TRACE(sameHandle ? "the reading handle writes" : "another handle writes");
        c.write("F.TXT", "abcdef");
        auto reader = dos.open("C:\\F.TXT", Access::ReadWrite);
        auto other = dos.open("C:\\F.TXT", Access::ReadWrite);
        ASSERT_TRUE(reader.ok() && other.ok());
        const dos::Handle writer = sameHandle ? reader.value : other.value;
        // The first small read takes the whole file ahead.
        EXPECT_EQ(readOn(reader.value, 2), "ab");
        dos.seek(writer, 3, SeekFrom::Start);
        ASSERT_EQ(dos.write(writer, bytes("X")).value, 1);
        EXPECT_EQ(readAt(reader.value, 1, 10), "bcXef");
        dos.close(other.value);
        EXPECT_EQ(dos.close(reader.value), dos::kOk);
        EXPECT_EQ(c.read("F.TXT"), std::vector<uint8_t>({'a', 'b', 'c', 'X', 'e', 'f'}));
    }
}

// Bytes written through several handles of one file reach it in the order they were written,
// whichever handle is closed first: a file written as the writes came, one after the other.
TEST_F(HeldWritesTest, WritersBytesLandInTheOrderTheyWereWritten) {
    struct Step {
        char op;  // 'o' open, 'c' close, 's' seek (to `at`), 'w' write `text`
        int handle;
        uint32_t at = 0;
        const char* text = "";
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"both open at the start, the second closed first",
         {{'o', 0}, {'o', 1}, {'w', 0, 0, "1111"}, {'w', 1, 0, "22"}, {'c', 1}, {'c', 0}}},
        {"the second opened after the first wrote",
         {{'o', 0}, {'w', 0, 0, "1111"}, {'o', 1}, {'w', 1, 0, "22"}, {'c', 1}, {'c', 0}}},
        {"each goes on writing over the other",
         {{'o', 0},
          {'o', 1},
          {'w', 0, 0, "aaaaaa"},
          {'w', 1, 0, "bb"},
          {'w', 0, 0, "cc"},
          {'w', 1, 0, "dddd"},
          {'c', 0},
          {'c', 1}}},
        {"three writers, reopened and closed in turn",
         {{'o', 0},
          {'w', 0, 0, "00000000"},
          {'o', 1},
          {'o', 2},
          {'s', 1, 2},
          {'w', 1, 0, "111"},
          {'s', 2, 3},
          {'w', 2, 0, "2"},
          {'c', 1},
          {'w', 0, 0, "33"},
          {'o', 1},
          {'w', 1, 0, "4"},
          {'c', 0},
          {'c', 2},
          {'c', 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.write("F.TXT", "");
        std::string expected;
        std::array<dos::Handle, 3> handles{};
        std::array<uint32_t, 3> position{};
        for (const Step& step : k.steps) {
            const auto h = static_cast<size_t>(step.handle);
            if (step.op == 'o') {
                auto opened = dos.open("C:\\F.TXT", Access::ReadWrite);
                ASSERT_TRUE(opened.ok());
                handles[h] = opened.value;
                position[h] = 0;
            } else if (step.op == 'c') {
                EXPECT_EQ(dos.close(handles[h]), dos::kOk);
            } else if (step.op == 's') {
                dos.seek(handles[h], static_cast<int32_t>(step.at), SeekFrom::Start);
                position[h] = step.at;
            } else {
                const std::string_view text = step.text;
                ASSERT_EQ(dos.write(handles[h], bytes(text)).value, text.size());
                if (expected.size() < position[h] + text.size())
                    expected.resize(position[h] + text.size(), '\0');
                expected.replace(position[h], text.size(), text);
                position[h] += static_cast<uint32_t>(text.size());
            }
        }
        const std::vector<uint8_t> got = c.read("F.TXT");
        EXPECT_EQ(std::string(got.begin(), got.end()), expected);
        EXPECT_EQ(dos.openHandleCount(), 0u);
    }
}

TEST_F(HeldWritesTest, ReadsAfterSeeksReturnTheFilesBytes) {
    const std::vector<uint8_t> data = pattern(20000);
    c.write("F.BIN", data);
    auto h = dos.open("C:\\F.BIN", Access::Read);
    ASSERT_TRUE(h.ok());
    struct Case {
        uint32_t at;
        size_t count;
    };
    // Small reads within and across what was read ahead, back and forth, large ones that start
    // in it, and reads at and past the end.
    const Case cases[] = {{10, 11},    {21, 151},    {5000, 11}, {4000, 2000},
                          {100, 9000}, {19990, 100}, {20000, 1}, {25000, 11},
                          {0, 65535},  {3, 4093},    {4095, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.count << " bytes at " << k.at);
        const std::string all(data.begin(), data.end());
        const std::string expected = k.at >= all.size() ? std::string() : all.substr(k.at, k.count);
        EXPECT_EQ(readAt(h.value, k.at, k.count), expected);
    }
    // Reads go on from where the last one ended.
    readAt(h.value, 7, 3);
    std::vector<uint8_t> next(5);
    ASSERT_EQ(dos.read(h.value, next).value, 5);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), data.begin() + 10));
    dos.close(h.value);
}

}  // namespace

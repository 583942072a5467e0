/*
 * Checks that an OpenFile owns its DOS handle alone and gives it up once, whether by its
 * destructor, by close or by being assigned over. The Close calls counted by the FaultPlan are
 * compared beside openHandleCount, because a needless second close need not change the number of
 * open handles.
 */
#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/OpenFile.h"
#include "dos/TempFolder.h"

namespace {

using dos::OpenFile;

struct OpenFileTest : ::testing::Test {
    support::TempFolder c;
    dos::Dos dos{{{'C', c.path()}}, 'C'};
    // Members are built in the order they are declared, so dos must stand above this one.
    support::FaultPlan faults{dos};
    void SetUp() override { c.write("F.TXT", "bytes"); }
};

TEST_F(OpenFileTest, AFileClosesWithItsVariableAndOnlyOnce) {
    const uint64_t closes = faults.callCount(dos::Call::Close);
    {
        dos::Result<OpenFile> opened = OpenFile::open(dos, "C:\\F.TXT", dos::Access::Read);
        ASSERT_TRUE(opened.ok());
        EXPECT_TRUE(opened.value);
        EXPECT_EQ(dos.openHandleCount(), 1u);
        OpenFile moved(std::move(opened.value));
        EXPECT_FALSE(opened.value);
        OpenFile other = OpenFile::open(dos, "C:\\F.TXT", dos::Access::Read).value;
        EXPECT_EQ(dos.openHandleCount(), 2u);
        other = std::move(moved);  // other's own file goes
        EXPECT_EQ(faults.callCount(dos::Call::Close), closes + 1);
        // A move that closed its target first without looking for itself would lose the handle
        // here.
        other = std::move(other);
        EXPECT_TRUE(other) << "a move into itself keeps the file";
        EXPECT_EQ(dos.openHandleCount(), 1u);
    }
    EXPECT_EQ(dos.openHandleCount(), 0u);
    // Of the variables that left the block only other still held a handle, so one Close is added
    // to the one from the assignment.
    EXPECT_EQ(faults.callCount(dos::Call::Close), closes + 2);
}

TEST_F(OpenFileTest, AFailedCloseIsReportedAndLeavesTheVariableEmpty) {
    OpenFile file = OpenFile::take(dos, dos.create("C:\\NEW.TXT")).value;
    ASSERT_TRUE(file);
    faults.failCall(dos::Call::Close, 1, dos::kWriteFault);
    // The error reaches the caller, yet the handle is given up all the same, so there is no second
    // try with this variable.
    EXPECT_EQ(file.close(), dos::kWriteFault);
    EXPECT_FALSE(file);
    EXPECT_EQ(dos.openHandleCount(), 0u);
    EXPECT_EQ(file.close(), dos::kOk) << "nothing left to close";
}

TEST_F(OpenFileTest, AFailedOpenHoldsNothing) {
    dos::Result<OpenFile> missing = OpenFile::open(dos, "C:\\NONE.TXT", dos::Access::Read);
    EXPECT_EQ(missing.error, dos::kFileNotFound);
    EXPECT_FALSE(missing.value);
    const uint64_t closes = faults.callCount(dos::Call::Close);
    missing.value.close();
    EXPECT_EQ(faults.callCount(dos::Call::Close), closes) << "nothing to close";
}

}  // namespace

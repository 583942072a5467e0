// The recorder between the program and the host: every call with its values, in order.
#include "host/RecordingHost.h"

#include <gtest/gtest.h>

#include "host/HostRig.h"

namespace host {
namespace {

using support::HostRig;

TEST(RecordingHost, LogsEachCallWithItsValuesAndPassesItOn) {
    HostRig rig("Enter");
    RecordingHost recorder(rig.host);
    recorder.writeText(3, 4, text("first\0not the text"));
    recorder.writeText(5, 6, text("second"));
    ChoiceParams one;
    one.row = 3;
    one.column = 4;
    one.itemWidth = 5;
    recorder.runChoice(one);
    EXPECT_EQ(recorder.transcript(),
              "0Ah BH=3 BL=4 DH=0 \"first\"\n"
              "0Ah BH=5 BL=6 DH=0 \"second\"\n"
              "22h AL=1 BL=0 BH=1 SI=1 DI=5 DH=3 DL=4 CH=0 CL=0 BP=0 -> AL=1 DH=28 BH=3 BL=4\n");
    EXPECT_EQ(rig.region(5, 6, 5, 11), "second");

    // A call held by reference from the list of one function stays valid after that list goes.
    const HostCall& last = recorder.callsTo(0x0A).back();
    const HostCall& first = recorder.callsTo(0x0A).at(0);
    EXPECT_EQ(first.text, "first");
    EXPECT_EQ(last.text, "second");
    EXPECT_EQ(recorder.callsTo(0x22)[0].result("DH"), uint32_t{kScanEnter});
    std::vector<HostCall> texts = recorder.callsTo(0x0A);
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_TRUE(recorder.callsTo(0x2E).empty());
}

}  // namespace
}  // namespace host

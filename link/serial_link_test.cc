// SerialLink on a recording device and a fake clock: port choice, order of bytes,
// pacing, reopening and the failure report.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include "platform/serial/fake_serial_device.h"

namespace pr2250 {
namespace {

CommandFrame frameOf(uint8_t first) { return {{first, 1, 2, 3, 4, 5, 6, 7}}; }

class SerialLinkTest : public ::testing::Test {
 protected:
  platform::FakeClock clock_;
  platform::FakeSerialDevice device_{&clock_};
  SerialLink link_{clock_, device_, {"/dev/a", "/dev/b", "/dev/ttyUSB0", "/dev/d"}};
};

TEST(SerialLinkDefaults, ComPortsAreTheFirstFourSerialDevices) {
  EXPECT_EQ(defaultComPorts(),
            (ComPortMap{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}));
}

TEST_F(SerialLinkTest, InitSelectsPortBaseAndOpensWithTheReceiverLine) {
  const struct {
    uint16_t index;
    uint16_t base;
    const char* path;
  } cases[] = {
      {0, 0x3F8, "/dev/a"}, {1, 0x2F8, "/dev/b"}, {2, 0x3E8, "/dev/ttyUSB0"}, {3, 0x2E8, "/dev/d"}};
  for (const auto& c : cases) {
    link_.InitSerialPort(c.index);
    EXPECT_EQ(link_.uartBase(), c.base);
    EXPECT_EQ(link_.devicePath(), c.path);
    EXPECT_EQ(device_.openAttempts().back(), c.path);
    EXPECT_TRUE(device_.isOpen());
  }
  EXPECT_EQ(device_.settings(), kReceiverLine);
}

// Given COM3 selected, an index of 4 or more should keep COM3, its base and its device.
TEST_F(SerialLinkTest, IndexOutsideTheTableKeepsThePort) {
  link_.InitSerialPort(2);
  for (uint16_t bad : {4, 5, 0xFFFF}) {
    link_.InitSerialPort(bad);
    EXPECT_EQ(link_.uartBase(), 0x3E8);
    EXPECT_EQ(link_.portIndex(), 2);
    EXPECT_EQ(link_.devicePath(), "/dev/ttyUSB0");
  }
  EXPECT_EQ(device_.openAttempts().size(), 1u);
  EXPECT_TRUE(device_.isOpen());
}

// Given COM3 open, confirming the presets should keep the device open and set its
// line again; another port should close it and open the other device.
TEST_F(SerialLinkTest, SamePortAgainKeepsTheDeviceAndSetsTheLine) {
  link_.InitSerialPort(2);
  link_.InitSerialPort(2);
  EXPECT_EQ(device_.openAttempts().size(), 1u);
  EXPECT_EQ(device_.configures(), 1);
  EXPECT_TRUE(device_.isOpen());
  EXPECT_EQ(device_.settings(), kReceiverLine);
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_EQ(device_.writes().size(), 1u);

  link_.InitSerialPort(0);
  EXPECT_EQ(device_.openAttempts(), (std::vector<std::string>{"/dev/ttyUSB0", "/dev/a"}));
  EXPECT_EQ(device_.configures(), 1);
  EXPECT_EQ(link_.failureReport(), "");
}

// Given a device that refuses its line when set again, it should be closed and the
// next frame should open it afresh.
TEST_F(SerialLinkTest, SamePortRefusingTheLineIsReopenedByTheNextFrame) {
  link_.InitSerialPort(2);
  device_.refuseOpen("Input/output error");
  link_.InitSerialPort(2);
  EXPECT_FALSE(device_.isOpen());
  device_.refuseOpen("");
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_EQ(device_.openAttempts().size(), 2u);
  EXPECT_EQ(device_.writes().size(), 1u);
}

TEST_F(SerialLinkTest, IndexOutsideTheTableBeforeAnyPortSelectsNothing) {
  link_.InitSerialPort(7);
  EXPECT_EQ(link_.uartBase(), 0);
  EXPECT_FALSE(link_.portIndex());
  EXPECT_TRUE(device_.openAttempts().empty());
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(link_.failureReport(), "no serial port selected");
}

TEST_F(SerialLinkTest, BytesGoOutInOrderOneWritePerFrame) {
  link_.InitSerialPort(0);
  link_.SendCommandFrame(frameOf(0xBF));
  link_.SendCommandFrame(frameOf(0x85));
  const std::vector<uint8_t> expected{0xBF, 1, 2, 3, 4, 5, 6, 7, 0x85, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(device_.written(), expected);
  EXPECT_EQ(device_.writes().size(), 2u);
  EXPECT_EQ(link_.failureReport(), "");
}

// Given frames sent back to back, each should wait until 20 ms after the previous one;
// after a pause, the next should go at once.
TEST_F(SerialLinkTest, FramesArePacedToTheLine) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), start);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), start + kFrameMs);
  clock_.advanceMs(5);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), start + 2 * kFrameMs);

  clock_.advanceMs(500);
  const int64_t afterPause = clock_.monotonicMs();
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), afterPause);
  EXPECT_EQ(device_.writes().size(), 4u);
}

// Given a frame that went 3 ms after it was due, the next should still be due 20 ms after
// the late one was due, so that late wake-ups do not add up over a run.
TEST_F(SerialLinkTest, LateFrameDoesNotShiftThePace) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  link_.SendCommandFrame(frameOf(0x80));
  device_.holdOutputQueue(8, start + kFrameMs + 3);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_GE(clock_.monotonicMs(), start + kFrameMs + 3);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), start + 2 * kFrameMs);
  EXPECT_EQ(device_.writes().size(), 3u);
}

TEST_F(SerialLinkTest, AbsentDeviceKeepsTheSamePace) {
  device_.refuseOpen("No such file or directory");
  link_.InitSerialPort(2);
  const int64_t start = clock_.monotonicMs();
  for (int i = 0; i < 3; ++i) link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), start + 2 * kFrameMs);
}

TEST_F(SerialLinkTest, FrameWaitsForTheDeviceQueueToEmpty) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  device_.holdOutputQueue(8, start + 7);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), start + 7);
  EXPECT_EQ(device_.writes().size(), 1u);
}

// Given a queue that never empties, the frame should still go out after a bounded wait.
TEST_F(SerialLinkTest, QueueWaitIsBounded) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  device_.holdOutputQueue(8, INT64_MAX);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_GT(clock_.monotonicMs(), start);
  EXPECT_LE(clock_.monotonicMs(), start + 200);
  EXPECT_EQ(device_.writes().size(), 1u);
}

// Given an adapter plugged in after start-up, the next frame should open it and go out.
TEST_F(SerialLinkTest, FailedOpenIsRetriedByTheNextFrame) {
  device_.refuseOpen("No such file or directory");
  link_.InitSerialPort(2);
  EXPECT_EQ(link_.failureReport(), "/dev/ttyUSB0: No such file or directory");
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_TRUE(device_.written().empty());

  device_.refuseOpen("");
  link_.SendCommandFrame(frameOf(0x82));
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x82, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(device_.openAttempts().size(), 3u);
  // The first frame was lost, so the report keeps its reason.
  EXPECT_EQ(link_.failureReport(), "/dev/ttyUSB0: No such file or directory");
}

TEST_F(SerialLinkTest, LateOpenBeforeAnyFrameLeavesNoReport) {
  device_.refuseOpen("Permission denied");
  link_.InitSerialPort(1);
  device_.refuseOpen("");
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(link_.failureReport(), "");
}

// Given an adapter pulled out mid-run, the failed write should close the port and the
// next frame reopen it.
TEST_F(SerialLinkTest, WriteFailureClosesAndNextFrameReopens) {
  link_.InitSerialPort(2);
  device_.stallWrites();
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_FALSE(device_.isOpen());
  EXPECT_EQ(link_.failureReport(), "/dev/ttyUSB0: write timed out");

  device_.failWrites("");
  link_.SendCommandFrame(frameOf(0x82));
  EXPECT_TRUE(device_.isOpen());
  EXPECT_EQ(device_.openAttempts().size(), 2u);
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x82, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SerialLinkTest, ReportNamesTheLatestFailure) {
  device_.refuseOpen("Permission denied");
  link_.InitSerialPort(2);
  link_.SendCommandFrame(frameOf(0x80));
  device_.refuseOpen("");
  link_.InitSerialPort(0);
  device_.failWrites("Input/output error");
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(link_.failureReport(), "/dev/a: Input/output error");
}

}  // namespace
}  // namespace pr2250

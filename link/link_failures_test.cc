// SPDX-License-Identifier: GPL-3.0-or-later
// SerialLink when frames do not reach the line: a device plugged in late, missing or
// pulled out, the failure report, and the link state the status line shows.
#include <gtest/gtest.h>

#include <cerrno>

#include "link/serial_link_fixture.h"

namespace pr2250 {
namespace {

// Given an adapter plugged in after start-up, the next frame should open it and go out;
// only the frame lost before counts.
TEST_F(SerialLinkTest, FailedOpenIsRetriedByTheNextFrame) {
  device_.refuseOpen("No such file or directory");
  link_.InitSerialPort(2);
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_TRUE(device_.written().empty());
  EXPECT_FALSE(link_.frameWaiting()) << "a frame for an absent device is lost at once";

  device_.refuseOpen("");
  sendInItsTime(frameOf(0x82));
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x82, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(device_.openAttempts().size(), 3u);
  EXPECT_EQ(link_.failureReport(),
            "/dev/ttyUSB0: 1 of 2 frames not sent (No such file or directory)");
}

// Given a device missing at start-up, the report should stay empty while no frame was
// asked for, and after it was plugged in before the first frame.
TEST_F(SerialLinkTest, MissingDeviceWithoutLostFramesLeavesNoReport) {
  device_.refuseOpen("No such file or directory");
  link_.InitSerialPort(1);
  EXPECT_EQ(link_.failureReport(), "");
  device_.refuseOpen("");
  for (int i = 0; i < 3; ++i) sendInItsTime(frameOf(0x80));
  EXPECT_EQ(device_.writes().size(), 3u);
  EXPECT_EQ(link_.failureReport(), "");
}

// Given an adapter pulled out mid-run, the failed write should close the port and the
// next frame reopen it.
TEST_F(SerialLinkTest, WriteFailureClosesAndNextFrameReopens) {
  link_.InitSerialPort(2);
  device_.failWrites("Input/output error");
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_FALSE(device_.isOpen());
  EXPECT_FALSE(link_.frameWaiting());

  device_.failWrites("");
  sendInItsTime(frameOf(0x82));
  EXPECT_TRUE(device_.isOpen());
  EXPECT_EQ(device_.openAttempts().size(), 2u);
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x82, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(link_.failureReport(), "/dev/ttyUSB0: 1 of 2 frames not sent (Input/output error)");
}

TEST_F(SerialLinkTest, ReportNamesTheLatestFailure) {
  device_.refuseOpen("Permission denied");
  link_.InitSerialPort(2);
  sendInItsTime(frameOf(0x80));
  device_.refuseOpen("");
  link_.InitSerialPort(0);
  sendInItsTime(frameOf(0x80));
  device_.failWrites("Input/output error");
  sendInItsTime(frameOf(0x80));
  EXPECT_EQ(link_.failureReport(), "/dev/a: 2 of 3 frames not sent (Input/output error)");
}

// Given each way frames fail to go out, the link state should say it, with the device,
// until a frame goes out whole again.
TEST_F(SerialLinkTest, LinkStateFailsUntilAFrameGoesOut) {
  link_.InitSerialPort(2);
  EXPECT_FALSE(link_.linkState().failing());
  EXPECT_EQ(link_.linkState().portIndex, 2);
  EXPECT_EQ(link_.linkState().device, "/dev/ttyUSB0");

  device_.failWrites("Input/output error", EIO);
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_EQ(link_.linkState().reason, "Input/output error");
  EXPECT_EQ(link_.linkState().code, EIO);

  device_.failWrites("");
  device_.refuseOpen("Permission denied", EACCES);
  sendInItsTime(frameOf(0x82));
  EXPECT_EQ(link_.linkState().code, EACCES);
  clock_.advanceMs(60'000);
  EXPECT_EQ(link_.linkState().code, EACCES) << "it stays until a frame goes out";

  device_.refuseOpen("");
  link_.SendCommandFrame(frameOf(0x83));
  EXPECT_FALSE(link_.linkState().failing());
  EXPECT_EQ(link_.linkState().device, "/dev/ttyUSB0");
}

// Given a device missing at start-up, the state should fail at once, before any frame;
// another COM port that opens should clear it.
TEST_F(SerialLinkTest, LinkStateTellsAMissingDeviceBeforeAnyFrame) {
  device_.refuseOpen("No such file or directory", ENOENT);
  link_.InitSerialPort(2);
  EXPECT_EQ(link_.linkState().code, ENOENT);
  device_.refuseOpen("");
  link_.InitSerialPort(0);
  EXPECT_FALSE(link_.linkState().failing());
  EXPECT_EQ(link_.linkState().device, "/dev/a");
}

// Given one frame waiting on a line that takes nothing, the state should turn to
// "line stalled" only after kStallShownMs, so that a busy moment on a healthy line
// never shows; a replaced frame says it at once.
TEST_F(SerialLinkTest, LinkStateCallsAWaitingLineStalledAfterAWhile) {
  link_.InitSerialPort(2);
  device_.stallWrites();
  link_.SendCommandFrame(frameOf(0x81));
  const int64_t sent = clock_.monotonicMs();
  clock_.sleepUntilMs(sent + kStallShownMs - 1);
  link_.resume();
  EXPECT_FALSE(link_.linkState().failing());
  clock_.advanceMs(1);
  EXPECT_EQ(link_.linkState().reason, kLineStalled);

  device_.resumeWrites();
  resumeUntil(clock_, link_, clock_.monotonicMs() + 1000);
  EXPECT_FALSE(link_.linkState().failing());

  device_.stallWrites();
  link_.SendCommandFrame(frameOf(0x82));
  link_.SendCommandFrame(frameOf(0x83));
  EXPECT_EQ(link_.linkState().reason, kLineStalled);
}

TEST_F(SerialLinkTest, PortPathsAreTheMapsDevices) {
  EXPECT_EQ(link_.portPath(0), "/dev/a");
  EXPECT_EQ(link_.portPath(3), "/dev/d");
  EXPECT_EQ(link_.portPath(4), "");
}

}  // namespace
}  // namespace pr2250

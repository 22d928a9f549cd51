// SPDX-License-Identifier: GPL-3.0-or-later
// SerialLink on a recording device and a fake clock: port choice, order of bytes,
// pacing, a stalled line and a change of port.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "link/serial_link_fixture.h"

namespace pr2250 {
namespace {

TEST(SerialLinkDefaults, ComPortsAreTheFirstFourSerialDevices) {
  EXPECT_EQ(defaultComPorts(),
            (ComPortMap{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}));
}

TEST_F(SerialLinkTest, InitSelectsThePortAndOpensWithTheReceiverLine) {
  const struct {
    uint16_t index;
    const char* path;
  } cases[] = {{0, "/dev/a"}, {1, "/dev/b"}, {2, "/dev/ttyUSB0"}, {3, "/dev/d"}};
  for (const auto& c : cases) {
    link_.InitSerialPort(c.index);
    EXPECT_EQ(link_.portIndex(), c.index);
    EXPECT_EQ(link_.devicePath(), c.path);
    EXPECT_EQ(device_.openAttempts().back(), c.path);
    EXPECT_TRUE(device_.isOpen());
  }
  EXPECT_EQ(device_.settings(), kReceiverLine);
}

// Given COM3 selected, an index of 4 or more should keep COM3 and its device.
TEST_F(SerialLinkTest, IndexOutsideTheTableKeepsThePort) {
  link_.InitSerialPort(2);
  for (uint16_t bad : {4, 5, 0xFFFF}) {
    link_.InitSerialPort(bad);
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
  EXPECT_FALSE(link_.portIndex());
  EXPECT_TRUE(device_.openAttempts().empty());
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(link_.failureReport(), "1 of 1 frames not sent (no serial port selected)");
}

TEST_F(SerialLinkTest, BytesGoOutInOrderOneWritePerFrame) {
  link_.InitSerialPort(0);
  sendInItsTime(frameOf(0xBF));
  sendInItsTime(frameOf(0x85));
  const std::vector<uint8_t> expected{0xBF, 1, 2, 3, 4, 5, 6, 7, 0x85, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(device_.written(), expected);
  EXPECT_EQ(device_.writes().size(), 2u);
  EXPECT_EQ(link_.failureReport(), "");
}

// Given frames asked for back to back, each should be due 20 ms after the previous one,
// wait in the link without holding its caller, and go at that deadline; after a pause,
// the next should go at once.
TEST_F(SerialLinkTest, FramesArePacedToTheLine) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(device_.writes().size(), 1u);
  EXPECT_FALSE(link_.frameDueMs());
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_EQ(clock_.monotonicMs(), start);
  EXPECT_EQ(link_.frameDueMs(), start + kFrameMs);
  EXPECT_EQ(link_.resumeDueMs(), start + kFrameMs);
  clock_.sleepUntilMs(start + kFrameMs - 1);
  link_.resume();
  EXPECT_EQ(device_.writes().size(), 1u) << "not due yet";
  clock_.sleepUntilMs(start + kFrameMs);
  link_.resume();
  EXPECT_EQ(device_.writes().size(), 2u);
  clock_.advanceMs(5);
  link_.SendCommandFrame(frameOf(0x82));
  EXPECT_EQ(link_.frameDueMs(), start + 2 * kFrameMs);
  resumeUntil(clock_, link_, start + 1000);
  EXPECT_EQ(clock_.monotonicMs(), start + 2 * kFrameMs);
  EXPECT_EQ(device_.writes().size(), 3u);

  clock_.advanceMs(500);
  link_.SendCommandFrame(frameOf(0x83));
  EXPECT_EQ(device_.writes().size(), 4u) << "after a pause a frame goes at once";
  EXPECT_FALSE(link_.frameWaiting());
}

// Given five frames asked for within a frame time on a healthy line, the first should go
// at once and the newest at the next deadline; those it replaced are no loss.
TEST_F(SerialLinkTest, FrameNotDueYetIsReplacedUncounted) {
  link_.InitSerialPort(0);
  for (uint8_t first : {0x81, 0x82, 0x83, 0x84, 0x85}) link_.SendCommandFrame(frameOf(first));
  EXPECT_EQ(link_.failureReport(), "");
  resumeUntil(clock_, link_, clock_.monotonicMs() + 1000);
  EXPECT_EQ(device_.written(),
            (std::vector<uint8_t>{0x81, 1, 2, 3, 4, 5, 6, 7, 0x85, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(link_.failureReport(), "");
}

// Given a frame that went 3 ms after it was due, the next should still be due 20 ms after
// the late one was due, so that late wake-ups do not add up over a run.
TEST_F(SerialLinkTest, LateFrameDoesNotShiftThePace) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  link_.SendCommandFrame(frameOf(0x80));
  device_.holdOutputQueue(8, start + kFrameMs + 3);
  sendInItsTime(frameOf(0x80));
  resumeUntil(clock_, link_, start + 1000);
  EXPECT_EQ(clock_.monotonicMs(), start + kFrameMs + 3);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(link_.frameDueMs(), start + 2 * kFrameMs);
  EXPECT_EQ(device_.writes().size(), 2u);
}

// Given a device that cannot be opened, each frame should still have its frame time, and
// each count as not sent.
TEST_F(SerialLinkTest, AbsentDeviceKeepsTheSamePace) {
  device_.refuseOpen("No such file or directory");
  link_.InitSerialPort(2);
  const int64_t start = clock_.monotonicMs();
  for (int i = 0; i < 3; ++i) {
    link_.SendCommandFrame(frameOf(0x80));
    EXPECT_EQ(link_.resumeDueMs().value_or(clock_.monotonicMs()), start + i * kFrameMs) << i;
    resumeUntil(clock_, link_, start + 1000);
    EXPECT_FALSE(link_.frameWaiting());
  }
  EXPECT_EQ(device_.openAttempts().size(), 4u);
  EXPECT_EQ(link_.failureReport(),
            "/dev/ttyUSB0: 3 of 3 frames not sent (No such file or directory)");
}

// Given the previous frame's last bytes still in the device's queue, the frame should
// look again each millisecond and go once they left, without holding its caller.
TEST_F(SerialLinkTest, FrameWaitsBrieflyForTheDeviceQueue) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  device_.holdOutputQueue(8, start + 3);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_EQ(clock_.monotonicMs(), start);
  EXPECT_EQ(link_.resumeDueMs(), start + 1);
  resumeUntil(clock_, link_, start + 1000);
  EXPECT_EQ(clock_.monotonicMs(), start + 3);
  EXPECT_EQ(device_.writes().size(), 1u);
  EXPECT_FALSE(link_.frameWaiting());
  EXPECT_EQ(link_.failureReport(), "");
}

// Given a queue that never empties, the call should return within a frame time and the
// frame go out later, after a bounded wait.
TEST_F(SerialLinkTest, QueueThatNeverEmptiesHoldsTheFrameABoundedTime) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  device_.holdOutputQueue(8, INT64_MAX);
  link_.SendCommandFrame(frameOf(0x80));
  EXPECT_LE(clock_.monotonicMs(), start + kFrameMs);
  EXPECT_TRUE(device_.writes().empty());
  resumeUntil(clock_, link_, start + 1000);
  EXPECT_EQ(device_.writes().size(), 1u);
  EXPECT_GE(clock_.monotonicMs(), start + 100);
  EXPECT_LE(clock_.monotonicMs(), start + 400);
  EXPECT_EQ(link_.failureReport(), "");
}

// Given continuous tuning onto a device whose queue keeps every byte (a line that stopped
// while the driver still takes bytes), the status should say "line stalled" within 2 s of
// the first frame that cannot go out, no more frames should pile into the queue from then
// on, and once the queue moves the newest frame should go and the stall clear.
TEST_F(SerialLinkTest, QueueThatDoesNotDrainIsAStalledLine) {
  link_.InitSerialPort(2);
  device_.stopDraining();
  const int64_t start = clock_.monotonicMs();
  link_.SendCommandFrame(frameOf(0x80));
  ASSERT_EQ(device_.writes().size(), 1u);
  const int64_t firstHeld = start + kFrameMs;  // the next frame finds 8 bytes queued
  std::optional<int64_t> shownAt;
  uint8_t first = 0x81;
  for (int64_t t = firstHeld; t < start + 4000; t += kFrameMs) {
    resumeUntil(clock_, link_, t);
    clock_.sleepUntilMs(t);
    link_.SendCommandFrame(frameOf(first));
    first = first == 0xFE ? 0x81 : first + 1;
    if (!shownAt && link_.linkState().reason == kLineStalled) shownAt = clock_.monotonicMs();
  }
  ASSERT_TRUE(shownAt) << "never shown as stalled";
  EXPECT_LE(*shownAt - firstHeld, 2000);
  const size_t writesWhenStalled = device_.writes().size();
  EXPECT_LE(writesWhenStalled, 20u) << "frames piled into a queue that does not move";
  EXPECT_NE(link_.failureReport(), "");

  device_.drainQueue();
  link_.SendCommandFrame(frameOf(0x42));
  resumeUntil(clock_, link_, clock_.monotonicMs() + 1000);
  EXPECT_EQ(device_.writes().back(), (std::vector<uint8_t>{0x42, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(link_.linkState().failing());
}

// Given frames 30 ms apart (a network client tuning), a line that moves should have its
// queue read about twice a second, not for every frame; once the line stops, the status
// should still say "line stalled" within 2 s and frames stop piling into the queue.
TEST_F(SerialLinkTest, FramesApartReadTheQueueTwiceASecondAndStillSeeAStall) {
  constexpr int64_t kApartMs = 30;
  link_.InitSerialPort(2);
  const int64_t start = clock_.monotonicMs();
  int frames = 0;
  for (int64_t t = start; t < start + 3000; t += kApartMs, ++frames) {
    clock_.sleepUntilMs(t);
    link_.SendCommandFrame(frameOf(0x80));
    resumeUntil(clock_, link_, t + kApartMs - 1);
  }
  EXPECT_EQ(device_.writes().size(), static_cast<size_t>(frames));
  EXPECT_LE(device_.queueReads(), 7) << "of " << frames << " frames";

  device_.stopDraining();
  const int64_t stopped = clock_.monotonicMs();
  const size_t writesBefore = device_.writes().size();
  std::optional<int64_t> shownAt;
  for (int64_t t = stopped + kApartMs; t < stopped + 4000 && !shownAt; t += kApartMs) {
    resumeUntil(clock_, link_, t);
    clock_.sleepUntilMs(t);
    link_.SendCommandFrame(frameOf(0x81));
    if (link_.linkState().reason == kLineStalled) shownAt = clock_.monotonicMs();
  }
  ASSERT_TRUE(shownAt) << "never shown as stalled";
  EXPECT_LE(*shownAt - stopped, 2000);
  EXPECT_LE(device_.writes().size() - writesBefore, 40u)
      << "frames piled into a queue that does not move";
}

// Given a selected device that is missing, the link should try it again every second
// without any frame, and say once that it appeared when it opens; a device that fails a
// write (unplugged) is watched for the same way.
TEST_F(SerialLinkTest, AMissingDeviceIsWatchedForAndItsComingIsToldOnce) {
  device_.refuseOpen("No such file or directory", ENOENT);
  link_.InitSerialPort(2);
  const int64_t start = clock_.monotonicMs();
  EXPECT_EQ(link_.deviceWatchDueMs(), start + kDeviceWatchMs);
  link_.watchDevice();
  EXPECT_EQ(device_.openAttempts().size(), 1u) << "not due yet";
  clock_.sleepUntilMs(start + kDeviceWatchMs);
  link_.watchDevice();
  EXPECT_EQ(device_.openAttempts().size(), 2u);
  EXPECT_FALSE(link_.takeDeviceAppeared());
  EXPECT_EQ(link_.deviceWatchDueMs(), start + 2 * kDeviceWatchMs);

  device_.refuseOpen("");
  clock_.sleepUntilMs(start + 2 * kDeviceWatchMs);
  link_.watchDevice();
  EXPECT_TRUE(device_.isOpen());
  EXPECT_FALSE(link_.linkState().failing());
  EXPECT_TRUE(link_.takeDeviceAppeared());
  EXPECT_FALSE(link_.takeDeviceAppeared()) << "once";
  EXPECT_FALSE(link_.deviceWatchDueMs()) << "nothing to watch while it is open";

  device_.failWrites("Input/output error", EIO);
  link_.SendCommandFrame(frameOf(0x81));
  EXPECT_FALSE(device_.isOpen());
  device_.failWrites("");
  ASSERT_TRUE(link_.deviceWatchDueMs());
  clock_.sleepUntilMs(*link_.deviceWatchDueMs());
  link_.watchDevice();
  EXPECT_TRUE(link_.takeDeviceAppeared());
}

// Given a device that opens at once, nothing is watched and nothing told.
TEST_F(SerialLinkTest, ADeviceThatOpensAtOnceIsNotWatched) {
  link_.InitSerialPort(0);
  EXPECT_FALSE(link_.deviceWatchDueMs());
  EXPECT_FALSE(link_.takeDeviceAppeared());
}

// Given a line that takes nothing, no call should wait longer than about a frame time,
// and every frame counts as not sent.
TEST_F(SerialLinkTest, StalledLineHoldsNoCallLongerThanAFrame) {
  link_.InitSerialPort(2);
  device_.stallWrites();
  for (int i = 0; i < 10; ++i) {
    const int64_t before = clock_.monotonicMs();
    link_.SendCommandFrame(frameOf(0x80));
    EXPECT_LE(clock_.monotonicMs() - before, kFrameMs) << "frame " << i;
  }
  EXPECT_TRUE(device_.written().empty());
  EXPECT_TRUE(device_.isOpen());
  EXPECT_TRUE(link_.frameWaiting());
  EXPECT_EQ(link_.failureReport(), "/dev/ttyUSB0: 10 of 10 frames not sent (line stalled)");
}

// Given three frames while the line stalls, only the newest should go out once the
// line moves again; the two it replaced are counted.
TEST_F(SerialLinkTest, NewestFrameReplacesTheWaitingOneAndGoesWhenTheLineMoves) {
  link_.InitSerialPort(2);
  device_.stallWrites();
  for (uint8_t first : {0x81, 0x82, 0x83}) link_.SendCommandFrame(frameOf(first));
  resumeUntil(clock_, link_, clock_.monotonicMs() + 1000);
  EXPECT_TRUE(device_.written().empty());

  device_.resumeWrites();
  resumeUntil(clock_, link_, clock_.monotonicMs() + 1000);
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x83, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(link_.frameWaiting());
  EXPECT_FALSE(link_.resumeDueMs());
  EXPECT_EQ(link_.failureReport(), "/dev/ttyUSB0: 2 of 3 frames not sent (line stalled)");
}

// Given a line that took three bytes of a frame and then stalled, the frame should be
// finished before the next one starts, and both count as sent.
TEST_F(SerialLinkTest, FrameTakenInPartIsFinishedFirst) {
  link_.InitSerialPort(2);
  device_.takeOnly(3);
  link_.SendCommandFrame(frameOf(0x81));
  link_.SendCommandFrame(frameOf(0x82));
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x81, 1, 2}));
  device_.resumeWrites();
  resumeUntil(clock_, link_, clock_.monotonicMs() + 1000);
  EXPECT_EQ(device_.written(),
            (std::vector<uint8_t>{0x81, 1, 2, 3, 4, 5, 6, 7, 0x82, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(link_.failureReport(), "");
}

// Given a line that stays stalled, the tries should start a frame time apart and
// slow down to a quarter second, so that an idle console does not keep waking.
TEST_F(SerialLinkTest, TriesAtAStalledLineSlowDown) {
  link_.InitSerialPort(2);
  device_.stallWrites();
  link_.SendCommandFrame(frameOf(0x81));
  std::vector<int64_t> gaps;
  for (int i = 0; i < 7; ++i) {
    const int64_t now = clock_.monotonicMs();
    ASSERT_TRUE(link_.resumeDueMs());
    gaps.push_back(*link_.resumeDueMs() - now);
    clock_.sleepUntilMs(*link_.resumeDueMs());
    link_.resume();
  }
  EXPECT_EQ(gaps, (std::vector<int64_t>{20, 40, 80, 160, 250, 250, 250}));
}

// Given a frame waiting for its time, flush() should wait it out and send it; given a line
// that refuses bytes, it should not wait for the line.
TEST_F(SerialLinkTest, FlushSendsTheFrameNotYetDueButDoesNotWaitForAStalledLine) {
  link_.InitSerialPort(0);
  const int64_t start = clock_.monotonicMs();
  link_.SendCommandFrame(frameOf(0x81));
  link_.SendCommandFrame(frameOf(0x82));
  link_.flush();
  EXPECT_EQ(clock_.monotonicMs(), start + kFrameMs);
  EXPECT_EQ(device_.writes().size(), 2u);
  EXPECT_FALSE(link_.frameWaiting());

  device_.stallWrites();
  link_.SendCommandFrame(frameOf(0x83));
  const int64_t stalledAt = clock_.monotonicMs();
  link_.flush();
  EXPECT_EQ(clock_.monotonicMs(), stalledAt + kFrameMs) << "its time, but not the line's";
  EXPECT_EQ(link_.failureReport(), "/dev/a: 1 of 3 frames not sent (line stalled)");
}

// Given a frame waiting on a stalled COM3, choosing COM1 should send it there.
TEST_F(SerialLinkTest, WaitingFrameGoesToTheNewPort) {
  link_.InitSerialPort(2);
  device_.stallWrites();
  link_.SendCommandFrame(frameOf(0x81));
  device_.resumeWrites();
  link_.InitSerialPort(0);
  link_.resume();
  EXPECT_EQ(device_.openAttempts().back(), "/dev/a");
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x81, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(link_.failureReport(), "");
}

// Given a frame COM3 took only in part, choosing COM1 should lose that frame rather than
// send its rest to COM1, where it would begin in the middle.
TEST_F(SerialLinkTest, FrameTakenInPartIsLostWithItsPort) {
  link_.InitSerialPort(2);
  device_.takeOnly(3);
  link_.SendCommandFrame(frameOf(0x81));
  device_.resumeWrites();
  link_.InitSerialPort(0);
  resumeUntil(clock_, link_, clock_.monotonicMs() + 1000);
  EXPECT_EQ(device_.written(), (std::vector<uint8_t>{0x81, 1, 2}));
  EXPECT_FALSE(link_.frameWaiting());
  EXPECT_EQ(link_.failureReport(), "/dev/ttyUSB0: 1 of 1 frames not sent (line stalled)");
}

}  // namespace
}  // namespace pr2250

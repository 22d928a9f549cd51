// SPDX-License-Identifier: GPL-3.0-or-later
// Focus order, event phases, broadcasts, data records and validity of groups.
#include "platform/toolkit/group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/keys.h"
#include "platform/toolkit/session.h"

namespace toolkit {
namespace {

// A selectable view that logs what reaches it and carries two data bytes.
class Probe : public View {
 public:
  Probe(std::string name, std::vector<std::string>& log, uint16_t extraOptions = 0)
      : View({0, 0, 1, 1}), name_(std::move(name)), log_(log) {
    options |= ofSelectable | extraOptions;
    eventMask |= evBroadcast;
  }
  void handleEvent(Event& event) override {
    View::handleEvent(event);
    if (event.what == evKeyDown) log_.push_back(name_ + ":key");
    if (event.what == evMouseDown) log_.push_back(name_ + ":click");
    if (event.what == evBroadcast && event.message.command == 900) {
      log_.push_back(name_ + ":broadcast");
      if (claims) clearEvent(event);
    }
    if (event.what == evKeyDown && consumesKeys) clearEvent(event);
  }
  size_t dataSize() const override { return 2; }
  void getData(std::span<uint8_t> r) override { r[0] = data[0], r[1] = data[1]; }
  void setData(std::span<const uint8_t> r) override { data[0] = r[0], data[1] = r[1]; }
  bool valid(uint16_t command) override {
    log_.push_back(name_ + ":valid" + std::to_string(command));
    return accepts;
  }

  bool claims = false;
  bool consumesKeys = false;
  bool accepts = true;
  uint8_t data[2] = {0, 0};

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// A group at the root of its views that keeps a session, as an application does.
class RootGroup : public Group {
 public:
  using Group::Group;

 private:
  Session* ownSession() const override { return &session_; }
  mutable Session session_;
};

class GroupTest : public ::testing::Test {
 protected:
  GroupTest() : group({0, 0, 40, 10}) {
    group.setState(sfSelected | sfFocused | sfActive, true);
    a = group.insert(std::make_unique<Probe>("a", log));
    b = group.insert(std::make_unique<Probe>("b", log));
    c = group.insert(std::make_unique<Probe>("c", log));
  }
  std::vector<std::string> log;
  RootGroup group;
  Probe* a;
  Probe* b;
  Probe* c;
};

TEST_F(GroupTest, FocusMovesInInsertionOrderSkippingHiddenAndDisabled) {
  // Given no current view, moving forward from the last inserted lands on the first.
  group.selectNext(false);
  EXPECT_EQ(group.current(), a);
  EXPECT_TRUE(a->focused());
  b->hide();
  group.selectNext(false);
  EXPECT_EQ(group.current(), c);
  group.selectNext(false);
  EXPECT_EQ(group.current(), a);
  c->enable(false);
  group.selectNext(true);
  EXPECT_EQ(group.current(), a) << "a is the only focusable view left";
  b->show();
  group.selectNext(true);
  EXPECT_EQ(group.current(), b);
  EXPECT_FALSE(a->focused());
  EXPECT_TRUE(b->focused());
}

TEST_F(GroupTest, KeysGoToPreProcessThenFocusedThenPostProcess) {
  auto* pre = group.insert(std::make_unique<Probe>("pre", log, ofPreProcess));
  auto* post = group.insert(std::make_unique<Probe>("post", log, ofPostProcess));
  (void)pre;
  (void)post;
  b->select();
  Event e = Event::key(kb::kEnter);
  group.handleEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"pre:key", "b:key", "post:key"}));
  log.clear();
  b->consumesKeys = true;
  e = Event::key(kb::kEnter);
  group.handleEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"pre:key", "b:key"}));
}

TEST_F(GroupTest, ClicksGoToTheFrontViewUnderTheMouseAndNotIntoAHiddenGroup) {
  c->select();  // a click on a view that is not selected only selects it
  Event e = Event::mouseDown({0, 0});
  group.handleEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"c:click"}));
  // Hidden (as a modal dialog that keeps only the keyboard), it has nothing to click.
  log.clear();
  group.hide();
  e = Event::mouseDown({0, 0});
  group.handleEvent(e);
  e = Event::key(kb::kEnter);
  group.handleEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"c:key"}));
}

TEST_F(GroupTest, BroadcastReachesEveryViewUntilOneClaimsItAndMessageNamesIt) {
  EXPECT_EQ(message(&group, evBroadcast, 900), nullptr);
  EXPECT_EQ(log.size(), 3u);
  log.clear();
  b->claims = true;
  EXPECT_EQ(message(&group, evBroadcast, 900), b);
  // Front (newest) to back: c is asked before b, a never.
  EXPECT_EQ(log, (std::vector<std::string>{"c:broadcast", "b:broadcast"}));
}

TEST_F(GroupTest, DataRecordIsTheConcatenationInInsertionOrder) {
  const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(group.dataSize(), 6u);
  group.setData(in);
  EXPECT_EQ(a->data[0], 1);
  EXPECT_EQ(c->data[1], 6);
  c->data[0] = 9;
  uint8_t out[6] = {};
  group.getData(out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{1, 2, 3, 4, 9, 6}));
}

TEST_F(GroupTest, ValidityAsksNewestFirstAndStopsAtTheFirstRefusal) {
  b->accepts = false;
  EXPECT_FALSE(group.valid(cmOK));
  EXPECT_EQ(log, (std::vector<std::string>{"c:valid10", "b:valid10"}));
}

TEST_F(GroupTest, HidingTheFocusedViewMovesTheFocusAndDestroyIsDeferred) {
  c->select();
  c->hide();
  EXPECT_NE(group.current(), c);
  EXPECT_NE(group.current(), nullptr);
  // A modal view that hides itself (a scan running behind a hidden dialog) keeps it.
  c->show();
  c->select();
  c->setState(sfModal, true);
  c->hide();
  EXPECT_EQ(group.current(), c);
  c->setState(sfModal, false);
  group.destroy(b);
  EXPECT_FALSE(group.contains(b));
  EXPECT_EQ(group.dataSize(), 4u);
}

}  // namespace
}  // namespace toolkit

/*
 * Checks name lookup through class ancestry, the failures that write nothing, and that a later
 * registration overrides an earlier one, using a fake control that records which properties were
 * written.
 */
#include "setupkit/progress_list.h"

#include <gtest/gtest.h>

#include <map>

namespace setupkit {
namespace {

// A control that records the integer properties it has.
class FakeControl : public TPropertyControl {
 public:
  // Every listed property starts at -1, so one the code never wrote stays visibly untouched.
  FakeControl(const TControlClass& cls, std::initializer_list<std::string> props) : cls_(cls) {
    for (const auto& p : props) values[p] = -1;
  }
  const TControlClass& ClassType() const override { return cls_; }
  bool SetIntProperty(std::string_view name, int32_t value) override {
    auto it = values.find(std::string(name));
    if (it == values.end()) return false;
    it->second = value;
    return true;
  }
  std::map<std::string, int32_t> values;

 private:
  const TControlClass& cls_;
};

// A derived class with no entry of its own, reached only through its parent ProgressBarClass.
const TControlClass MyProgressBarClass{"TMyProgressBar", &ProgressBarClass};
const TControlClass LabelClass{"TLabel", nullptr};

TEST(ProgressList, SetsThePropertiesFoundThroughTheClassOrAnAncestor) {
  FakeControl derived(MyProgressBarClass, {"Max", "Min", "Position"});
  EXPECT_TRUE(ProgressSetMax(&derived, 500));
  EXPECT_TRUE(ProgressSetMin(&derived, 0));
  EXPECT_TRUE(ProgressSetPosition(&derived, 8192));
  EXPECT_EQ(derived.values, (std::map<std::string, int32_t>{{"Max", 500}, {"Min", 0}, {"Position", 8192}}));

  FakeControl gauge(GaugeClass, {"MaxValue", "MinValue", "Progress"});
  EXPECT_TRUE(ProgressSetPosition(&gauge, 7));
  EXPECT_EQ(gauge.values["Progress"], 7);
}

TEST(ProgressList, UnknownControlsAndPropertiesChangeNothing) {
  // The label has properties with the bar's names, but its class is unregistered, so nothing is
  // written.
  FakeControl label(LabelClass, {"Max", "Position"});
  EXPECT_FALSE(ProgressSetPosition(&label, 3));
  EXPECT_EQ(label.values["Position"], -1);
  EXPECT_FALSE(ProgressSetMax(nullptr, 3));
  FakeControl noProps(ProgressBarClass, {"Position"});  // no "Max"
  // The class is registered but the control lacks "Max", so the control's rejection comes back as
  // false.
  EXPECT_FALSE(ProgressSetMax(&noProps, 3));
  EXPECT_TRUE(ProgressSetPosition(&noProps, 3));
}

TEST(ProgressList, ALaterRegistrationWins) {
  // A private list, so the classes added here do not reach the shared list the other tests use.
  TProgressList list;
  EXPECT_EQ(list.FindControlClass(MyProgressBarClass), 0);
  EXPECT_EQ(list.FindControlClass(LabelClass), -1);
  // Index 2 after the two built-in entries; the 70-character position name is stored cut to 63.
  const int i = list.AddControlClass(MyProgressBarClass, "Top", "Bottom", std::string(70, 'P'));
  EXPECT_EQ(i, 2);
  EXPECT_EQ(list.FindControlClass(MyProgressBarClass), 2);
  EXPECT_EQ(list.FindControlClass(ProgressBarClass), 0);  // the base class keeps its own entry

  FakeControl derived(MyProgressBarClass, {"Max", "Top", std::string(63, 'P')});
  EXPECT_TRUE(list.SetControlProperty(&derived, 0, 9));
  EXPECT_EQ(derived.values["Top"], 9);
  EXPECT_EQ(derived.values["Max"], -1);
  EXPECT_TRUE(list.SetControlProperty(&derived, 5, 4));  // any other kind is the position, name cut to 63
  EXPECT_EQ(derived.values[std::string(63, 'P')], 4);
}

}  // namespace
}  // namespace setupkit

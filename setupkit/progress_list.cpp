/*
 * Resolves a control's class to the names of its maximum, minimum and position properties and
 * writes them through the control. Classes form chains through Parent and are compared by address,
 * so a class without an entry of its own is served by its nearest registered ancestor. The
 * Progress... functions all go through one shared list, which starts with the two built-in
 * classes.
 */
#include "setupkit/progress_list.h"

namespace setupkit {

bool TControlClass::InheritsFrom(const TControlClass& other) const {
  // Walks the Parent chain from this class: for a class whose parent is ProgressBarClass, the
  // steps are that class, then ProgressBarClass, then null.
  for (const TControlClass* c = this; c != nullptr; c = c->Parent)
    if (c == &other) return true;
  return false;
}

const TControlClass ProgressBarClass{"TProgressBar", nullptr};
const TControlClass GaugeClass{"TGauge", nullptr};

TProgressList::TProgressList() {
  AddControlClass(ProgressBarClass, "Max", "Min", "Position");
  AddControlClass(GaugeClass, "MaxValue", "MinValue", "Progress");
}

int TProgressList::AddControlClass(const TControlClass& cls, std::string_view maxName, std::string_view minName,
                                   std::string_view positionName) {
  // Names are cut to kMaxPropertyName: a 70-character name keeps its first 63.
  auto cut = [](std::string_view s) { return std::string(s.substr(0, kMaxPropertyName)); };
  entries_.push_back(Entry{&cls, {cut(maxName), cut(minName), cut(positionName)}});
  return static_cast<int>(entries_.size()) - 1;
}

int TProgressList::FindControlClass(const TControlClass& cls) const {
  // Searched from the back so the latest match wins; a base class never finds an entry added for a
  // class derived from it, since that class is not among its ancestors.
  for (int i = Count() - 1; i >= 0; --i)
    if (cls.InheritsFrom(*entries_[static_cast<size_t>(i)].cls)) return i;
  return -1;
}

bool TProgressList::SetControlProperty(TPropertyControl* control, int which, int32_t value) const {
  if (control == nullptr) return false;
  const int i = FindControlClass(control->ClassType());
  if (i < 0) return false;
  // Any `which` other than 0 or 1 becomes the position slot, e.g. 5 gives slot 2.
  const int slot = which == 0 || which == 1 ? which : 2;
  // False also when the control rejects the name, e.g. a control of a registered class that lacks
  // the property.
  return control->SetIntProperty(entries_[static_cast<size_t>(i)].names[slot], value);
}

TProgressList& SharedProgressList() {
  // Built on the first call, so the two built-in entries are present before any lookup.
  static TProgressList list;
  return list;
}

bool ProgressSetMax(TPropertyControl* control, int32_t value) {
  return SharedProgressList().SetControlProperty(control, 0, value);
}
bool ProgressSetMin(TPropertyControl* control, int32_t value) {
  return SharedProgressList().SetControlProperty(control, 1, value);
}
bool ProgressSetPosition(TPropertyControl* control, int32_t value) {
  return SharedProgressList().SetControlProperty(control, 2, value);
}

}  // namespace setupkit

// Progress reporting on any control that shows progress, without knowing its
// class: TProgressList maps control classes to the names of their maximum,
// minimum and position properties, and the three Progress... functions set
// them by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setupkit {

// A class reference: a control class with its ancestor (none for a root).
struct TControlClass {
  const char* ClassName;
  const TControlClass* Parent;
  // True when this class is `other` or descends from it.
  bool InheritsFrom(const TControlClass& other) const;
};

// The two progress-showing classes known from the start.
extern const TControlClass ProgressBarClass;  // "TProgressBar"
extern const TControlClass GaugeClass;        // "TGauge"

// A control whose published integer properties can be written by name. A
// progress control of the UI is handed to the copy through such an adapter.
class TPropertyControl {
 public:
  virtual ~TPropertyControl() = default;
  virtual const TControlClass& ClassType() const = 0;
  // Writes the integer property `name` through its setter, so the control
  // repaints; false, with nothing changed, when the control has no integer
  // property of that name.
  virtual bool SetIntProperty(std::string_view name, int32_t value) = 0;
};

// Property names are kept to at most this many characters.
inline constexpr size_t kMaxPropertyName = 63;

class TProgressList {
 public:
  // Registers TProgressBar (Max, Min, Position) and TGauge (MaxValue,
  // MinValue, Progress), in that order.
  TProgressList();
  TProgressList(const TProgressList&) = delete;
  TProgressList& operator=(const TProgressList&) = delete;

  // Appends an entry (names longer than 63 characters are cut); its index.
  int AddControlClass(const TControlClass& cls, std::string_view maxName, std::string_view minName,
                      std::string_view positionName);

  // The index of the last registered entry whose class is `cls` or one of its
  // ancestors, so a later registration wins; -1 when none.
  int FindControlClass(const TControlClass& cls) const;

  // which: 0 maximum, 1 minimum, anything else position. True when a property
  // was written; false for no control, an unregistered class, or a missing or
  // non-integer property.
  bool SetControlProperty(TPropertyControl* control, int which, int32_t value) const;

  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    const TControlClass* cls;
    std::string names[3];  // maximum, minimum, position
  };
  std::vector<Entry> entries_;
};

// The process-wide list, made on first use (user-interface thread only).
TProgressList& SharedProgressList();

bool ProgressSetMax(TPropertyControl* control, int32_t value);
bool ProgressSetMin(TPropertyControl* control, int32_t value);
bool ProgressSetPosition(TPropertyControl* control, int32_t value);

}  // namespace setupkit
